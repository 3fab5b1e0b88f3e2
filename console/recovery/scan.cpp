/*
 * Reads every slice of the files a recovery set lists, on several threads, and compares its MD5
 * with the one in the set. scan_set joins the listed names to the folder and indexes the slice
 * checksums as they stand, so check_set_usable has to have passed for the set. Opening comes first
 * and fills one ScannedFile per listed file, in the set's order; the slice jobs then mark what is
 * good, and a last pass turns the marks into health and totals. SetScan::repairable() rests on
 * those totals.
 */
#include "console/recovery/scan.h"

#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/digests/digest.h"
#include "console/par2/combine.h"
#include "console/recovery/open_files.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace quarnel::par2 {

namespace {

constexpr size_t kMd5Slot = digest_slot("MD5");

// The MD5 of the slice at `at` of the file, `length` bytes of it padded with zeros to sliceSize.
Md5 slice_md5(const InputFile &in, uint64_t at, uint64_t length, uint64_t sliceSize, const ReadBuffer &buffer)
{
    const auto d = make_digester(kMd5Slot);
    read_windows(in, at, length, [&](const uint8_t *data, size_t len) { d->update(data, len); }, &buffer);
    static const std::vector<uint8_t> zeros(1 << 16, 0);
    // Needs length <= sliceSize, as the unsigned difference would wrap otherwise. A pad of 100,000
    // bytes goes in as 65,536 and then 34,464; a full slice gets none.
    for (uint64_t pad = sliceSize - length; pad > 0;) {
        const size_t n = size_t(std::min<uint64_t>(pad, zeros.size()));
        d->update(zeros.data(), n);
        pad -= n;
    }
    const std::string out = d->finish();
    Md5 m;
    std::memcpy(m.data(), out.data(), m.size());
    return m;
}

} // namespace

void check_set_usable(const RecoverySet &set, const std::string &setPath)
{
    for (const ListedFile &f : set.files) {
        // Tested before the name, which comes from the description. The first such file ends the
        // check, but the message counts them all.
        if (!f.described || !f.checked)
            throw ToolError{kExitChecksumFile, shown_name(setPath) + ": " +
                                                   std::to_string(std::count_if(set.files.begin(), set.files.end(),
                                                                                [](const ListedFile &g) {
                                                                                    return !g.described || !g.checked;
                                                                                })) +
                                                   " of its " + count_of(set.files.size(), "file") +
                                                   " lack their description or slice checksums (damaged packets)"};
        if (!is_safe_listed_name(f.desc.name))
            throw ToolError{kExitChecksumFile, shown_name(setPath) + ": lists the name " + shown_name(f.desc.name) +
                                                   ", which is not a plain file name in its folder; the set is not "
                                                   "used"};
    }
}

SetScan scan_set(const RecoverySet &set, const std::string &folder, const std::function<void(uint64_t)> &progress)
{
    SetScan scan;
    scan.recoverySlices = uint32_t(set.recovery.size());
    // Every file of the set is held open from here to the end (and the tool's own few besides).
    constexpr uint64_t kOwnFiles = 64;
    // Checked before the first open, so a large set fails here and not halfway: 200 files and 5
    // volumes need 269, which a limit of 256 refuses.
    if (const uint64_t limit = raise_open_file_limit(); set.files.size() + set.volumes.size() + kOwnFiles > limit)
        throw ToolError{kExitInput, "the set lists " + count_of(set.files.size(), "file") +
                                        ", more than this process may hold open at once (" +
                                        std::to_string(limit) + "); raise the limit (ulimit -n)"};
    struct Job {
        size_t file;
        uint32_t slice;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < set.files.size(); ++i) {
        const ListedFile &f = set.files[i];
        ScannedFile s;
        s.path = folder + f.desc.name;
        const uint32_t n = f.slice_count(set.sliceSize);
        // Slices start as bad, so those of a file that is never opened count as lost without being
        // read.
        s.goodSlices.assign(n, false);
        if (entry_exists(s.path)) {
            try {
                s.in = std::make_unique<InputFile>(s.path);
                s.health = FileHealth::Whole;
            } catch (const ToolError &e) {
                // Only an input error makes the file count as missing, with its reason kept;
                // health is still Missing because the constructor threw before it was set. Other
                // errors end the scan.
                if (e.code != kExitInput)
                    throw;
                s.reason = e.message;
            }
        }
        for (uint32_t k = 0; k < n && s.in; ++k)
            jobs.push_back({i, k});
        scan.files.push_back(std::move(s));
    }
    std::mutex mutex;
    // scan.files is complete by now and no longer grows, so the references the tasks take into it
    // stay valid.
    run_tasks(jobs.size(), [&](size_t j) {
        check_interrupted();
        const Job &job = jobs[j];
        const ListedFile &f = set.files[job.file];
        ScannedFile &s = scan.files[job.file];
        const uint64_t at = uint64_t(job.slice) * set.sliceSize;
        // The last slice may be short: 10 bytes in slices of 4 give lengths 4, 4 and 2. A slice
        // reaching past the end of the file on disk is bad without being read.
        const uint64_t length = std::min(set.sliceSize, f.desc.length - at);
        bool good = false;
        if (at + length <= s.in->size()) {
            const ReadBuffer buffer;
            good = slice_md5(*s.in, at, length, set.sliceSize, buffer) == f.slices[job.slice].md5;
        }
        // vector<bool> packs its bits, so even writes to different slices can touch the same byte.
        // The lock also keeps calls of progress from overlapping.
        std::lock_guard lock(mutex);
        s.goodSlices[job.slice] = good;
        progress(length);
    });
    for (size_t i = 0; i < scan.files.size(); ++i) {
        ScannedFile &s = scan.files[i];
        if (s.in)
            s.in->check_unchanged();
        s.badSlices = uint32_t(std::count(s.goodSlices.begin(), s.goodSlices.end(), false));
        // The size matters by itself: a file with bytes added at its end has only good slices, yet
        // is Damaged. It then adds nothing to missingSlices.
        if (s.in && (s.badSlices > 0 || s.in->size() != set.files[i].desc.length))
            s.health = FileHealth::Damaged;
        scan.missingSlices += s.badSlices;
    }
    return scan;
}

} // namespace quarnel::par2
