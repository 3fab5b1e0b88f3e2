// The files a recovery set lists, held against it: which slices of each are whole (their MD5 as
// the set gives it), read on every processor. Names that could lead out of the set's folder are
// refused before anything is opened.
#pragma once

#include "console/files/file_io.h"
#include "console/par2/reader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarnel::par2 {

enum class FileHealth { Whole, Damaged, Missing };

struct ScannedFile {
    std::string path; // in the set's folder
    FileHealth health = FileHealth::Missing;
    std::unique_ptr<InputFile> in;  // open while the file is there
    std::vector<bool> goodSlices;   // by the file's slices
    uint32_t badSlices = 0;
    std::string reason; // why it is missing or unreadable, when it is there but cannot be read
};

struct SetScan {
    std::vector<ScannedFile> files; // as the set lists them
    uint32_t missingSlices = 0;     // lost or damaged input slices
    uint32_t recoverySlices = 0;    // usable recovery slices found
    bool repairable() const { return missingSlices <= recoverySlices; }
};

// Throws kExitChecksumFile when the set lists a name that may not be used (folder parts, "..",
// an absolute name, a NUL, a device name on Windows) or lacks a file's description or slice
// checksums; the files themselves are inputs (a folder or FIFO at a listed name counts as missing,
// and is never read). progress(bytes) is called as the files are read.
SetScan scan_set(const RecoverySet &set, const std::string &folder, const std::function<void(uint64_t)> &progress);

// Refuses (kExitChecksumFile, naming setPath) a set that cannot be scanned: names that are not
// safe, files without description or slice checksums.
void check_set_usable(const RecoverySet &set, const std::string &setPath);

} // namespace quarnel::par2
