/*
 * Finds PAR2 packets in files or memory and gathers them into one recovery set. scan_packets walks
 * a ByteSource from magic to magic and hands each packet with a matching MD5 to a callback, which
 * feeds SetBuilder::add. The builder holds packets back until a main packet fixes the set ID,
 * slice size and file list, then files the later ones under it; finish() sorts, checks and numbers
 * the result. read_recovery_set does this for a named file and its siblings on disk, read_set_from
 * for sources the caller already has. Feeding order matters, since the earliest main packet and
 * the earliest slice of an exponent win.
 */
#include "console/par2/reader.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/digests/digest.h"
#include "console/files/file_io.h"
#include "console/files/native_files.h"
#include "console/files/paths.h"
#include "console/par2/field.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace quarnel::par2 {

// No bounds check here: the caller keeps offset + len within size(), as scan_packets does by
// testing lengths first.
void MemorySource::read(uint64_t offset, uint8_t *buf, size_t len) const
{
    std::memcpy(buf, bytes_.data() + offset, len);
}

// Defined here because the header only forward-declares InputFile.
uint64_t FileSource::size() const { return file_.size(); }

void FileSource::read(uint64_t offset, uint8_t *buf, size_t len) const { read_at(file_, offset, buf, len); }

namespace {

// The step for searching and for hashing, so memory use does not grow with the file or with a
// recovery slice.
constexpr size_t kSearchBlock = 1 << 20;

// The offset of the next magic at or after `from`, or the source's size.
uint64_t next_magic(const ByteSource &source, uint64_t from)
{
    const uint64_t size = source.size();
    if (from >= size)
        return size;
    // Room for one magic more than a search step, or just what is left of a short source.
    std::string block(size_t(std::min<uint64_t>(kSearchBlock + kMagic.size(), size - from)), '\0');
    while (from + kMagic.size() <= size) {
        // The loop condition leaves at least one magic's length to read, so `from` advances by at
        // least 1 each time round and the search ends.
        const size_t n = size_t(std::min<uint64_t>(block.size(), size - from));
        source.read(from, reinterpret_cast<uint8_t *>(block.data()), n);
        const size_t hit = std::string_view(block.data(), n).find(kMagic);
        if (hit != std::string_view::npos)
            return from + hit;
        // The last bytes again next time: a magic may straddle two blocks.
        from += n - (kMagic.size() - 1);
    }
    return size;
}

// The MD5 of [from, to) of the source, read in pieces.
Md5 md5_of_range(const ByteSource &source, uint64_t from, uint64_t to)
{
    const std::unique_ptr<Digester> d = make_digester(digest_slot("MD5"));
    std::string piece(std::min<uint64_t>(kSearchBlock, to - from), '\0');
    while (from < to) {
        const size_t n = size_t(std::min<uint64_t>(piece.size(), to - from));
        source.read(from, reinterpret_cast<uint8_t *>(piece.data()), n);
        d->update(piece.data(), n);
        from += n;
    }
    const std::string out = d->finish();
    Md5 m{};
    std::memcpy(m.data(), out.data(), m.size());
    return m;
}

// The caller has checked that a whole MD5 can be read at p.
Md5 md5_at(const uint8_t *p)
{
    Md5 m;
    std::memcpy(m.data(), p, m.size());
    return m;
}

} // namespace

ScanStats scan_packets(const ByteSource &source, const std::function<bool(const FoundPacket &)> &found)
{
    ScanStats stats;
    const uint64_t size = source.size();
    // Hashing candidates that turn out damaged is bounded by the file's own size (twice over,
    // and a little more for short files): stretches that claim long lengths cannot make a scan
    // quadratic.
    const uint64_t budget = 2 * size + (64 << 20);
    // Grows by the claimed length of each candidate that fails, hashed or not; whole packets cost
    // nothing because the scan moves past them.
    uint64_t spent = 0;
    uint64_t pos = 0;
    // Set from the first failure until the next whole packet, so several false magics inside one
    // damaged stretch count as one.
    bool inDamage = false;
    uint8_t header[kHeaderBytes];
    while (pos + kHeaderBytes <= size) {
        source.read(pos, header, kHeaderBytes);
        uint64_t length = 0;
        if (std::memcmp(header, kMagic.data(), kMagic.size()) == 0) {
            length = read_u64(header + kLengthAt);
            // The claimed length is unchecked input. Comparing it with size - pos, which the loop
            // condition keeps from going below zero, avoids the overflow that pos + length could
            // give.
            if (length >= kHeaderBytes && length % 4 == 0 && length <= size - pos) {
                FoundPacket p;
                p.setId = md5_at(header + kSetIdAt);
                p.type.assign(reinterpret_cast<const char *>(header + kTypeAt), 16);
                p.at = pos;
                p.length = length;
                // The stored MD5 covers the packet from its set ID to its end, so both branches
                // below hash from kSetIdAt.
                const Md5 want = md5_at(header + kHashAt);
                bool whole = false;
                if (p.type == kRecoveryType) {
                    // The 4 extra bytes are the exponent, which comes before the slice data; a
                    // shorter packet could not hold one.
                    if (length >= kHeaderBytes + 4 && spent <= budget) {
                        whole = md5_of_range(source, pos + kSetIdAt, pos + length) == want;
                        if (whole) {
                            uint8_t e[4];
                            source.read(pos + kHeaderBytes, e, 4);
                            p.exponent = read_u32(e);
                            // From here `at` means the slice data, not the packet: with PAR2's
                            // 64-byte header, a packet at 1000 has its slice at 1068.
                            p.at = pos + kHeaderBytes + 4;
                        }
                    }
                } else if (length <= kMaxPacketInMemory && spent <= budget) {
                    // Read from the set ID on, which is what the MD5 covers; the rest of the
                    // header is cut off again once the hash matches.
                    std::string bytes(size_t(length) - kSetIdAt, '\0');
                    source.read(pos + kSetIdAt, reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
                    whole = md5_of(bytes) == want;
                    if (whole)
                        p.body = bytes.substr(kHeaderBytes - kSetIdAt);
                }
                if (whole) {
                    ++stats.packets;
                    inDamage = false;
                    if (!found(p))
                        return stats;
                    pos += length;
                    continue;
                }
                spent += length;
            }
        }
        if (!inDamage)
            ++stats.damaged;
        inDamage = true;
        if (spent > budget) {
            stats.gaveUp = true;
            return stats;
        }
        // Resumes one byte on rather than after the claimed length, which may itself be damaged
        // and would jump over good packets.
        pos = next_magic(source, pos + 1);
    }
    return stats;
}

uint32_t ListedFile::slice_count(uint64_t sliceSize) const
{
    // Rounds up without adding to the length, which could overflow: 10 bytes in slices of 4 give 2
    // + 1 = 3. sliceSize must not be 0.
    const uint64_t n = desc.length / sliceSize + (desc.length % sliceSize != 0);
    // Stops at one over the limit, so that "too many" survives the narrowing: 2^34 bytes in slices
    // of 4 are 2^32 slices, which a plain cast would turn into 0.
    return n > kMaxInputSlices ? kMaxInputSlices + 1 : uint32_t(n);
}

uint32_t RecoverySet::input_slices() const
{
    // Relies on firstSlice, which stays 0 until SetBuilder::finish() numbers the files.
    return files.empty() ? 0 : files.back().firstSlice + files.back().slice_count(sliceSize);
}

bool RecoverySet::complete() const
{
    // Also true for a set that lists no files.
    return std::all_of(files.begin(), files.end(), [](const ListedFile &f) { return f.described && f.checked; });
}

namespace {

// Packets kept before the main packet is known (a volume that lists its recovery slices first):
// bounded, the rest counted as skipped.
constexpr uint64_t kMaxEarlyBytes = 64 << 20;
// Recovery packets are kept without a body and add nothing to the byte count, so this limit is the
// one that bounds them.
constexpr size_t kMaxEarlyPackets = 1 << 20;

} // namespace

// False means the packet cannot be the main one and the search goes on. True means it settles the
// set, even when its slice size is refused: mainError_ then holds the reason for finish(), and
// sliceSize stays 0.
bool SetBuilder::take_main(const FoundPacket &p)
{
    const std::string &b = p.body;
    // The body is an 8-byte slice size, a 4-byte count and 16-byte file IDs. A set's ID is the MD5
    // of this body, so a match proves the packet belongs to the set it names.
    if (b.size() < 12 || (b.size() - 12) % 16 != 0 || md5_of(b) != p.setId)
        return false;
    const uint64_t sliceSize = read_u64(reinterpret_cast<const uint8_t *>(b.data()));
    const uint32_t count = read_u32(reinterpret_cast<const uint8_t *>(b.data()) + 8);
    // There may be more IDs than the count: a body of 60 bytes holds 3, and with a count of 2 the
    // third is left out of the set.
    if (count > (b.size() - 12) / 16)
        return false;
    mainSeen_ = true;
    if (sliceSize == 0 || sliceSize % 4 != 0) {
        mainError_ = "its slice size, " + std::to_string(sliceSize) + ", is not a positive multiple of 4";
        return true;
    }
    set_.id = p.setId;
    set_.sliceSize = sliceSize;
    for (uint32_t i = 0; i < count; ++i) {
        ListedFile f;
        f.id = md5_at(reinterpret_cast<const uint8_t *>(b.data()) + 12 + 16 * i);
        set_.files.push_back(std::move(f));
    }
    return true;
}

void SetBuilder::add(const FoundPacket &p, size_t volume)
{
    if (!mainSeen_) {
        if (p.type == kMainType && take_main(p)) {
            // Replayed in the order they came, ahead of later packets. mainSeen_ is set by now, so
            // the nested calls do not reach early_ again.
            std::vector<std::pair<FoundPacket, size_t>> early = std::move(early_);
            early_.clear();
            for (const auto &[packet, where] : early)
                add(packet, where);
            return;
        }
        if (early_.size() < kMaxEarlyPackets && earlyBytes_ + p.body.size() <= kMaxEarlyBytes) {
            early_.emplace_back(p, volume);
            earlyBytes_ += p.body.size();
        } else {
            ++set_.skipped;
        }
        return;
    }
    // A slice size of 0 here means the main packet was refused; nothing more is collected.
    if (set_.sliceSize == 0 || p.setId != set_.id) {
        ++set_.skipped;
        return;
    }
    const auto *b = reinterpret_cast<const uint8_t *>(p.body.data());
    // The pointer stays valid because set_.files no longer grows once the main packet is taken.
    auto listed = [&](const Md5 &id) -> ListedFile * {
        for (ListedFile &f : set_.files)
            if (f.id == id)
                return &f;
        return nullptr;
    };
    if (p.type == kMainType) {
        // The same main packet again (every volume repeats it); another one is skipped.
        if (md5_of(p.body) != set_.id)
            ++set_.skipped;
    } else if (p.type == kFileDescType) {
        // The fixed fields take 16 + 16 + 16 + 8 = 56 bytes and the name follows; the size is
        // tested before the ID is read.
        ListedFile *f = p.body.size() >= 56 ? listed(md5_at(b)) : nullptr;
        if (!f || f->described) {
            // A repeat of a known description is normal, as volumes carry copies, and is not
            // counted; one for an unlisted file is.
            set_.skipped += f ? 0 : 1;
            return;
        }
        FileDescription d;
        d.id = md5_at(b);
        d.hash = md5_at(b + 16);
        d.hash16k = md5_at(b + 32);
        d.length = read_u64(b + 48);
        d.name = p.body.substr(56);
        // PAR2 pads names with NULs to a multiple of 4, and the file ID is computed without them.
        while (!d.name.empty() && d.name.back() == '\0')
            d.name.pop_back();
        // Ties the name, length and 16k hash to the ID that the main packet lists.
        if (file_id(d.hash16k, d.length, d.name) != d.id) {
            ++set_.skipped;
            return;
        }
        f->described = true;
        f->desc = std::move(d);
    } else if (p.type == kSliceChecksumType) {
        ListedFile *f = p.body.size() >= 16 && (p.body.size() - 16) % 20 == 0 ? listed(md5_at(b)) : nullptr;
        if (!f || f->checked) {
            set_.skipped += f ? 0 : 1;
            return;
        }
        f->checked = true;
        // The count cannot be held to the file's length yet, since the description may come later;
        // finish() compares them.
        const size_t n = (p.body.size() - 16) / 20;
        f->slices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(f->slices[i].md5.data(), b + 16 + 20 * i, 16);
            f->slices[i].crc32 = read_u32(b + 32 + 20 * i);
        }
    } else if (p.type == kRecoveryType) {
        // The length must be that of one slice; exponents past 65534 repeat earlier ones.
        if (p.length != kHeaderBytes + 4 + set_.sliceSize || p.exponent > 65534) {
            ++set_.skipped;
            return;
        }
        set_.recovery.push_back({p.exponent, volume, p.at});
    } else if (p.type == kCreatorType) {
        if (set_.creator.empty()) {
            set_.creator = p.body;
            while (!set_.creator.empty() && set_.creator.back() == '\0')
                set_.creator.pop_back();
        }
    }
}

std::optional<RecoverySet> SetBuilder::finish(std::string &error)
{
    if (!mainSeen_) {
        error = "holds no main packet of a PAR2 set (not a PAR2 file, or damaged)";
        return std::nullopt;
    }
    if (!mainError_.empty()) {
        error = mainError_;
        return std::nullopt;
    }
    // Empties the builder, so finish() is called once, after the last add().
    RecoverySet set = std::move(set_);
    // One slice a exponent, the first found.
    std::stable_sort(set.recovery.begin(), set.recovery.end(),
                     [](const RecoveryRef &a, const RecoveryRef &b) { return a.exponent < b.exponent; });
    // The stable sort kept feeding order among equal exponents, so the earliest stays: 5 (volume
    // 0), 5 (volume 1), 7 becomes 5 (volume 0), 7, with one more skipped.
    const auto repeated = std::unique(set.recovery.begin(), set.recovery.end(),
                                      [](const RecoveryRef &a, const RecoveryRef &b) { return a.exponent == b.exponent; });
    set.skipped += size_t(set.recovery.end() - repeated);
    set.recovery.erase(repeated, set.recovery.end());
    uint64_t slices = 0;
    for (ListedFile &f : set.files) {
        // Files of 3 and 5 slices start at 0 and 3, and the next at 8. An undescribed file adds
        // nothing, so the numbers after it are final only when every file is described.
        f.firstSlice = uint32_t(std::min<uint64_t>(slices, kMaxInputSlices + 1));
        if (!f.described) {
            // Slice checksums of a file whose length is unknown cannot be held to it.
            f.checked = false;
            f.slices.clear();
            continue;
        }
        slices += f.slice_count(set.sliceSize);
        // Slice checksums that do not fit the file's length say nothing about it.
        if (f.checked && f.slices.size() != f.slice_count(set.sliceSize)) {
            f.checked = false;
            f.slices.clear();
            ++set.skipped;
        }
    }
    if (slices > kMaxInputSlices) {
        error = "it has more than " + std::to_string(kMaxInputSlices) + " input slices, more than PAR2 allows";
        return std::nullopt;
    }
    return set;
}

std::optional<RecoverySet> read_set_from(const std::vector<const ByteSource *> &sources, std::string &error)
{
    SetBuilder builder;
    for (size_t v = 0; v < sources.size(); ++v) {
        // The volume number is the index into `sources`; the set's own `volumes` list stays empty
        // on this path.
        const ScanStats stats = scan_packets(*sources[v], [&](const FoundPacket &p) {
            builder.add(p, v);
            return true;
        });
        (void)stats;
    }
    return builder.finish(error);
}

std::optional<RecoverySet> read_set_from_bytes(const std::vector<std::string> &files, std::string &error)
{
    // The pointers below refer into this vector, so it must not grow and has to outlive the read.
    const std::vector<MemorySource> sources(files.begin(), files.end());
    std::vector<const ByteSource *> pointers;
    for (const MemorySource &s : sources)
        pointers.push_back(&s);
    return read_set_from(pointers, error);
}

bool is_safe_listed_name(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return false;
    // A folder part on either system: sets travel between them.
    if (name.find_first_of("/\\") != std::string_view::npos)
        return false;
#ifdef _WIN32
    if (name.find(':') != std::string_view::npos || is_windows_device_name(name))
        return false;
#endif
    return true;
}

std::string set_base_of(const std::string &fileName)
{
    // "a.vol03+04.par2" loses ".par2", then ".vol03+04", and gives "a"; "a.vol1.par2" has no "+"
    // and gives "a.vol1". A name without ".par2" comes back unchanged.
    std::string base = fileName;
    auto ends_in = [&](std::string_view tail) {
        if (base.size() < tail.size())
            return false;
        for (size_t i = 0; i < tail.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(base[base.size() - tail.size() + i])) != tail[i])
                return false;
        return true;
    };
    if (!ends_in(".par2"))
        return base;
    base.erase(base.size() - 5);
    // ".volFFF+NNN" (any widths), as PAR2 tools name recovery volumes.
    const size_t vol = base.rfind(".vol");
    if (vol != std::string::npos) {
        const std::string_view rest = std::string_view(base).substr(vol + 4);
        const size_t plus = rest.find('+');
        auto digits = [](std::string_view s) {
            return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (plus != std::string_view::npos && digits(rest.substr(0, plus)) && digits(rest.substr(plus + 1)))
            base.erase(vol);
    }
    return base;
}

RecoverySet read_recovery_set(const std::string &path, std::vector<std::string> &notes)
{
    const std::string folder = folder_part(path);
    const std::string name = file_name_part(path);
    const std::string base = set_base_of(name);
    // The named file stays first and BASE.par2 goes second, so their packets take precedence over
    // those of the other volumes.
    std::vector<std::string> names{name};
    std::vector<std::string> all;
    // A folder that cannot be listed is no error: the named file is then read alone.
    if (native::list_folder(folder.empty() ? "." : folder, all).failed())
        all.clear();
    // Folder order is not fixed; sorting makes the same copy of a repeated slice win on every run.
    // The protected file itself is its own base, so the loop below leaves it out by name.
    std::sort(all.begin(), all.end());
    // The volumes: BASE.volFFF+NNN.par2 (the names whose base is BASE, other than BASE.par2).
    for (const std::string &n : all)
        if (n != name && n != base + ".par2" && n != base && set_base_of(n) == base)
            names.push_back(n);
    // The set's own main file too, when a volume was named.
    if (name != base + ".par2" && std::find(all.begin(), all.end(), base + ".par2") != all.end())
        names.insert(names.begin() + 1, base + ".par2");

    SetBuilder builder;
    RecoverySet read;
    for (size_t v = 0; v < names.size(); ++v) {
        const std::string file = folder + names[v];
        std::unique_ptr<InputFile> in;
        try {
            in = std::make_unique<InputFile>(file, kExitChecksumFile);
        } catch (const ToolError &e) {
            // Only the named file is essential; a sibling that cannot be opened becomes a note.
            if (v == 0)
                throw;
            notes.push_back(e.message + "; skipped");
            continue;
        }
        // Counts the files opened, not the names tried: if the second of three fails, the third is
        // volume 1, matching its place in read.volumes.
        const size_t volume = read.volumes.size();
        read.volumes.push_back(file);
        const FileSource source(*in);
        const ScanStats stats = scan_packets(source, [&](const FoundPacket &p) {
            builder.add(p, volume);
            return true;
        });
        read.damaged += stats.damaged;
        if (stats.gaveUp)
            notes.push_back(shown_name(file) + ": too damaged to read on; its packets after the damage are not used");
        // Comes after the last read, as the recorded slice offsets hold only for the contents that
        // were scanned.
        in->check_unchanged();
    }
    std::string error;
    std::optional<RecoverySet> set = builder.finish(error);
    if (!set)
        throw ToolError{kExitChecksumFile, shown_name(path) + ": " + error};
    // The builder knows volumes by number only, so the paths and the damage count are added here.
    set->volumes = std::move(read.volumes);
    set->damaged = read.damaged;
    return std::move(*set);
}

} // namespace quarnel::par2
