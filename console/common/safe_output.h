// Outputs are written to a temporary file in their target folder and put into place only when
// complete; an output that is never committed is removed.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnel {

class TempOutput {
public:
    // An unnamed file in the target's folder where the file system offers one (so that not even
    // a kill -9 leaves anything behind), else ".qbx-XXXXXXXX.part" there: a short name, so that
    // a target of 255 bytes works too. Created with `mode` less the umask.
    TempOutput(const std::string &target, mode_t mode);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    int fd() const { return fd_; }
    const std::string &target() const { return target_; }

    // Closes the descriptor, keeping the file (an unnamed one gets its temporary name first), so
    // that many outputs need not hold a descriptor each.
    void close_file();
    // Closes and puts the file into place. Without mayReplace an entry that appeared at the
    // target meanwhile is never replaced (the output stays unwritten and an error is thrown).
    void commit(bool mayReplace);
    // Removes the temporary file now.
    void discard();

private:
    friend void commit_all(std::vector<TempOutput *> outputs, const std::set<std::string> &mayReplace,
                           const std::vector<std::string> &remove);
    void give_name();
    bool link_new();     // to the target, refusing an existing entry; false with errno
    void finish_error(int err);

    std::string target_;
    std::string temp_; // empty while the file has no name
    int fd_ = -1;
    bool done_ = false;
};

// Puts a set of finished outputs into place and removes old files of the set they replace, all
// or nothing: when a step fails (an entry appeared at a target, an old file cannot be removed)
// the steps done are undone, a foreign file is kept, and the error is thrown. Only targets in
// mayReplace may replace an existing entry.
void commit_all(std::vector<TempOutput *> outputs, const std::set<std::string> &mayReplace,
                const std::vector<std::string> &remove);

// The targets of unfinished outputs removed so far (for the line after an interrupt).
const std::vector<std::string> &removed_outputs();

// Does a directory entry of that name exist (also a dangling link)?
bool entry_exists(const std::string &path);

// Throws an output error when path is an existing folder (or ends in "/").
void refuse_folder(const std::string &path);

// True when both paths name the same existing file (hard links and symlinks included).
bool same_file(const std::string &a, const std::string &b);

// Is this answer to "[y/N]" a yes? "y" or "yes" in any case, blanks around it allowed.
bool is_yes(std::string answer);

// Asks on the console whether the listed existing outputs may be replaced. Returns normally on a
// yes; throws kExitNotReplaced on any other answer or when stdin is not a terminal.
void confirm_replace(const std::string &tool, const std::vector<std::string> &existing);

// Read and write for the owner, group and others as far as the input allows (the umask applies
// on top): outputs of a private file stay private.
inline mode_t output_mode(mode_t inputMode) { return inputMode & 0666; }

} // namespace quarnel
