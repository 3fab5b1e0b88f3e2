// The one way every console tool prepares its outputs, before anything is written:
//   - no output takes the place of an input: neither the file the tool opened (same device and
//     inode, so hard links and symbolic links count) nor the input's name;
//   - no output is a folder, a device or (on Windows) a stream of a file, and none has a name
//     longer than its folder takes;
//   - existing outputs, and the old files of a set that the new outputs replace, go only after a
//     yes on the console, asked once for all of them;
//   - each output is written to a temporary file in its folder (see TempOutput), no more readable
//     than the inputs it is made from; one that replaces a file keeps that file's permissions and
//     group (within what the inputs allow), and no output lets a group read it that could not
//     read the inputs.
#pragma once

#include "console/files/file_io.h"
#include "console/outputs/safe_output.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace quarnel {

// An input of the run, which no output may replace. Read only while a plan is made, so the
// name may point into the caller's strings.
struct KeptInput {
    std::string_view path;
    std::optional<FileId> id; // of the open file; none for a name that does not exist (yet)
    const char *refusal;      // said after "OUTPUT: " when an output would replace it
    // An output made from this input allows at most these permissions; an input that is only
    // consulted (a checksum file) leaves them open.
    mode_t permits = 07777;
    uint32_t group = 0; // the input's group, which its group permissions are for
};

// An open input whose bytes go into the outputs.
KeptInput source_input(const InputFile &in, const char *refusal);

// Read and write for the owner, group and others as far as the inputs allow (the umask applies
// on top): outputs of a private file stay private.
mode_t output_mode(const std::vector<KeptInput> &inputs);

// May the members of `group` read every input? Only where each input lets everyone read it, or
// belongs to that group and lets its group read it. An output keeps group permissions only for
// such a group: a replaced file's group, or the group a new file gets from the process or its
// folder, may be one that could not read the inputs (the output then takes the inputs' group).
bool group_may_read(uint32_t group, const std::vector<KeptInput> &inputs);

class OutputPlan {
public:
    // Checks every target and every stale file (old files of the set, removed when the outputs
    // are put in place) in order: a folder is an output error, an input a usage error.
    OutputPlan(std::vector<std::string> targets, std::vector<std::string> stale,
               const std::vector<KeptInput> &inputs);

    // The existing targets and the stale files: what a yes lets go.
    std::vector<std::string> existing() const;
    // Asks on the console about the existing ones, once (nothing to ask: returns at once); on
    // anything but a yes, or without a terminal to ask, throws kExitNotReplaced.
    void confirm(const std::string &tool);
    // The temporary output of a target; it replaces an old file only after confirm().
    std::unique_ptr<TempOutput> create(const std::string &target) const;

    const std::vector<std::string> &targets() const { return targets_; }

private:
    // Gives the output these permissions and group where that group may read every input; else
    // the inputs' own group, where they share one that may and the system allows it; else no
    // permissions for its group.
    void settle_group(TempOutput &out, mode_t permits, uint32_t group) const;

    std::vector<std::string> targets_;
    std::vector<std::string> stale_;
    std::set<std::string> mayReplace_;
    mode_t mode_;      // of a new output
    mode_t permitted_; // what the inputs allow
    std::vector<KeptInput> readers_; // the inputs' permissions and groups (their names unused)
};

// A tool's single output: checked, confirmed and created in one step.
std::unique_ptr<TempOutput> open_destination(const std::string &tool, const std::string &target,
                                             const std::vector<KeptInput> &inputs);

// Is this answer to "[y/N]" a yes? "y" or "yes" in any case, blanks around it allowed.
bool is_yes(std::string answer);

// Asks on the console whether the listed existing outputs may be replaced. Returns normally on a
// yes, or at once after replace_without_asking(); throws kExitNotReplaced on any other answer or
// when stdin is not a terminal.
void confirm_replace(const std::string &tool, const std::vector<std::string> &existing);

// From now on confirm_replace() takes the yes as given (--yes): the checks before the question
// and the way outputs are put in place stay as they are.
void replace_without_asking();

} // namespace quarnel
