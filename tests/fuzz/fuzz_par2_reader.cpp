// The PAR2 set reader, on any bytes cut into one to four files: it gives a set that keeps the
// format's promises (a positive slice size that is a multiple of 4, at most 32,768 input slices,
// one recovery slice an exponent, each within its file and of the slice's length, slice
// checksums only where they fit their file) or an error text, never a crash. Other runs build a
// set from the input, write its packets, and read it back unchanged, whatever else is mixed in.
#include "console/par2/packets.h"
#include "console/par2/reader.h"
#include "tests/fuzz/require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace quarnel;
using namespace quarnel::par2;

namespace {

void check_set(const std::vector<std::string> &files)
{
    std::string error;
    const std::optional<RecoverySet> set = read_set_from_bytes(files, error);
    require(set.has_value() != !error.empty(), "a set and an error, or neither");
    if (!set)
        return;
    require(set->sliceSize > 0 && set->sliceSize % 4 == 0, "a slice size that is no positive multiple of 4");
    require(set->input_slices() <= 32768, "more than 32768 input slices");
    for (size_t i = 0; i < set->recovery.size(); ++i) {
        const RecoveryRef &r = set->recovery[i];
        require(i == 0 || set->recovery[i - 1].exponent < r.exponent, "exponents repeated or out of order");
        require(r.exponent <= 65534, "an exponent past 65534");
        require(r.volume < files.size() && r.at <= files[r.volume].size() &&
                    files[r.volume].size() - r.at >= set->sliceSize,
                "a recovery slice past its file");
    }
    for (const ListedFile &f : set->files)
        if (f.checked) {
            require(f.described, "slice checksums kept for a file without description");
            require(f.slices.size() == f.slice_count(set->sliceSize), "slice checksums that do not fit the file");
        }
}

// A set of up to four small files from the input, its packets written and read back, with the
// rest of the input as damage between them.
void check_round_trip(FuzzedDataProvider &in)
{
    const uint64_t sliceSize = 4 * in.ConsumeIntegralInRange<uint64_t>(1, 64);
    const int count = in.ConsumeIntegralInRange<int>(1, 4);
    std::vector<FileDescription> descs;
    std::vector<std::vector<SliceCheck>> checks;
    std::vector<Md5> ids;
    for (int i = 0; i < count; ++i) {
        FileDescription d;
        // (No NUL: names are NUL-padded, so the format holds none.)
        d.name = "f" + std::to_string(i) + in.ConsumeRandomLengthString(20);
        std::erase(d.name, '\0');
        d.length = in.ConsumeIntegralInRange<uint64_t>(0, 1000);
        d.hash = d.hash16k = md5_of(d.name);
        d.id = file_id(d.hash16k, d.length, d.name);
        std::vector<SliceCheck> c(d.length / sliceSize + (d.length % sliceSize != 0));
        for (SliceCheck &s : c)
            s = {md5_of(in.ConsumeBytesAsString(4)), in.ConsumeIntegral<uint32_t>()};
        descs.push_back(d);
        checks.push_back(c);
        ids.push_back(d.id);
    }
    std::sort(ids.begin(), ids.end(), id_before);
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        return;
    const std::string body = main_body(sliceSize, ids);
    const Md5 setId = md5_of(body);
    std::string bytes = make_packet(setId, kMainType, body);
    // Damage between the packets, with no magic in it: a whole packet of another set there may
    // rightly hide what it overlaps.
    auto damage = [&](size_t most) {
        std::string junk = in.ConsumeRandomLengthString(most);
        std::replace(junk.begin(), junk.end(), 'P', 'p');
        return junk;
    };
    for (int i = 0; i < count; ++i) {
        bytes += damage(64);
        bytes += make_packet(setId, kFileDescType, file_description_body(descs[i]));
        bytes += make_packet(setId, kSliceChecksumType, slice_checksum_body(descs[i].id, checks[i]));
    }
    const uint32_t exponent = in.ConsumeIntegralInRange<uint32_t>(0, 65534);
    bytes += make_packet(setId, kRecoveryType, recovery_body_start(exponent) + std::string(sliceSize, 'r'));
    bytes += damage(SIZE_MAX);
    MemorySource source(bytes);
    std::string error;
    const std::optional<RecoverySet> set = read_set_from({&source}, error);
    require(set.has_value(), "a written set does not read back");
    require(set->id == setId && set->sliceSize == sliceSize && set->files.size() == size_t(count),
            "a written set reads back different");
    require(set->complete(), "a written set reads back incomplete");
    require(!set->recovery.empty() && set->recovery.front().exponent <= exponent, "a written recovery slice is lost");
    for (const ListedFile &f : set->files) {
        size_t i = 0;
        while (descs[i].id != f.id)
            ++i;
        require(f.desc.name == descs[i].name && f.desc.length == descs[i].length && f.slices == checks[i],
                "a written file reads back different");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0xff) {
        FuzzedDataProvider in(data + 1, size - 1);
        check_round_trip(in);
        return 0;
    }
    // The first byte's low bits: how many files the rest is cut into, at equal lengths.
    const size_t parts = 1 + (data[0] & 3);
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string> files;
    const size_t each = rest.size() / parts;
    for (size_t p = 0; p < parts; ++p)
        files.push_back(rest.substr(p * each, p + 1 == parts ? std::string::npos : each));
    check_set(files);
    return 0;
}
