/*
 * Cleans up outputs that never reached their target: the destructor and a rolled-back commit both
 * end in discard(), which notes the target in one process-wide list.
 */
#include "console/files/safe_output.h"

#include "console/files/paths.h"
#include "console/cli/printable.h"

#include <cstdio>
#include <random>

namespace quarnel {

namespace {
std::vector<std::string> g_removed;
} // namespace

const std::vector<std::string> &removed_outputs() { return g_removed; }

TempOutput::~TempOutput() { discard(); }

void TempOutput::discard()
{
    if (done_)
        return;
    // From here on a second call, as by the destructor after a rollback, does not list the target
    // twice.
    done_ = true;
    if (fd_ != kNoFile || !temp_.empty())
        g_removed.push_back(target_);
    // Closed before the removal: Windows does not delete a file held open without shared deletion.
    if (fd_ != kNoFile)
        close_native(fd_);
    fd_ = kNoFile;
    if (!temp_.empty())
        remove_entry(temp_);
}

std::string temp_name_beside(const std::string &beside)
{
    static std::random_device rd;
    char name[32];
    std::snprintf(name, sizeof name, ".qbx-%08x.part", unsigned(rd()));
    return folder_part(beside) + name;
}

void end_of_rollback(const std::vector<TempOutput *> &outputs, ToolError &error,
                     const std::vector<std::string> &notRestored, bool stepsTaken)
{
    for (TempOutput *out : outputs)
        out->discard();
    // With no step taken and nothing left unrestored, the message stays as it was.
    if (!notRestored.empty())
        error.message += "; the files on disk are not usable as they stand: " +
                         name_list(notRestored) + " could not be restored";
    else if (stepsTaken)
        error.message += "; nothing was changed";
}

} // namespace quarnel
