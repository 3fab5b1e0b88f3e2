/*
 * Solves for the lost slices of a set in two linear steps over PAR2's 16-bit field. The slices
 * found whole are first added, with their factors, into the chosen recovery slices, which leaves
 * sums of the lost slices alone; the inverse of the lost slices' factors then turns those sums
 * into data. A slice's position in the list of lost ones serves as its matrix column, its output
 * row and the index given to the sink. Work goes stretch by stretch to bound memory, so a slice's
 * MD5 is known only at the end, after the sink has had all its bytes.
 */
#include "console/recovery/rebuild.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/digests/digest.h"
#include "console/par2/combine.h"
#include "console/par2/field.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quarnel::par2 {

std::vector<LostSlice> lost_slices(const SetScan &scan)
{
    std::vector<LostSlice> lost;
    for (size_t f = 0; f < scan.files.size(); ++f)
        for (uint32_t k = 0; k < scan.files[f].goodSlices.size(); ++k)
            if (!scan.files[f].goodSlices[k])
                lost.push_back({f, k});
    return lost;
}

namespace {

// The inverse of the factors of the lost slices in the chosen recovery slices; tries another
// choice of recovery slices when one is singular (PAR2's matrix is not always invertible).
std::vector<Word> inverse_for(const RecoverySet &set, const std::vector<LostSlice> &lost,
                              std::vector<size_t> &chosen)
{
    const Field &field = Field::get();
    const size_t m = lost.size(), available = set.recovery.size();
    std::vector<uint32_t> logs;
    for (const LostSlice &l : lost)
        logs.push_back(slice_log(set.files[l.file].firstSlice + l.slice));
    // Each round keeps the first m - 1 recovery slices and swaps only the last, for at most eight
    // choices. With m = 3 and 5 found, the choices, counted from 0, are 0,1,2, then 0,1,3, then
    // 0,1,4. With fewer than m found, no round runs and the throw below is reached.
    for (size_t shift = 0; shift + m <= available && shift < 8; ++shift) {
        chosen.clear();
        for (size_t r = 0; r < m; ++r)
            chosen.push_back(r < m - (shift ? 1 : 0) ? r : m - 1 + shift);
        std::vector<Word> matrix(m * m);
        for (size_t r = 0; r < m; ++r)
            for (size_t c = 0; c < m; ++c)
                matrix[r * m + c] = input_factor(field, logs[c], set.recovery[chosen[r]].exponent);
        if (invert_matrix(matrix, m))
            return matrix;
    }
    throw ToolError{kExitVerify, "the recovery slices found do not solve for the lost ones (their equations "
                                 "are dependent); more recovery slices are needed"};
}

} // namespace

void rebuild_lost(const RecoverySet &set, const SetScan &scan, const std::vector<LostSlice> &lost,
                  const std::function<void(size_t, uint64_t, const uint8_t *, size_t)> &sink,
                  const std::function<void(uint64_t)> &progress, uint64_t passMemory)
{
    const size_t m = lost.size();
    if (m == 0)
        return;
    if (m > kMaxRebuiltSlices)
        throw ToolError{kExitVerify, std::to_string(m) + " slices are lost; at most " +
                                         std::to_string(kMaxRebuiltSlices) + " are rebuilt at once"};
    std::vector<size_t> chosen;
    const std::vector<Word> inverse = inverse_for(set, lost, chosen);
    const Field &field = Field::get();
    const uint64_t s = set.sliceSize;

    // The inputs of the first step: the whole slices of the files, then the chosen recovery slices.
    std::vector<SliceInput> inputs;
    std::vector<uint32_t> logs; // of the whole slices
    for (size_t f = 0; f < scan.files.size(); ++f) {
        const ScannedFile &sf = scan.files[f];
        const ListedFile &lf = set.files[f];
        for (uint32_t k = 0; k < sf.goodSlices.size(); ++k)
            if (sf.goodSlices[k]) {
                const uint64_t at = uint64_t(k) * s;
                // The last slice of a file may be short: with slices of 1000 bytes and a file of
                // 2500, slice 2 starts at 2000 and has 500.
                inputs.push_back({sf.in.get(), nullptr, at, std::min(s, lf.desc.length - at)});
                logs.push_back(slice_log(lf.firstSlice + k));
            }
    }
    const size_t whole = inputs.size();
    // Opened on first use and kept until the end, since inputs holds plain pointers to them.
    std::vector<std::unique_ptr<InputFile>> volumes(set.volumes.size());
    for (const size_t r : chosen) {
        const RecoveryRef &ref = set.recovery[r];
        if (!volumes[ref.volume])
            volumes[ref.volume] = std::make_unique<InputFile>(set.volumes[ref.volume], kExitChecksumFile);
        inputs.push_back({volumes[ref.volume].get(), nullptr, ref.at, s});
    }
    for (const SliceInput &in : inputs)
        if (in.file && in.offset + in.length > in.file->size())
            throw ToolError{kExitInput, shown_name(in.file->path()) + ": shrank since it was read"};
    std::vector<uint32_t> exponents;
    for (const size_t r : chosen)
        exponents.push_back(set.recovery[r].exponent);
    // Addition in this field is XOR, so adding a whole slice again removes its share from a
    // recovery slice. Chosen recovery slice o enters only sum o, with factor 1.
    const FactorFn first = [&](size_t o, size_t i) -> Word {
        if (i < whole)
            return input_factor(field, logs[i], exponents[o]);
        return i - whole == o ? 1 : 0;
    };

    std::vector<std::unique_ptr<Digester>> md5s;
    for (size_t k = 0; k < m; ++k)
        md5s.push_back(make_digester(digest_slot("MD5")));
    // Two buffers for each lost slice, its sum and its rebuilt bytes, share the memory; a
    // passMemory of 0 takes the default.
    for (const auto &stretch : pass_stretches(s, 2 * m, passMemory ? passMemory : kPassMemory)) {
        const uint64_t from = stretch.first, to = stretch.second;
        std::vector<AlignedBytes> sums, rebuilt;
        std::vector<uint8_t *> sumPtrs, rebuiltPtrs;
        std::vector<SliceInput> held;
        for (size_t k = 0; k < m; ++k) {
            sums.emplace_back(size_t(to - from));
            rebuilt.emplace_back(size_t(to - from));
            sumPtrs.push_back(sums.back().data());
            rebuiltPtrs.push_back(rebuilt.back().data());
            held.push_back({nullptr, sums.back().data(), from, to});
        }
        combine_stretch(inputs, first, from, to, sumPtrs);
        check_interrupted();
        combine_stretch(held, [&](size_t o, size_t i) { return inverse[o * m + i]; }, from, to, rebuiltPtrs);
        check_interrupted();
        for (size_t k = 0; k < m; ++k) {
            md5s[k]->update(rebuiltPtrs[k], size_t(to - from));
            sink(k, from, rebuiltPtrs[k], size_t(to - from));
        }
        uint64_t total = 0;
        // Counts what each input has within the stretch: one of 500 bytes in the stretch 400 to
        // 800 adds 500 - 400 = 100.
        for (const SliceInput &in : inputs)
            total += std::min(in.length, to) - std::min(in.length, from);
        progress(total);
    }
    // The sink has been given every byte by now, so its caller must not put the output in place
    // before this returns.
    for (size_t k = 0; k < m; ++k) {
        const std::string got = md5s[k]->finish();
        const SliceCheck &want = set.files[lost[k].file].slices[lost[k].slice];
        if (got.size() != 16 || std::memcmp(got.data(), want.md5.data(), 16) != 0)
            throw ToolError{kExitVerify, "a rebuilt slice of " + shown_name(scan.files[lost[k].file].path) +
                                             " does not match its checksum in the recovery set (damaged "
                                             "recovery data); nothing written"};
    }
}

} // namespace quarnel::par2
