// A split's recovery set: OUTPUT.par2 and OUTPUT.volFFF+NNN.par2 beside the chunks, each chunk a
// file of the set. The split plans it with its chunks, writes it from its input once the chunks
// are copied, and puts it in place with them, before the first chunk.
#pragma once

#include "console/cli/threads.h"
#include "console/par2/slice_plan.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {
class InputFile;
class TempOutput;
} // namespace quarnel

namespace quarnel::par2 {

struct SplitRecovery {
    SliceLayout layout;
    std::vector<SetFileName> names; // BASE.par2 first
    std::vector<std::string> paths; // the same, in OUTPUT's folder
};

// The set for a split of fileSize bytes in chunks of chunkSize named OUTPUT.001, ...; throws a
// usage error when the chunks cannot be a PAR2 set (more than 32,768 of them, or chunk names
// that the set could not hold).
SplitRecovery plan_split_recovery(const std::string &output, uint64_t fileSize, uint64_t chunkSize, unsigned percent);

// The files of a recovery set of OUTPUT that are there now (OUTPUT.par2, OUTPUT.vol*.par2) and
// not among `keep`: an old set describing other chunks, which goes with the old chunks.
std::vector<std::string> old_recovery_files(const std::string &output, const std::vector<std::string> &keep);

// Is `name` (a file name) one of the files of a recovery set of the chunks of `baseName`?
bool is_recovery_file_name(const std::string &name, const std::string &baseName);

// Writes the set over the chunks (stretches of `in`) into `outs` (one for each of plan.paths), on
// a thread of its own beside the split's copying (where one can be started; else in finish()).
class SplitRecoveryWork {
public:
    SplitRecoveryWork(const SplitRecovery &plan, const InputFile &in, uint64_t chunkSize,
                      std::vector<std::string> chunkPaths, std::vector<TempOutput *> outs);
    // Stops the work early (at its next file or pass) and waits for it.
    ~SplitRecoveryWork();
    SplitRecoveryWork(const SplitRecoveryWork &) = delete;
    SplitRecoveryWork &operator=(const SplitRecoveryWork &) = delete;
    // Waits for the end; rethrows what stopped it.
    void finish();

private:
    void run();
    const SplitRecovery &plan_;
    const InputFile &in_;
    uint64_t chunkSize_;
    std::vector<std::string> chunkPaths_;
    std::vector<TempOutput *> outs_;
    std::atomic<bool> stop_{false};
    // Last, so that it starts once the rest is made, and is waited for before the rest goes.
    WorkBeside work_{"a thread for the recovery data", [this] { run(); }};
};

// ", recovery data in OUTPUT.par2 and 4 volumes (26 slices of 4.00 MiB for 256)" for the summary.
std::string split_recovery_summary(const SplitRecovery &plan);

} // namespace quarnel::par2
