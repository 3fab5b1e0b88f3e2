// Outputs on Windows: ".qbx-XXXXXXXX.part" made with CREATE_NEW beside the target, closed, then
// renamed into place with MoveFileExW. Without MOVEFILE_REPLACE_EXISTING the rename refuses an
// entry that appeared at the target meanwhile; an agreed replacement first moves the old file
// aside, so that it can be brought back until the whole set is in place. A temporary file is
// deleted on every failure and on Ctrl-C (through the normal unwinding); only a process killed
// outright leaves one behind, as no unnamed file exists here.
#include "console/files/safe_output.h"

#include "console/cli/errors.h"
#include "console/files/paths.h"
#include "console/files/wide_path.h"

#include <windows.h>

namespace quarnel {

namespace {

bool move_new(const std::string &from, const std::string &to)
{
    return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), 0) != 0;
}

bool already_exists(DWORD err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

bool not_found(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

} // namespace

TempOutput::TempOutput(const std::string &target, mode_t, bool mayReplace)
    : target_(target), mayReplace_(mayReplace)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = temp_name_beside(target);
        fd_ = CreateFileW(wide_path(temp_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (fd_ != INVALID_HANDLE_VALUE)
            return;
        const DWORD err = GetLastError();
        if (!already_exists(err)) {
            temp_.clear();
            throw_windows_error(kExitOutput, "cannot create a file in the folder of " + target, err);
        }
    }
    temp_.clear();
    throw ToolError{kExitOutput, "cannot create a temporary file beside " + target};
}

void close_native(NativeFile file) { CloseHandle(file); }

bool remove_entry(const std::string &path)
{
    const std::wstring wide = wide_path(path);
    if (DeleteFileW(wide.c_str()))
        return true;
    // A read-only file (an old output moved aside) is deleted only without that attribute.
    if (GetLastError() == ERROR_ACCESS_DENIED && SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL))
        return DeleteFileW(wide.c_str()) != 0;
    return false;
}

void TempOutput::close_file()
{
    if (fd_ == kNoFile)
        return;
    const HANDLE h = fd_;
    fd_ = kNoFile;
    if (!CloseHandle(h))
        finish_error(GetLastError());
}

void TempOutput::finish_error(unsigned long err)
{
    discard();
    if (already_exists(err))
        throw ToolError{kExitNotReplaced, target_ + ": appeared while working; not replaced"};
    throw_windows_error(kExitOutput, target_, err);
}

void TempOutput::commit() { commit_all({this}, {}); }

void commit_all(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove)
{
    // A replaced file and a removed old file wait under `aside` until everything is in place.
    struct Step {
        bool output;       // an output now at path (else an old file moved away from it)
        std::string path;
        std::string aside; // where the old file waits; empty when there was none
    };
    std::vector<Step> steps;
    try {
        for (TempOutput *out : outputs) {
            const std::string &target = out->target_;
            out->close_file(); // a file open here cannot be renamed
            std::string aside;
            if (out->mayReplace_ && entry_exists(target)) {
                aside = temp_name_beside(target);
                if (!move_new(target, aside)) {
                    const DWORD err = GetLastError();
                    if (!not_found(err)) // not found: the old entry went meanwhile
                        out->finish_error(err);
                    aside.clear();
                }
            }
            if (!move_new(out->temp_, target)) {
                const DWORD err = GetLastError();
                if (!aside.empty() && !move_new(aside, target))
                    steps.push_back({false, target, aside}); // tried again below, then reported
                out->finish_error(err);
            }
            steps.push_back({true, target, aside});
            out->temp_.clear();
            out->done_ = true;
        }
        for (const std::string &old : remove) {
            const std::string aside = temp_name_beside(old);
            if (move_new(old, aside))
                steps.push_back({false, old, aside});
            else if (const DWORD err = GetLastError(); !not_found(err))
                throw ToolError{kExitOutput, old + ": could not remove the old file: " +
                                                 windows_error_text(err)};
        }
    } catch (ToolError &e) {
        std::vector<std::string> notRestored;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            bool ok = !it->output || remove_entry(it->path);
            if (ok && !it->aside.empty())
                ok = move_new(it->aside, it->path);
            if (!ok)
                notRestored.push_back(it->path);
        }
        end_of_rollback(outputs, e, notRestored, !steps.empty());
        throw;
    }
    for (const Step &s : steps)
        if (!s.aside.empty())
            remove_entry(s.aside);
}

bool entry_exists(const std::string &path)
{
    return GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace quarnel
