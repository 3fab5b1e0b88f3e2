/*
 * Creates temporary outputs and puts them in place with Linux system calls. An output starts as an
 * unnamed file, or as a named temporary one where that is not possible; close_file() gives an
 * unnamed file a name before its descriptor goes. commit() and commit_all() then link, rename or
 * exchange the files into their targets and note each change as a step. When a ToolError stops
 * them, the steps are undone from the last to the first. Failing calls report through errno, which
 * has to be read before another system call changes it.
 */
#include "console/files/safe_output.h"

#include "console/cli/errors.h"
#include "console/files/paths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

namespace {

// An unnamed file can only be linked into place through its /proc entry (linking the descriptor
// itself needs a privilege).
bool can_link_unnamed()
{
    // Asked once per run and remembered; X_OK on a folder means that entries in it can be reached.
    static const bool ok = ::access("/proc/self/fd", X_OK) == 0;
    return ok;
}

// The entry exists only while the descriptor is open, so linking has to come before close().
std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Moves a file but fails with EEXIST if the new name is taken. On false, errno still holds the
// reason, which the callers look at.
bool rename_noreplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Filesystems without RENAME_NOREPLACE: a hard link also refuses an existing target.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

TempOutput::TempOutput(const std::string &target, mode_t mode, bool mayReplace)
    : target_(target), mayReplace_(mayReplace)
{
    const std::string folder = folder_part(target);
    if (can_link_unnamed()) {
        // O_TMPFILE takes the folder, not a file name, so a bare target name needs "." here.
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return;
        // These errors mean that unnamed files are not to be had here, and the loop below tries a
        // named one. Others, such as a folder without write permission, would stop that too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw_errno(kExitOutput, "cannot create a file in the folder of " + target, errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = temp_name_beside(target);
        // O_EXCL makes the call fail on a name that is taken, even by a link, so no existing file
        // is opened; EEXIST leads to another name.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return;
        if (errno != EEXIST) {
            temp_.clear();
            throw_errno(kExitOutput, "cannot create a file in the folder of " + target, errno);
        }
    }
    temp_.clear();
    throw ToolError{kExitOutput, "cannot create a temporary file beside " + target};
}

void close_native(NativeFile file) { ::close(file); }

bool remove_entry(const std::string &path) { return ::unlink(path.c_str()) == 0; }

void TempOutput::give_name()
{
    if (!temp_.empty() || fd_ < 0)
        return;
    const std::string from = proc_path(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temp_name_beside(target_);
        // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW links the open file behind it
        // instead of the entry itself.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return;
        }
        if (errno != EEXIST)
            throw_errno(kExitOutput, target_, errno);
    }
    throw ToolError{kExitOutput, "cannot create a temporary file beside " + target_};
}

void TempOutput::close_file()
{
    if (fd_ < 0)
        return;
    give_name();
    const int fd = fd_;
    // Linux releases the descriptor even when close() reports an error, so the field must forget
    // it first, or the number could be closed a second time.
    fd_ = -1;
    if (::close(fd) != 0)
        finish_error(errno);
}

// Puts the output at a target that must be free; on false, errno tells why. An unnamed file keeps
// its descriptor open, which commit_all() closes afterwards.
bool TempOutput::link_new()
{
    if (temp_.empty())
        return ::linkat(AT_FDCWD, proc_path(fd_).c_str(), AT_FDCWD, target_.c_str(),
                        AT_SYMLINK_FOLLOW) == 0;
    if (!rename_noreplace(temp_, target_))
        return false;
    temp_.clear();
    return true;
}

void TempOutput::finish_error(unsigned long err)
{
    // The error came in as a parameter, so the system calls made here cannot overwrite it.
    discard();
    if (err == unsigned(EEXIST))
        throw ToolError{kExitNotReplaced, target_ + ": appeared while working; not replaced"};
    throw_errno(kExitOutput, target_, int(err));
}

void TempOutput::commit() { commit_all({this}, {}); }

void commit_all(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove)
{
    // Swapped and MovedAside keep the old file under `aside` until everything is in place.
    enum class Kind { Added, Swapped, Replaced, MovedAside };
    // For Swapped, path holds the new file and aside the old one; for MovedAside, path is vacant.
    // Added and Replaced leave aside empty.
    struct Step {
        Kind kind;
        std::string path;
        std::string aside;
    };
    std::vector<Step> steps;
    try {
        for (TempOutput *out : outputs) {
            const std::string &target = out->target_;
            bool placed = false;
            if (out->mayReplace_ && entry_exists(target)) {
                // An exchange needs two names, and closing gives an unnamed file its own.
                out->close_file();
                if (::renameat2(AT_FDCWD, out->temp_.c_str(), AT_FDCWD, target.c_str(),
                                RENAME_EXCHANGE) == 0) {
                    steps.push_back({Kind::Swapped, target, out->temp_});
                    placed = true;
                } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                    // No atomic swap here: the old file cannot be brought back after this.
                    if (::rename(out->temp_.c_str(), target.c_str()) != 0)
                        out->finish_error(errno);
                    // The rollback has no branch for this kind, so the path ends up among those
                    // not restored.
                    steps.push_back({Kind::Replaced, target, {}});
                    placed = true;
                } else if (errno != ENOENT) { // ENOENT: the old entry went meanwhile
                    out->finish_error(errno);
                }
            }
            if (!placed) {
                if (!out->link_new())
                    out->finish_error(errno);
                // Noted before the descriptor is closed, so that a failing close() still gets the
                // new file removed.
                steps.push_back({Kind::Added, target, {}});
                if (out->fd_ >= 0) {
                    const int fd = out->fd_;
                    out->fd_ = -1;
                    if (::close(fd) != 0)
                        throw_errno(kExitOutput, target, errno);
                }
            }
            // After an exchange temp_ names the old file. Clearing it and setting done_ keeps
            // discard() from deleting what a rollback needs.
            out->temp_.clear();
            out->done_ = true;
        }
        // Runs after all outputs are in place, so a path listed here must not also be a target:
        // the new file would be moved aside and deleted. An old file that is already gone is
        // passed over.
        for (const std::string &old : remove) {
            const std::string aside = temp_name_beside(old);
            if (rename_noreplace(old, aside))
                steps.push_back({Kind::MovedAside, old, aside});
            else if (errno != ENOENT)
                throw ToolError{kExitOutput, old + ": could not remove the old file: " +
                                                 std::strerror(errno)};
        }
    } catch (ToolError &e) {
        std::vector<std::string> notRestored;
        // With a added, b swapped and c moved aside, c returns first, then b is exchanged back,
        // then a is removed.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            bool ok = false;
            if (it->kind == Kind::Added) {
                ok = ::unlink(it->path.c_str()) == 0;
            } else if (it->kind == Kind::Swapped) {
                ok = ::renameat2(AT_FDCWD, it->aside.c_str(), AT_FDCWD, it->path.c_str(),
                                 RENAME_EXCHANGE) == 0;
                if (ok) // the new file, now under the temporary name
                    ::unlink(it->aside.c_str());
            } else if (it->kind == Kind::MovedAside) {
                ok = rename_noreplace(it->aside, it->path);
            }
            if (!ok)
                notRestored.push_back(it->path);
        }
        end_of_rollback(outputs, e, notRestored, !steps.empty());
        throw;
    }
    // The old files are deleted only here, when no step can fail any more; a failure to delete one
    // does not undo the commit.
    for (const Step &s : steps)
        if (!s.aside.empty())
            ::unlink(s.aside.c_str());
}

bool entry_exists(const std::string &path)
{
    // lstat() does not follow links, so a link that leads nowhere still counts as an entry.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace quarnel
