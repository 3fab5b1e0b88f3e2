#include "console/common/safe_output.h"

#include "console/common/errors.h"
#include "console/common/interrupt.h"
#include "console/common/paths.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarnel {

TempOutput::TempOutput(const std::string &target) : target_(target)
{
    const std::string folder = folder_part(target);
    const std::string name = file_name_part(target);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(rd()));
        temp_ = folder + "." + name + ".part-" + suffix;
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        if (errno != EEXIST)
            throw_errno(kExitOutput, "cannot create a file in the folder of " + target, errno);
    }
    throw ToolError{kExitOutput, "cannot create a temporary file beside " + target};
}

TempOutput::~TempOutput() { discard(); }

void TempOutput::discard()
{
    if (done_)
        return;
    done_ = true;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
}

void TempOutput::close_file()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        discard();
        throw_errno(kExitOutput, target_, err);
    }
}

void TempOutput::commit(bool mayReplace)
{
    close_file();
    int rc;
    if (mayReplace) {
        rc = ::rename(temp_.c_str(), target_.c_str());
    } else {
        rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // Filesystems without RENAME_NOREPLACE: a hard link also refuses an existing target.
            rc = ::link(temp_.c_str(), target_.c_str());
            if (rc == 0)
                ::unlink(temp_.c_str());
        }
    }
    if (rc != 0) {
        const int err = errno;
        discard();
        if (err == EEXIST)
            throw ToolError{kExitNotReplaced, target_ + ": appeared while working; not replaced"};
        throw_errno(kExitOutput, target_, err);
    }
    done_ = true;
}

bool entry_exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void refuse_folder(const std::string &path)
{
    struct stat st {};
    if ((::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || path.back() == '/')
        throw ToolError{kExitOutput, path + ": is a folder; give a file name for the output"};
}

bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void confirm_replace(const std::string &tool, const std::vector<std::string> &existing)
{
    if (existing.empty())
        return;
    std::string what = existing.front();
    if (existing.size() > 1)
        what += " and " + std::to_string(existing.size() - 1) + " more file" +
                (existing.size() > 2 ? "s" : "");
    const std::string verb = existing.size() > 1 ? " exist" : " exists";
    if (!::isatty(STDIN_FILENO))
        throw ToolError{kExitNotReplaced,
                        what + verb + "; not replaced without a yes on the console (no terminal to ask)"};
    for (size_t i = 0; i < existing.size() && i < 10; ++i)
        std::fprintf(stderr, "%s: %s exists\n", tool.c_str(), existing[i].c_str());
    if (existing.size() > 10)
        std::fprintf(stderr, "%s: ... and %zu more\n", tool.c_str(), existing.size() - 10);
    std::fprintf(stderr, "%s: replace %s? [y/N] ", tool.c_str(),
                 existing.size() > 1 ? "them" : "it");
    std::fflush(stderr);
    std::string answer;
    for (;;) {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            check_interrupted();
            continue;
        }
        if (n <= 0 || c == '\n')
            break;
        answer += c;
    }
    check_interrupted();
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES")
        return;
    throw ToolError{kExitNotReplaced, what + verb + "; not replaced"};
}

} // namespace quarnel
