// Outputs are written to a temporary file in their target folder and put into place only when
// complete; an output that is never committed is removed. The steps that put a set in place are
// kept in a journal, so that a failure takes them all back.
#pragma once

#include "console/files/native_files.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnel {

class TempOutput {
public:
    // An unnamed file in the target's folder where the file system offers one (so that not even
    // a kill -9 leaves anything behind), else ".qbx-RRRRRRRR-XXXXXXXX.part" there (leftovers.h):
    // a short name, so that a target of 255 bytes works too. Created with `mode` less the umask
    // (on Windows the file takes its folder's permissions). Only with mayReplace may it take the place of an entry at
    // the target (one the user agreed to replace).
    TempOutput(const std::string &target, mode_t mode, bool mayReplace = false);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    NativeFile fd() const { return fd_; }
    const std::string &target() const { return target_; }

    // Gives the output these permission bits (exactly, as the file it replaces had them) and that
    // group; where the group cannot be kept, the group's permissions are dropped.
    void keep_attributes(mode_t permits, uint32_t group);

    // Closes the descriptor, keeping the file (an unnamed one gets its temporary name first), so
    // that many outputs need not hold a descriptor each.
    void close_file();
    // Closes and puts the file into place. Without mayReplace an entry that appeared at the
    // target meanwhile is never replaced (the output stays unwritten and an error is thrown).
    void commit();
    // Removes the temporary file now.
    void discard();

private:
    friend class CommitJournal; // safe_output.cpp: puts outputs in place, and takes them back
    friend void commit_set(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove);
    void give_name();
    // Discards the output and throws the error of putting it in place.
    [[noreturn]] void finish_error(const native::Error &error);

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
//
// The order makes a partial set detectable: the last output is the set's entry, which a reader
// opens first (a split's first chunk). The old file at the entry and the old files in `remove` go
// first, then the outputs in order, the entry last; a reader that finds the entry finds the whole
// new set, and one that comes earlier finds no entry at all.
void commit_set(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove);

// The targets of unfinished outputs removed so far (for the line after an interrupt).
const std::vector<std::string> &removed_outputs();
// How many outputs were put in place so far.
size_t committed_outputs();

} // namespace quarnel
