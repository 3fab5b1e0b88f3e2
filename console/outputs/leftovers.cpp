#include "console/outputs/leftovers.h"

#include "console/files/native_files.h"
#include "console/files/paths.h"

#include <cstdio>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

namespace quarnel {

namespace {

constexpr std::string_view kPrefix = ".qbx-", kPart = ".part", kLock = ".run";
constexpr size_t kTagLength = 8;

struct RunLock {
    std::string folder; // as folder_part() gives it
    std::string tag;
    std::string path;
    NativeFile file = kNoFile; // none where the lock could not be had
};

std::mutex g_mutex; // two copying threads of a split name files
std::string g_label;
std::vector<RunLock> g_locks;

std::string random_hex()
{
    static std::random_device rd;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", unsigned(rd()));
    return hex;
}

// This run's lock in `folder`, taken at the first name it needs there. A tag that a lock of
// another run already has is given up for a fresh one.
const RunLock &lock_in(const std::string &folder)
{
    for (const RunLock &lock : g_locks)
        if (lock.folder == folder)
            return lock;
    RunLock lock{folder, random_hex(), {}, kNoFile};
    for (int attempt = 0; attempt < 100; ++attempt) {
        lock.path = folder + std::string(kPrefix) + lock.tag + std::string(kLock);
        const native::Error error = native::create_locked(lock.path, g_label, lock.file);
        if (!error.failed())
            break;
        if (!error.already_exists())
            break; // the names still carry the tag; they are only never taken for a dead run's
        lock.tag = random_hex();
    }
    g_locks.push_back(lock);
    return g_locks.back();
}

// Exactly what random_hex() gives: kTagLength lower-case hex digits.
bool is_tag(std::string_view s)
{
    return s.size() == kTagLength && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The tag of a lock file's name ".qbx-RRRRRRRR.run"; "" for any other name.
std::string_view lock_tag(std::string_view name)
{
    if (name.size() != kPrefix.size() + kTagLength + kLock.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kLock) || !is_tag(name.substr(kPrefix.size(), kTagLength)))
        return {};
    return name.substr(kPrefix.size(), kTagLength);
}

// Is `name` one that a run of this tag gives, ".qbx-RRRRRRRR-XXXXXXXX.part", and no other?
bool is_part_of_run(std::string_view name, std::string_view tag)
{
    const std::string prefix = std::string(kPrefix) + std::string(tag) + "-";
    return name.size() == prefix.size() + kTagLength + kPart.size() && name.starts_with(prefix) &&
           name.ends_with(kPart) && is_tag(name.substr(prefix.size(), kTagLength));
}

std::string read_label(NativeFile file)
{
    std::string text;
    char buf[4096];
    for (;;) {
        size_t got = 0;
        if (native::read_some_at(file, text.size(), buf, sizeof buf, got).failed() || got == 0)
            return text;
        text.append(buf, got);
        if (text.size() > 65536)
            return {};
    }
}

} // namespace

void set_run_label(const std::string &label)
{
    std::lock_guard guard(g_mutex);
    if (g_label.empty())
        g_label = label;
}

std::string run_temp_name_beside(const std::string &beside)
{
    std::lock_guard guard(g_mutex);
    const std::string folder = folder_part(beside);
    const RunLock &lock = lock_in(folder);
    return folder + std::string(kPrefix) + lock.tag + "-" + random_hex() + std::string(kPart);
}

size_t remove_leftovers(const std::string &folder, const std::string &label)
{
    std::vector<std::string> names;
    if (label.empty() || native::list_folder(folder.empty() ? "." : folder, names).failed())
        return 0;
    size_t removed = 0;
    for (const std::string &name : names) {
        const std::string_view tag = lock_tag(name);
        if (tag.empty())
            continue;
        NativeFile file = kNoFile;
        if (native::lock_if_free(folder + name, file).failed())
            continue; // a run at work (this one's own locks included)
        const bool same = read_label(file) == label;
        (void)native::close(file);
        if (!same)
            continue;
        for (const std::string &part : names)
            if (is_part_of_run(part, tag) && !native::remove(folder + part).failed())
                ++removed;
        if (!native::remove(folder + name).failed())
            ++removed;
    }
    return removed;
}

void release_run_locks()
{
    std::lock_guard guard(g_mutex);
    for (RunLock &lock : g_locks)
        if (lock.file != kNoFile) {
            (void)native::close(lock.file); // first: Windows removes no file held open
            (void)native::remove(lock.path);
            lock.file = kNoFile;
        }
    g_locks.clear();
}

} // namespace quarnel
