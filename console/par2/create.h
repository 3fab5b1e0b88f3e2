// Making a recovery set over files that are stretches of open inputs (a split's chunks are
// stretches of its input): the slice checksums and the files' MD5s in one read of each file, on
// every processor, then the recovery slices in passes within kPassMemory, written into the set's
// files as they come.
#pragma once

#include "console/files/native_files.h"
#include "console/par2/packets.h"
#include "console/par2/slice_plan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarnel {
class InputFile;
}

namespace quarnel::par2 {

// A file of the set: its name there, and where its bytes are.
struct ProtectedFile {
    std::string name;
    const InputFile *source = nullptr;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// An open file of the set to write (BASE.par2, then the volumes, as set_file_names() gives them).
struct SetFileOutput {
    SetFileName name;
    NativeFile fd = kNoFile;
    std::string shown; // its path, for messages
};

// The name the files' creator packet gives.
std::string creator_name();

// Computes the set over `files` with slices of sliceSize and writes every file of it.
// progress(bytes) counts the bytes read for it.
void write_recovery_set(const std::vector<ProtectedFile> &files, uint64_t sliceSize,
                        const std::vector<SetFileOutput> &outputs, const std::function<void(uint64_t)> &progress,
                        uint64_t passMemory = 0);

// Writes all of len bytes at offset, or throws an output error naming `shown`.
void write_at(NativeFile fd, const std::string &shown, uint64_t offset, const void *data, size_t len);

} // namespace quarnel::par2
