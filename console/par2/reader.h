// Reading a PAR2 set, which is outside input: any bytes give a set or a clear refusal, in memory
// and time bounded by the files' sizes. A packet whose MD5 does not match is skipped and the next
// magic looked for; packets of another recovery set, repeated ones, recovery packets of the
// wrong length and packets that contradict the main packet are skipped too.
#pragma once

#include "console/par2/packets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {
class InputFile;
}

namespace quarnel::par2 {

// Bytes to read packets from: a file, or memory (tests, the fuzz target).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Exactly len bytes at offset (within size()).
    virtual void read(uint64_t offset, uint8_t *buf, size_t len) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    void read(uint64_t offset, uint8_t *buf, size_t len) const override;

private:
    std::string bytes_;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(const InputFile &file) : file_(file) {}
    uint64_t size() const override;
    void read(uint64_t offset, uint8_t *buf, size_t len) const override;

private:
    const InputFile &file_;
};

// Packets other than recovery slices longer than this are skipped (a main packet of this size
// lists a million files; a slice checksum packet of 32,768 slices takes 640 KiB).
constexpr uint64_t kMaxPacketInMemory = 16 << 20;

// A packet as found: its set, type and body (a recovery packet's body is not read: `at` is
// where its slice starts in the source).
struct FoundPacket {
    Md5 setId;
    std::string type; // 16 bytes
    std::string body; // empty for a recovery packet
    uint32_t exponent = 0;
    uint64_t at = 0;
    uint64_t length = 0; // of the whole packet
};

struct ScanStats {
    size_t packets = 0;  // whole packets found
    size_t damaged = 0;  // stretches skipped to the next magic
    bool gaveUp = false; // more damaged candidates than the file's size allows to hash
};

// Calls found() for every whole packet in order (its MD5 checked); returns false from found() to
// stop. A recovery packet's MD5 is checked by reading it in pieces. Time is bounded: a damaged
// stretch costs at most a few times its own length in hashing, else the scan gives up on the
// file (stats.gaveUp).
ScanStats scan_packets(const ByteSource &source, const std::function<bool(const FoundPacket &)> &found);

struct ListedFile {
    Md5 id;
    bool described = false;   // its file description was found
    FileDescription desc;
    bool checked = false;     // its slice checksums were found
    std::vector<SliceCheck> slices;
    uint32_t firstSlice = 0;  // its first input slice's number in the set
    uint32_t slice_count(uint64_t sliceSize) const;
};

struct RecoveryRef {
    uint32_t exponent;
    size_t volume; // in RecoverySet::volumes
    uint64_t at;   // where the slice starts in that file
};

struct RecoverySet {
    Md5 id{};
    uint64_t sliceSize = 0;
    std::vector<ListedFile> files; // the protected files, in the main packet's order
    std::vector<RecoveryRef> recovery; // one per exponent, by exponent
    std::vector<std::string> volumes;  // the files read, the named one first
    std::string creator;
    size_t skipped = 0; // packets of other sets, repeated or contradicting ones
    size_t damaged = 0; // damaged stretches
    uint32_t input_slices() const;
    bool complete() const; // every file described and with its slice checksums
};

// Builds the set from the packets of its files: the first main packet whose MD5 gives its set ID
// decides the set; a set with slices of size 0, not a multiple of 4, or more than 32,768 input
// slices is refused (an error text), as is one without a main packet.
class SetBuilder {
public:
    // Feeds the packets of the named file first, then those of the other volumes.
    void add(const FoundPacket &p, size_t volume);
    bool has_main() const { return set_.sliceSize != 0; }
    // The set, or an error text.
    std::optional<RecoverySet> finish(std::string &error);

private:
    bool take_main(const FoundPacket &p);
    RecoverySet set_;
    bool mainSeen_ = false;
    std::string mainError_;
    std::vector<std::pair<FoundPacket, size_t>> early_; // before the main one, with their volume (bounded)
    uint64_t earlyBytes_ = 0;
};

// Reads the set of the .par2 file at `path` and of the other files of its set beside it
// (BASE.par2, BASE.vol*.par2 and any BASE.*.par2), every one refused as an input is (folders,
// FIFOs, devices) or skipped with a note when unreadable. Throws a ToolError (kExitChecksumFile)
// when the set cannot be used.
RecoverySet read_recovery_set(const std::string &path, std::vector<std::string> &notes);

// The set from bytes alone (the fuzz target and tests).
std::optional<RecoverySet> read_set_from(const std::vector<const ByteSource *> &sources, std::string &error);
// The same from the files' contents in memory, one string a file.
std::optional<RecoverySet> read_set_from_bytes(const std::vector<std::string> &files, std::string &error);

// Is this name, from a set, one the set's folder may hold: no folder part, not absolute, not "."
// or "..", no NUL, and not a name the system reads otherwise (on Windows a device name or a ":").
bool is_safe_listed_name(std::string_view name);

// The base of a set's file names: "video.avi" of "video.avi.par2" and "video.avi.vol03+04.par2".
std::string set_base_of(const std::string &fileName);

} // namespace quarnel::par2
