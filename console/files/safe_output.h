// Outputs are written to a temporary file in their target folder and put into place only when
// complete; an output that is never committed is removed. safe_output_posix.cpp and
// safe_output_win.cpp put them in place each with their system's calls.
#pragma once

#include "console/cli/errors.h"
#include "console/files/file_io.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnel {

class TempOutput {
public:
    // An unnamed file in the target's folder where the file system offers one (so that not even
    // a kill -9 leaves anything behind), else ".qbx-XXXXXXXX.part" there: a short name, so that
    // a target of 255 bytes works too. Created with `mode` less the umask (on Windows the file
    // takes its folder's permissions). Only with mayReplace may it take the place of an entry at
    // the target (one the user agreed to replace).
    TempOutput(const std::string &target, mode_t mode, bool mayReplace = false);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    NativeFile fd() const { return fd_; }
    const std::string &target() const { return target_; }

    // Closes the descriptor, keeping the file (an unnamed one gets its temporary name first), so
    // that many outputs need not hold a descriptor each.
    void close_file();
    // Closes and puts the file into place. Without mayReplace an entry that appeared at the
    // target meanwhile is never replaced (the output stays unwritten and an error is thrown).
    void commit();
    // Removes the temporary file now.
    void discard();

private:
    friend void commit_all(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove);
    void give_name();
    bool link_new();     // to the target, refusing an existing entry; false with errno
    void finish_error(unsigned long err); // errno, or GetLastError() on Windows

    std::string target_;
    std::string temp_; // empty while the file has no name
    NativeFile fd_ = kNoFile;
    bool mayReplace_ = false;
    bool done_ = false;
};

// Puts a set of finished outputs into place and removes old files of the set they replace, all
// or nothing: when a step fails (an entry appeared at a target, an old file cannot be removed)
// the steps done are undone, a foreign file is kept, and the error is thrown. Only outputs made
// with mayReplace replace an existing entry.
void commit_all(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove);

// The targets of unfinished outputs removed so far (for the line after an interrupt).
const std::vector<std::string> &removed_outputs();

// Does a directory entry of that name exist (also a dangling link)?
bool entry_exists(const std::string &path);

// Shared by both systems' sources:
// ".qbx-XXXXXXXX.part" in the folder of `beside`: short whatever the length of the target's name.
std::string temp_name_beside(const std::string &beside);
// Closes a file, errors ignored (it is being thrown away).
void close_native(NativeFile file);
// Removes a file's entry (on Windows also a read-only one); false when that failed.
bool remove_entry(const std::string &path);
// After commit_all took back what it had done: removes the unfinished outputs and tells in the
// error whether the files on disk are as before.
void end_of_rollback(const std::vector<TempOutput *> &outputs, ToolError &error,
                     const std::vector<std::string> &notRestored, bool stepsTaken);


} // namespace quarnel
