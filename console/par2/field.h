// GF(2^16) as PAR2 uses it (generator polynomial 0x1100B, gf-complete's default 16-bit field):
// the words of a slice are 16-bit little-endian values, added by XOR and multiplied by the
// library. Nothing of the arithmetic is ours; the power table is filled with the library's
// multiply once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarnel::par2 {

using Word = uint16_t;

class Field {
public:
    // The one field, made on first use (thread-safe).
    static const Field &get();

    Word multiply(Word a, Word b) const;
    // a / b; b is not 0.
    Word divide(Word a, Word b) const;
    // 2 to the power e (e taken modulo 65535, the order of the field's multiplicative group).
    Word power_of_two(uint64_t e) const { return powers_[e % 65535]; }

    // dst = factor × src, or dst ^= factor × src with `add`, word by word over `bytes` (even)
    // bytes. The SIMD paths want src and dst 16-byte aligned (kRegionAlign).
    void multiply_region(const uint8_t *src, uint8_t *dst, Word factor, size_t bytes, bool add) const;

private:
    Field();
    struct Library;
    std::shared_ptr<Library> library_;
    std::vector<Word> powers_;
};

// The alignment that buffers for multiply_region() get.
constexpr size_t kRegionAlign = 64;

// Zeroed bytes aligned for multiply_region().
class AlignedBytes {
public:
    AlignedBytes() = default;
    explicit AlignedBytes(size_t size);
    AlignedBytes(AlignedBytes &&other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    AlignedBytes &operator=(AlignedBytes &&other) noexcept;
    ~AlignedBytes();
    AlignedBytes(const AlignedBytes &) = delete;
    AlignedBytes &operator=(const AlignedBytes &) = delete;

    uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

// The constant of input slice `index` (from 0) is 2^slice_log(index): the index-th whole number
// from 1 on that shares no factor with 65535 = 3 × 5 × 17 × 257. 32,768 of them are below 65,535,
// so a set has at most that many input slices.
constexpr uint32_t kMaxInputSlices = 32768;
uint32_t slice_log(uint32_t index);

// The factor of input slice `index` in the recovery slice of `exponent`: (2^log)^exponent.
inline Word input_factor(const Field &field, uint32_t logOfSlice, uint32_t exponent)
{
    return field.power_of_two(uint64_t(logOfSlice) * exponent);
}

// Inverts the square matrix `m` (rows × rows words, row-major) in place over the field, row
// operations done as region multiplies. False when it is singular.
bool invert_matrix(std::vector<Word> &m, size_t rows);

} // namespace quarnel::par2
