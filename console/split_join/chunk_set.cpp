#include "console/split_join/chunk_set.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"
#include "console/files/set_members.h"
#include "console/recovery/split_recovery.h"

#include <map>

namespace quarnel {

namespace {

// The folder that holds `path`, as the system knows it.
EntryInfo folder_of(const std::string &path)
{
    // A bare file name has no folder part and lies in the current folder.
    const std::string folder = folder_part(path);
    return look_up(folder.empty() ? "." : folder);
}

// Two names of one file (a link to another chunk) would put its bytes into the joined file twice.
void refuse_one_file_twice(const std::vector<Chunk> &chunks)
{
    // Keyed by device and inode together, as an inode number is unique only within one device. The
    // map keeps the first chunk seen, so the message can name both.
    std::map<std::pair<uint64_t, uint64_t>, const Chunk *> seen;
    for (const Chunk &c : chunks) {
        const auto [it, fresh] = seen.emplace(std::pair(c.id.device, c.id.inode), &c);
        if (!fresh)
            throw ToolError{kExitInput, shown_name(it->second->path) + " and " + shown_name(c.path) +
                                            " are the same file (a link); a set holds each file "
                                            "once; nothing written"};
    }
}

} // namespace

std::vector<Chunk> find_chunks(const std::string &base)
{
    std::vector<Chunk> chunks;
    for (uint64_t i = 1;; ++i) {
        const std::string path = chunk_name(base, i);
        if (!entry_exists(path))
            break;
        const InputFile in(path);
        // The file is closed again after each round; what is kept here is what reopen_chunk()
        // later compares against.
        chunks.push_back({path, in.size(), in.mode(), in.group(), in.id(), in.stamp()});
    }
    if (chunks.empty()) { // the first chunk is given explicitly; say why it cannot be used
        try {
            InputFile first(chunk_name(base, 1));
        } catch (ToolError &e) {
            // A split puts the first chunk in place last.
            if (entry_exists(chunk_name(base, 2)) || entry_exists(set_checksum_path(base)))
                e.message += "; the rest of its set is there: a split may still be putting the set "
                             "in place, or was stopped while it did";
            // Rethrows the same object, caught by reference, so the words added above reach the
            // user with the original reason.
            throw;
        }
    }
    // A gap would silently give a short file: .001 .002 .004 is a set with .003 missing.
    const uint64_t next = chunks.size() + 1;
    // With .001 and .002 found, the search starts after 2; a .004 on disk makes later.front() 4
    // while `next` names the missing .003.
    if (const std::vector<uint64_t> later = chunks_after(base, chunks.size()); !later.empty())
        throw ToolError{kExitInput, "missing chunk " + shown_name(chunk_name(base, next)) + " (" +
                                        shown_name(chunk_name(base, later.front())) +
                                        " exists); nothing written"};
    refuse_one_file_twice(chunks);
    return chunks;
}

bool is_member_of_set(const std::string &path, const std::string &base)
{
    const std::string name = file_name_part(path), baseName = file_name_part(base);
    if (!is_chunk_name(name, baseName) && !same_name(name, file_name_part(set_checksum_path(base))) &&
        !par2::is_recovery_file_name(name, baseName))
        return false;
    const EntryInfo folder = folder_of(path), baseFolder = folder_of(base);
    return folder.found && baseFolder.found && folder.id == baseFolder.id;
}

ChunkSums match_chunk_entries(const std::vector<ChecksumEntry> &entries,
                              const std::vector<Chunk> &chunks, const std::string &base,
                              const std::string &sumPath)
{
    const std::string baseName = file_name_part(base);
    std::map<std::string, size_t> index; // chunk file name -> position
    for (size_t i = 0; i < chunks.size(); ++i)
        index.emplace(file_name_part(chunks[i].path), i);

    const std::string sumShown = shown_name(sumPath);
    // The list alone is refused first as --check refuses it.
    const std::optional<ListedSet> set = listed_set(entries, sumPath);
    ChunkSums result;
    result.chunks.resize(chunks.size());
    std::vector<bool> listed(chunks.size(), false);
    std::vector<std::string> missing;
    for (const ChecksumEntry &e : entries) {
        const std::string name = normal_name(e.name);
        const auto it = index.find(name);
        if (it != index.end()) {
            listed[it->second] = true;
            result.chunks[it->second] = e.sums;
        } else if (is_chunk_name(name, baseName)) {
            missing.push_back(folder_part(base) + name);
        }
    }
    if (!missing.empty())
        throw ToolError{kExitInput, std::string(missing.size() > 1 ? "missing chunks " : "missing chunk ") +
                                        name_list(missing) + " (listed in " + sumShown + ")"};
    std::vector<std::string> extra;
    for (size_t i = 0; i < chunks.size(); ++i)
        if (!listed[i])
            extra.push_back(chunks[i].path);
    if (!extra.empty())
        throw ToolError{kExitVerify, name_list(extra) + ": not listed in " + sumShown +
                                         "; remove or move it to join the listed chunks"};
    // Every chunk found is listed: the list is a set.
    result.whole = entries[set.value().whole].sums;
    return result;
}

// Opens the chunk anew and returns it only if it is still the file that find_chunks() recorded.
// The caller gets the open file, so the checks and the copy concern the same handle.
InputFile reopen_chunk(const Chunk &chunk)
{
    InputFile in(chunk.path);
    // The inode number alone does not tell: a file deleted and re-created at once may get the
    // freed number.
    if (in.id() != chunk.id || in.stamp() != chunk.stamp)
        throw ToolError{kExitInput, shown_name(chunk.path) + ": replaced or changed while the set was read"};
    if (in.size() < chunk.size)
        throw ToolError{kExitInput, shown_name(chunk.path) + ": file shrank while being read"};
    return in;
}

void copy_chunks(const std::vector<Chunk> &chunks, NativeFile out_fd, const std::string &out_name,
                 const std::function<void(uint64_t)> &progress)
{
    uint64_t at = 0;
    for (const Chunk &c : chunks) {
        const InputFile in = reopen_chunk(c);
        // The recorded size is copied, which keeps the offsets in step with the sizes found at the
        // start.
        copy_range(in, 0, c.size, out_fd, out_name, at, progress);
        // reopen_chunk() covers the time before the copy, this check the time during it. It throws
        // after the bytes are written, so the caller must not put the output in place when this
        // function fails.
        in.check_unchanged();
        at += c.size;
    }
}

} // namespace quarnel
