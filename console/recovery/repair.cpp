/*
 * Checks the files that a recovery set lists, and repairs them. Both ways begin with the same
 * reading and scan, after which index f means the same file in the set and in the scan. A repair
 * builds every broken file in a temporary output, first the slices still whole, then the rebuilt
 * ones, and moves files on disk only once the rebuilt slices have matched their checksums and the
 * sources are found unchanged. A check only prints: each file's state, the totals and whether the
 * recovery slices found are enough.
 */
#include "console/recovery/repair.h"

#include "common/console_tools.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/cli/tool_main.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/outputs/output_plan.h"
#include "console/outputs/safe_output.h"
#include "console/par2/create.h"
#include "console/recovery/rebuild.h"
#include "console/recovery/scan.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>

namespace quarnel::par2 {

namespace {

uint64_t total_length(const RecoverySet &set)
{
    uint64_t total = 0;
    for (const ListedFile &f : set.files)
        total += f.desc.length;
    return total;
}

bool name_taken(const std::string &path) { return entry_exists(path); }

std::string kSplitJoinToolName() { return std::string(console_tool_name(ConsoleTool::SplitJoin)); }
std::string kChecksumToolName() { return std::string(console_tool_name(ConsoleTool::Checksum)); }

// The set read and its files scanned, notes on what was skipped said on stderr.
struct ReadAndScanned {
    RecoverySet set;
    SetScan scan;
};

// The set is tested for use before the scan, so an unusable one throws before the listed files are
// read through.
ReadAndScanned read_and_scan(const std::string &setFile)
{
    std::vector<std::string> notes;
    ReadAndScanned r{read_recovery_set(setFile, notes), {}};
    for (const std::string &n : notes)
        print_note(n);
    check_set_usable(r.set, setFile);
    Progress progress("scanning", total_length(r.set));
    r.scan = scan_set(r.set, folder_part(setFile), [&](uint64_t n) { progress.add(n); });
    progress.finish();
    return r;
}

} // namespace

// lost must be greater than found: the difference is unsigned and would wrap. With 5 lost and 3
// found it says that 2 more are needed.
std::string shortfall(uint32_t lost, uint32_t found)
{
    return count_of(lost - found, "more recovery slice") + (lost - found == 1 ? " is" : " are") + " needed (" +
           std::to_string(lost) + " lost, " + std::to_string(found) + " found)";
}

// Tries a.001.damaged, then a.001.damaged.2, a.001.damaged.3 and so on, until taken says no. The
// name is free only at the moment of the test; nothing reserves it.
std::string kept_aside_name(const std::string &path, bool (*taken)(const std::string &))
{
    for (unsigned n = 1;; ++n) {
        const std::string name = path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (!taken(name))
            return name;
    }
}

// The length test rules out a bare ".par2", which has just five characters; otherwise a name
// counts when set_base_of gives something other than the name itself.
bool is_recovery_file(const std::string &path)
{
    const std::string name = file_name_part(path);
    return name.size() > 5 && set_base_of(name) != name;
}

int repair_set(const std::string &setFile)
{
    const auto started = std::chrono::steady_clock::now();
    const ReadAndScanned r = read_and_scan(setFile);
    const RecoverySet &set = r.set;
    const SetScan &scan = r.scan;
    std::vector<size_t> broken;
    // One damaged file is enough for kExitVerify below; with missing files alone the status is
    // kExitInput.
    bool damaged = false;
    for (size_t f = 0; f < scan.files.size(); ++f)
        if (scan.files[f].health != FileHealth::Whole) {
            broken.push_back(f);
            damaged = damaged || scan.files[f].health == FileHealth::Damaged;
        }
    const std::string shownSet = shown_name(setFile);
    if (broken.empty()) {
        print_out(kSplitJoinToolName() + ": all " + count_of(set.files.size(), "file") + " of " + shownSet +
                  " are whole; nothing to repair\n");
        return kExitOk;
    }
    if (!scan.repairable())
        throw ToolError{damaged ? kExitVerify : kExitInput,
                        shownSet + ": cannot repair " + count_of(broken.size(), "file") + ": " +
                            shortfall(scan.missingSlices, scan.recoverySlices) + "; nothing changed"};

    // The rebuilt files, each whole in a temporary output before anything is put in place.
    std::vector<std::string> targets;
    // Only whole files are named as inputs to keep; the broken ones are the targets, so their
    // paths have to be replaceable.
    std::vector<KeptInput> inputs;
    for (const size_t f : broken)
        targets.push_back(scan.files[f].path);
    for (const ScannedFile &s : scan.files)
        if (s.in && s.health == FileHealth::Whole)
            inputs.push_back(source_input(*s.in, "is a whole file of the set"));
    OutputPlan plan(targets, {}, inputs);
    std::map<size_t, std::unique_ptr<TempOutput>> outs;
    for (const size_t f : broken)
        outs[f] = plan.create(scan.files[f].path);
    // The whole slices of damaged files are copied as they are; the lost ones come rebuilt.
    for (const size_t f : broken) {
        // Without an open file there is nothing to copy, and every slice comes from rebuild_lost.
        const ScannedFile &s = scan.files[f];
        if (!s.in)
            continue;
        const ListedFile &lf = set.files[f];
        for (uint32_t k = 0; k < s.goodSlices.size(); ++k)
            if (s.goodSlices[k]) {
                const uint64_t at = uint64_t(k) * set.sliceSize;
                copy_range(*s.in, at, std::min(set.sliceSize, lf.desc.length - at), outs[f]->fd(), s.path, at,
                           [](uint64_t) {});
            }
    }
    const std::vector<LostSlice> lost = lost_slices(scan);
    Progress progress("rebuilding", total_length(set));
    rebuild_lost(
        set, scan, lost,
        [&](size_t k, uint64_t from, const uint8_t *data, size_t len) {
            const LostSlice &l = lost[k];
            const uint64_t at = uint64_t(l.slice) * set.sliceSize;
            const uint64_t fileLength = set.files[l.file].desc.length;
            // Only the file's own bytes, not the slice's padding.
            const uint64_t end = std::min(fileLength, at + from + len);
            // A stretch can end in padding or lie wholly in it. With slices of 1000 bytes and a
            // file of 2500, slice 2 starts at 2000: its stretch 400 to 800 writes 2400 to 2500,
            // and its stretch 800 to 1000 writes nothing.
            if (at + from < end)
                write_at(outs[l.file]->fd(), scan.files[l.file].path, at + from, data, size_t(end - at - from));
        },
        [&](uint64_t n) { progress.add(n); });
    // Reached only when every rebuilt slice matched its MD5; a mismatch throws out of rebuild_lost
    // before any file is moved.
    progress.finish();
    // An empty file, or one whose last bytes were all copied, has its length already; a listed
    // length is reached by the last slice, which is copied or rebuilt.
    for (const ScannedFile &s : scan.files)
        if (s.in)
            s.in->check_unchanged();

    // Damaged files aside, then the rebuilt ones in place; a failure puts the damaged back.
    std::vector<std::string> kept;
    std::vector<std::pair<std::string, std::string>> moved;
    try {
        // Each file is moved aside just before its replacement is committed, which keeps the time
        // without a file at that path short.
        for (const size_t f : broken) {
            const ScannedFile &s = scan.files[f];
            if (s.in) {
                const std::string aside = kept_aside_name(s.path, name_taken);
                if (const native::Error e = native::move_new(s.path, aside); e.failed())
                    e.raise(kExitOutput, shown_name(s.path) + ": cannot be kept aside as " + shown_name(aside));
                moved.emplace_back(s.path, aside);
                kept.push_back(aside);
            }
            outs[f]->commit();
        }
    } catch (...) {
        // Where commit has already put a rebuilt file in place, the path is taken and stays so,
        // with the damaged copy kept aside. If the second of two damaged files fails to commit,
        // the first stays repaired and the second gets its damaged file back. A failing move back
        // is ignored, so that the first error is the one reported.
        for (const auto &[path, aside] : moved)
            if (!entry_exists(path))
                (void)native::move_new(aside, path);
        throw;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The count of lost slices serves for both numbers, since rebuild_lost uses one recovery slice
    // for each.
    print_out(kSplitJoinToolName() + ": repaired " + count_of(broken.size(), "file") + " of " + shownSet + " (" +
              std::to_string(lost.size()) + " of " + std::to_string(set.input_slices()) +
              " slices rebuilt from " + count_of(lost.size(), "recovery slice") + ")" +
              format_text(" in %.2f s", secs) +
              (kept.empty() ? std::string() : "; damaged files kept as " + name_list(kept)) + "\n");
    return kExitOk;
}

int check_recovery_set(const std::string &setFile)
{
    const auto started = std::chrono::steady_clock::now();
    const ReadAndScanned r = read_and_scan(setFile);
    size_t ok = 0, failed = 0, missing = 0;
    // In the order of their names (a split's chunks in order), not of the set's file IDs.
    std::vector<size_t> byName(r.scan.files.size());
    // Sorts indices, not files, so that f still picks the same file in the set and the scan.
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(),
              [&](size_t a, size_t b) { return r.set.files[a].desc.name < r.set.files[b].desc.name; });
    for (const size_t f : byName) {
        const ScannedFile &s = r.scan.files[f];
        const std::string shown = shown_name(r.set.files[f].desc.name);
        switch (s.health) {
        case FileHealth::Whole:
            ++ok;
            print_out(shown + ": OK\n");
            break;
        case FileHealth::Damaged:
            ++failed;
            print_out(shown + ": FAILED (" + std::to_string(s.badSlices) + " of " +
                      std::to_string(s.goodSlices.size()) + " slices damaged" +
                      (s.in->size() != r.set.files[f].desc.length
                           ? ", " + std::to_string(s.in->size()) + " bytes instead of " +
                                 std::to_string(r.set.files[f].desc.length)
                           : "") +
                      ")\n");
            break;
        case FileHealth::Missing:
            ++missing;
            // An empty reason means that the file is not there; otherwise it says why it could not
            // be read. Both count as missing.
            print_out(shown + (s.reason.empty() ? ": MISSING\n" : ": UNREADABLE (" + printable_text(s.reason) + ")\n"));
            break;
        }
    }
    const SetScan &scan = r.scan;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    print_out(kChecksumToolName() + ": " + count_of(r.set.files.size(), "file") + format_text(" checked in %.2f s: ", secs) +
              std::to_string(ok) + " OK, " + std::to_string(failed) + " FAILED, " + std::to_string(missing) +
              " MISSING or unreadable\n");
    std::string verdict;
    if (scan.missingSlices == 0)
        verdict = "nothing to repair (" + count_of(scan.recoverySlices, "recovery slice") + " found)";
    else if (scan.repairable())
        verdict = "can be repaired (" + count_of(scan.missingSlices, "slice") + " lost, " +
                  std::to_string(scan.recoverySlices) + " recovery slices found)";
    else
        verdict = "cannot be repaired: " + shortfall(scan.missingSlices, scan.recoverySlices);
    print_out(kChecksumToolName() + ": " + shown_name(setFile) + ": " + verdict + "\n");
    // Damage outweighs absence: one failed and two missing give kExitVerify. Whether the set can
    // be repaired does not change the status.
    if (failed)
        return kExitVerify;
    return missing ? kExitInput : kExitOk;
}

} // namespace quarnel::par2
