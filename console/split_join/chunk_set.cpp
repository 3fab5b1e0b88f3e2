#include "console/split_join/chunk_set.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/files/file_io.h"
#include "console/files/paths.h"

#include <cstdio>
#include <map>

namespace quarnel {

namespace {

// How far past the last chunk found a later one still means a gap rather than another set.
constexpr uint64_t kGapLookahead = 10;

// "<base name>.<three or more digits>": a chunk of this set, whether it exists or not.
bool is_chunk_name(const std::string &name, const std::string &baseName)
{
    if (name.size() < baseName.size() + 4 || name.compare(0, baseName.size(), baseName) != 0 ||
        name[baseName.size()] != '.')
        return false;
    return name.find_first_not_of("0123456789", baseName.size() + 1) == std::string::npos;
}

} // namespace

std::string chunk_name(const std::string &base, uint64_t index)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%03llu", static_cast<unsigned long long>(index));
    return base + digits;
}

bool ends_with_001(const std::string &path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0 &&
           !is_separator(path[path.size() - 5]);
}

std::string strip_001(const std::string &path)
{
    return ends_with_001(path) ? path.substr(0, path.size() - 4) : path;
}

std::vector<Chunk> find_chunks(const std::string &base)
{
    std::vector<Chunk> chunks;
    for (uint64_t i = 1;; ++i) {
        const std::string path = chunk_name(base, i);
        if (!entry_exists(path))
            break;
        const InputFile in(path);
        chunks.push_back({path, in.size(), in.mode(), in.id()});
    }
    if (chunks.empty()) // the first chunk is given explicitly; say why it cannot be used
        InputFile first(chunk_name(base, 1));
    // A gap would silently give a short file: .001 .002 .004 is a set with .003 missing.
    const uint64_t next = chunks.size() + 1;
    for (uint64_t later = next + 1; later <= next + kGapLookahead; ++later)
        if (entry_exists(chunk_name(base, later)))
            throw ToolError{kExitInput, "missing chunk " + chunk_name(base, next) + " (" +
                                            chunk_name(base, later) + " exists); nothing written"};
    return chunks;
}

ChunkSums match_chunk_entries(const std::vector<ChecksumEntry> &entries,
                              const std::vector<Chunk> &chunks, const std::string &base,
                              const std::string &sumPath)
{
    const std::string baseName = file_name_part(base);
    std::map<std::string, size_t> index; // chunk file name -> position
    for (size_t i = 0; i < chunks.size(); ++i)
        index.emplace(file_name_part(chunks[i].path), i);

    ChunkSums result;
    result.chunks.resize(chunks.size());
    std::vector<bool> listed(chunks.size(), false);
    std::vector<std::string> missing, wholeNames;
    for (const ChecksumEntry &e : entries) {
        const std::string name = normal_name(e.name);
        const auto it = index.find(name);
        if (it != index.end()) {
            if (listed[it->second])
                throw ToolError{kExitVerify, sumPath + ": " + printable(name) + " is listed twice"};
            listed[it->second] = true;
            result.chunks[it->second] = e.sums;
        } else if (is_chunk_name(name, baseName)) {
            missing.push_back(folder_part(base) + name);
        } else {
            wholeNames.push_back(e.name);
            result.whole = e.sums;
        }
    }
    if (!missing.empty())
        throw ToolError{kExitInput, "missing chunk" + std::string(missing.size() > 1 ? "s " : " ") +
                                        name_list(missing) + " (listed in " + sumPath + ")"};
    std::vector<std::string> extra;
    for (size_t i = 0; i < chunks.size(); ++i)
        if (!listed[i])
            extra.push_back(chunks[i].path);
    if (!extra.empty())
        throw ToolError{kExitVerify, name_list(extra) + ": not listed in " + sumPath +
                                         "; remove or move it to join the listed chunks"};
    if (wholeNames.empty())
        throw ToolError{kExitVerify, sumPath + ": lists the chunks but not the whole file"};
    if (wholeNames.size() > 1)
        throw ToolError{kExitVerify, sumPath + ": lists " + name_list(wholeNames) +
                                         ", which are not chunks of " + base +
                                         "; only one whole file belongs to a set"};
    uint64_t total = 0;
    for (const Sums &s : result.chunks)
        total += s.size;
    if (total != result.whole.size)
        throw ToolError{kExitVerify, sumPath + ": the chunk sizes do not add up to the file size"};
    return result;
}

void copy_chunks(const std::vector<Chunk> &chunks, NativeFile out_fd, const std::string &out_name,
                 const std::function<void(uint64_t)> &progress)
{
    uint64_t at = 0;
    for (const Chunk &c : chunks) {
        InputFile in(c.path);
        if (in.size() < c.size)
            throw ToolError{kExitInput, c.path + ": file shrank while being read"};
        copy_range(in, 0, c.size, out_fd, out_name, at, progress);
        in.check_unchanged();
        at += c.size;
    }
}

} // namespace quarnel
