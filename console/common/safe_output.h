// Outputs are written under a temporary name in their target folder and renamed into place only
// when complete; an output that is never committed is removed.
#pragma once

#include <string>
#include <vector>

namespace quarnel {

class TempOutput {
public:
    // Creates ".<name>.part-XXXXXX" beside target.
    explicit TempOutput(const std::string &target);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    int fd() const { return fd_; }
    const std::string &target() const { return target_; }
    const std::string &tempPath() const { return temp_; }

    // Closes the file (keeping it), so that many outputs need not hold a descriptor each.
    void close_file();
    // Closes and renames into place. Without mayReplace an entry that appeared at the target
    // meanwhile is never replaced (the output stays unwritten and an error is thrown).
    void commit(bool mayReplace);
    // Removes the temporary file now.
    void discard();

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool done_ = false;
};

// Does a directory entry of that name exist (also a dangling link)?
bool entry_exists(const std::string &path);

// Throws an output error when path is an existing folder (or ends in "/").
void refuse_folder(const std::string &path);

// True when both paths name the same existing file (hard links and symlinks included).
bool same_file(const std::string &a, const std::string &b);

// Asks on the console whether the listed existing outputs may be replaced. Returns normally on
// "y"/"yes"; throws kExitNotReplaced on any other answer or when stdin is not a terminal.
void confirm_replace(const std::string &tool, const std::vector<std::string> &existing);

} // namespace quarnel
