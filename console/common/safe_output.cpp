/*
 * Supports outputs that are written under temporary names: it makes such names, remembers removed
 * targets for a later message, and words the outcome of a rollback.
 */
#include "console/common/safe_output.h"

#include "console/common/paths.h"
#include "console/common/printable.h"

#include <cstdio>
#include <random>

namespace quarnel {

namespace {
std::vector<std::string> g_removed;
} // namespace

const std::vector<std::string> &removed_outputs() { return g_removed; }

void note_removed(const std::string &target) { g_removed.push_back(target); }

std::string temp_name_beside(const std::string &beside)
{
    static std::random_device rd;
    char name[32];
    std::snprintf(name, sizeof name, ".qbx-%08x.part", unsigned(rd()));
    return folder_part(beside) + name;
}

// Extends the caller's error in place after the outputs are discarded. Names that could not be
// restored take precedence over the reassurance; with neither to report, the message stays as it
// was.
void end_of_rollback(const std::vector<TempOutput *> &outputs, ToolError &error,
                     const std::vector<std::string> &notRestored, bool stepsTaken)
{
    for (TempOutput *out : outputs)
        out->discard();
    if (!notRestored.empty())
        error.message += "; the files on disk are not usable as they stand: " +
                         name_list(notRestored) + " could not be restored";
    else if (stepsTaken)
        error.message += "; nothing was changed";
}

} // namespace quarnel
