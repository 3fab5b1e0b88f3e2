// Recovery sets in memory for the tests of console/par2 and console/recovery: made packet by
// packet as the format says, not by the writer, so that they check it.
#pragma once

#include "console/par2/create.h"
#include "console/par2/field.h"
#include "console/par2/packets.h"
#include "console/par2/reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quarnel::par2::testing {

inline std::string random_string(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(rng());
    return s;
}

// A set over named files in memory, made packet by packet as the format says (not by the
// writer), with `recovery` recovery slices from exponent 0; each packet a string, so that a test
// can drop, repeat, damage or reorder them.
struct MemorySet {
    uint64_t sliceSize;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    Md5 setId{};
    std::string main;
    std::vector<std::string> descriptions, checksums, recovery;
    std::string creator;
    std::string all() const
    {
        std::string s = main;
        for (size_t i = 0; i < descriptions.size(); ++i)
            s += descriptions[i] + checksums[i];
        for (const std::string &r : recovery)
            s += r;
        return s + creator;
    }
};

inline MemorySet memory_set(uint64_t sliceSize, const std::vector<std::pair<std::string, std::string>> &files,
                     uint32_t recovery)
{
    MemorySet m{sliceSize, files, {}, {}, {}, {}, {}, {}};
    std::vector<FileDescription> descs;
    std::vector<std::vector<SliceCheck>> slices;
    for (const auto &[name, bytes] : files) {
        FileDescription d;
        d.name = name;
        d.length = bytes.size();
        d.hash = md5_of(bytes);
        d.hash16k = md5_of(std::string_view(bytes).substr(0, 16384));
        d.id = file_id(d.hash16k, d.length, d.name);
        std::vector<SliceCheck> checks;
        for (size_t at = 0; at < bytes.size(); at += sliceSize) {
            std::string slice = bytes.substr(at, sliceSize);
            slice.resize(sliceSize, '\0');
            checks.push_back({md5_of(slice), 0});
        }
        descs.push_back(d);
        slices.push_back(checks);
    }
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return id_before(descs[a].id, descs[b].id); });
    std::vector<Md5> ids;
    std::vector<std::string> inputSlices;
    for (const size_t i : order) {
        ids.push_back(descs[i].id);
        for (size_t at = 0; at < files[i].second.size(); at += sliceSize) {
            std::string slice = files[i].second.substr(at, sliceSize);
            slice.resize(sliceSize, '\0');
            inputSlices.push_back(slice);
        }
    }
    const std::string body = main_body(sliceSize, ids);
    m.setId = md5_of(body);
    m.main = make_packet(m.setId, kMainType, body);
    for (const size_t i : order) {
        m.descriptions.push_back(make_packet(m.setId, kFileDescType, file_description_body(descs[i])));
        m.checksums.push_back(make_packet(m.setId, kSliceChecksumType, slice_checksum_body(descs[i].id, slices[i])));
    }
    // Each recovery slice word by word with the field's scalar multiply: the reference.
    const Field &field = Field::get();
    for (uint32_t e = 0; e < recovery; ++e) {
        std::string r(sliceSize, '\0');
        for (size_t i = 0; i < inputSlices.size(); ++i) {
            const Word c = input_factor(field, slice_log(uint32_t(i)), e);
            for (size_t w = 0; w + 1 < sliceSize; w += 2) {
                const Word v = Word(uint8_t(inputSlices[i][w]) | uint8_t(inputSlices[i][w + 1]) << 8);
                const Word p = Word(field.multiply(c, v) ^ (uint8_t(r[w]) | uint8_t(r[w + 1]) << 8));
                r[w] = char(p & 0xff);
                r[w + 1] = char(p >> 8);
            }
        }
        m.recovery.push_back(make_packet(m.setId, kRecoveryType, recovery_body_start(e) + r));
    }
    m.creator = make_packet(m.setId, kCreatorType, creator_body("tests"));
    return m;
}

inline std::string with_u64_at(std::string packet, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        packet[at + i] = char(v >> (8 * i));
    return packet;
}

// The packet again with its hash made right for its (changed) contents.
inline std::string rehashed(std::string packet)
{
    const Md5 h = md5_of(std::string_view(packet).substr(kSetIdAt));
    std::memcpy(packet.data() + kHashAt, h.data(), 16);
    return packet;
}

} // namespace quarnel::par2::testing
