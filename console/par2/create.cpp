/*
 * Builds a recovery set and writes it into files that are already open. Each input is first hashed
 * whole and by slice, because the file IDs, and through them the set ID and the order of the
 * slices, depend on those hashes. The packets common to all files go at the start of every output,
 * and their total size fixes where the recovery packets lie. Recovery data is then computed
 * stretch by stretch, each stretch being hashed and written at its final place. The recovery
 * headers come last, since they hold MD5s over all the stretches.
 */
#include "console/par2/create.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/digests/digest.h"
#include "console/files/file_io.h"
#include "console/par2/combine.h"
#include "console/par2/field.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>

namespace quarnel::par2 {

namespace {

constexpr size_t kMd5Slot = digest_slot("MD5");
constexpr uint64_t k16k = 16384;

Md5 finish_md5(Digester &d)
{
    const std::string out = d.finish();
    Md5 m{};
    std::memcpy(m.data(), out.data(), m.size());
    return m;
}

// What one read of a file gives: its MD5s and its slices' checksums.
struct HashedFile {
    FileDescription desc;
    std::vector<SliceCheck> slices;
};

// Feeds every window of the file to three digests: the whole file's, the first 16 KiB's and the
// current slice's. Windows and slices need not line up, since the slice's state carries over from
// one window to the next.
HashedFile hash_file(const ProtectedFile &f, uint64_t sliceSize, const std::function<void(uint64_t)> &progress)
{
    HashedFile h;
    h.desc.name = f.name;
    h.desc.length = f.length;
    const auto whole = make_digester(kMd5Slot), first = make_digester(kMd5Slot);
    auto slice = make_digester(kMd5Slot);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t inSlice = 0;
    // At most 1 MiB of zeros, used repeatedly for longer padding: 2.5 MiB takes three rounds.
    const std::vector<uint8_t> zeros(size_t(std::min<uint64_t>(sliceSize, 1 << 20)), 0);
    auto end_slice = [&] {
        // The last slice is padded with zeros to the slice size.
        for (uint64_t pad = sliceSize - inSlice; pad > 0;) {
            const size_t n = size_t(std::min<uint64_t>(pad, zeros.size()));
            slice->update(zeros.data(), n);
            crc = crc32(crc, zeros.data(), uInt(n));
            pad -= n;
        }
        h.slices.push_back({finish_md5(*slice), uint32_t(crc)});
        // A finished digest is replaced, so each slice starts from a fresh state.
        slice = make_digester(kMd5Slot);
        crc = crc32(0, nullptr, 0);
        inSlice = 0;
    };
    uint64_t done = 0;
    read_windows(*f.source, f.offset, f.length, [&](const uint8_t *data, size_t len) {
        check_interrupted();
        whole->update(data, len);
        // Here `done` is still the file position of the window's start; the loop below moves it
        // on. With windows of 10000 bytes, the first gives 10000 and the second 16384 - 10000 =
        // 6384.
        if (done < k16k)
            first->update(data, size_t(std::min<uint64_t>(len, k16k - done)));
        while (len > 0) {
            const size_t n = size_t(std::min<uint64_t>(len, sliceSize - inSlice));
            slice->update(data, n);
            crc = crc32(crc, data, uInt(n));
            inSlice += n;
            data += n;
            len -= n;
            done += n;
            if (inSlice == sliceSize)
                end_slice();
        }
        // Reports no bytes, only that work goes on; the file's length is counted once its task has
        // finished hashing.
        progress(0);
    });
    // A file that ends on a slice boundary has had its last slice closed already, and an empty
    // file gets no slice at all.
    if (inSlice > 0)
        end_slice();
    h.desc.hash = finish_md5(*whole);
    h.desc.hash16k = finish_md5(*first);
    h.desc.id = file_id(h.desc.hash16k, h.desc.length, h.desc.name);
    return h;
}

} // namespace

std::string creator_name() { return "Quarnelbox " QUARNEL_VERSION " (pieceout --recovery)"; }

// Goes on after partial writes until all the bytes are out, and repeats a write that was
// interrupted. The offset is passed with each call, so tasks can write different parts of one file
// at the same time.
void write_at(NativeFile fd, const std::string &shown, uint64_t offset, const void *data, size_t len)
{
    const auto *p = static_cast<const uint8_t *>(data);
    size_t done = 0;
    while (done < len) {
        size_t put = 0;
        const native::Error error = native::write_some_at(fd, offset + done, p + done, len - done, put);
        if (error.interrupted()) {
            check_interrupted();
            continue;
        }
        if (error.failed())
            error.raise(kExitOutput, shown_name(shown));
        done += put;
    }
}

void write_recovery_set(const std::vector<ProtectedFile> &files, uint64_t sliceSize,
                        const std::vector<SetFileOutput> &outputs, const std::function<void(uint64_t)> &progress,
                        uint64_t passMemory)
{
    // Hashing tasks report from several threads; the lock lets the caller's progress function run
    // in one at a time.
    std::mutex progressMutex;
    auto add_progress = [&](uint64_t n) {
        std::lock_guard lock(progressMutex);
        progress(n);
    };
    // The checksums: a file a task, on every processor.
    std::vector<HashedFile> hashed(files.size());
    // Each task assigns only its own element of `hashed`, which is sized beforehand, so no lock is
    // needed.
    run_tasks(files.size(), [&](size_t i) {
        hashed[i] = hash_file(files[i], sliceSize, [&](uint64_t) { add_progress(0); });
        add_progress(files[i].length);
    });

    // The packets every file of the set repeats, in the order of the main packet.
    std::vector<size_t> order(files.size());
    // Indexes are sorted rather than the files, so that files[i] and hashed[i] keep belonging
    // together.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return id_before(hashed[a].desc.id, hashed[b].desc.id); });
    std::vector<Md5> ids;
    for (const size_t i : order)
        ids.push_back(hashed[i].desc.id);
    const std::string mainBody = main_body(sliceSize, ids);
    // Every packet's header carries this ID, so the main body must be complete before the first
    // packet is made.
    const Md5 setId = md5_of(mainBody);
    std::string common = make_packet(setId, kMainType, mainBody);
    for (const size_t i : order) {
        common += make_packet(setId, kFileDescType, file_description_body(hashed[i].desc));
        common += make_packet(setId, kSliceChecksumType, slice_checksum_body(hashed[i].desc.id, hashed[i].slices));
    }
    common += make_packet(setId, kCreatorType, creator_body(creator_name()));
    for (const SetFileOutput &out : outputs)
        write_at(out.fd, out.shown, 0, common.data(), common.size());

    // The input slices in the set's order, each with its constant's logarithm.
    std::vector<SliceInput> inputs;
    std::vector<uint32_t> logs;
    for (const size_t i : order) {
        const ProtectedFile &f = files[i];
        for (uint64_t at = 0; at < f.length; at += sliceSize) {
            // inputs.size() is the new slice's index, so this must come before the push below. The
            // numbering runs on across files; an index past the last constant makes slice_log()
            // throw.
            logs.push_back(slice_log(uint32_t(inputs.size())));
            // A file of 2500 bytes with slices of 1000 gives lengths 1000, 1000 and 500;
            // combine_stretch() takes the rest of the last as zeros.
            inputs.push_back({f.source, nullptr, f.offset + at, std::min(sliceSize, f.length - at)});
        }
    }
    // Where each recovery slice goes: its volume, and its packet's place after the common ones.
    struct Place {
        const SetFileOutput *out;
        uint64_t at; // of the packet
        std::unique_ptr<Digester> md5;
    };
    std::vector<Place> places;
    std::vector<uint32_t> exponents;
    // Header, exponent and slice: 64 + 4 + 1000 = 1068 bytes for slices of 1000, so a volume's
    // second recovery packet starts 1068 bytes after its first.
    const uint64_t packetLength = kHeaderBytes + 4 + sliceSize;
    for (const SetFileOutput &out : outputs)
        for (uint32_t k = 0; k < out.name.count; ++k) {
            places.push_back({&out, common.size() + k * packetLength, make_digester(kMd5Slot)});
            exponents.push_back(out.name.firstExponent + k);
            // The hashed part of the packet starts with the set ID, the type and the exponent.
            std::string head(reinterpret_cast<const char *>(setId.data()), setId.size());
            head.append(kRecoveryType);
            head += recovery_body_start(exponents.back());
            places.back().md5->update(head.data(), head.size());
        }

    // The recovery slices, a stretch of them at a time.
    const Field &field = Field::get();
    const auto stretches = pass_stretches(sliceSize, exponents.size(), passMemory ? passMemory : kPassMemory);
    for (const auto &stretch : stretches) {
        const uint64_t from = stretch.first, to = stretch.second;
        std::vector<AlignedBytes> buffers;
        std::vector<uint8_t *> outs;
        for (size_t r = 0; r < exponents.size(); ++r) {
            buffers.emplace_back(size_t(to - from));
            // Growing `buffers` moves its elements but not the memory they own, so these pointers
            // stay valid.
            outs.push_back(buffers.back().data());
        }
        combine_stretch(
            inputs, [&](size_t o, size_t i) { return input_factor(field, logs[i], exponents[o]); }, from, to, outs);
        check_interrupted();
        // Each task has its own digest and its own range of a file. The passes follow one another
        // in rising order, as the MD5 needs the slice's bytes in sequence.
        run_tasks(exponents.size(), [&](size_t r) {
            Place &p = places[r];
            p.md5->update(outs[r], size_t(to - from));
            write_at(p.out->fd, p.out->shown, p.at + kHeaderBytes + 4 + from, outs[r], size_t(to - from));
        });
        uint64_t total = 0;
        // Counts only real input bytes within the stretch: for an input of 100 bytes, [64, 128)
        // adds 100 - 64 = 36 and [128, 192) adds nothing.
        for (const SliceInput &in : inputs)
            total += std::min(in.length, to) - std::min(in.length, from);
        add_progress(total);
    }
    // The packets' headers, now that their MD5s are known.
    for (size_t r = 0; r < places.size(); ++r) {
        std::string header(kMagic);
        append_u64(header, packetLength);
        const Md5 hash = finish_md5(*places[r].md5);
        header.append(reinterpret_cast<const char *>(hash.data()), hash.size());
        header.append(reinterpret_cast<const char *>(setId.data()), setId.size());
        header.append(kRecoveryType);
        // The exponent goes out together with the header; the slice data after it is already in
        // place.
        header += recovery_body_start(exponents[r]);
        write_at(places[r].out->fd, places[r].out->shown, places[r].at, header.data(), header.size());
    }
}

} // namespace quarnel::par2
