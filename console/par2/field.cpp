/*
 * Wraps gf-complete for arithmetic on 16-bit words and builds on it what the recovery code needs.
 * One shared Field holds the library's state and a table of the powers of two, from which the
 * factors are read. AlignedBytes supplies the zeroed buffers for region multiplies, and
 * invert_matrix() uses both to work on whole rows at a time.
 */
#include "console/par2/field.h"

// gf-complete is a C library whose header declares no C linkage.
extern "C" {
#include <gf_complete.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace quarnel::par2 {

// Owns the library's state. Copying is forbidden because two owners would both free it.
struct Field::Library {
    gf_t gf;
    Library()
    {
        if (!gf_init_easy(&gf, 16))
            throw std::runtime_error("gf-complete cannot make the 16-bit field");
    }
    ~Library() { gf_free(&gf, 0); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
};

Field::Field() : library_(std::make_shared<Library>()), powers_(65535)
{
    Word p = 1;
    // Each entry is twice the one before in the field: powers_[15] is 0x8000, and powers_[16] is
    // 0x10000 reduced by 0x1100B, that is 0x100B.
    for (Word &w : powers_) {
        w = p;
        p = Word(library_->gf.multiply.w32(&library_->gf, p, 2));
    }
}

const Field &Field::get()
{
    static const Field field;
    return field;
}

Word Field::multiply(Word a, Word b) const
{
    return Word(library_->gf.multiply.w32(&library_->gf, a, b));
}

Word Field::divide(Word a, Word b) const
{
    return Word(library_->gf.divide.w32(&library_->gf, a, b));
}

void Field::multiply_region(const uint8_t *src, uint8_t *dst, Word factor, size_t bytes, bool add) const
{
    // The library counts bytes in an int.
    constexpr size_t step = size_t(INT_MAX) & ~size_t(kRegionAlign - 1);
    while (bytes > 0) {
        const size_t n = std::min(bytes, step);
        library_->gf.multiply_region.w32(&library_->gf, const_cast<uint8_t *>(src), dst, factor, int(n),
                                         add ? 1 : 0);
        src += n;
        dst += n;
        bytes -= n;
    }
}

AlignedBytes::AlignedBytes(size_t size)
    : data_(size ? static_cast<uint8_t *>(::operator new(size, std::align_val_t(kRegionAlign))) : nullptr),
      size_(size)
{
    if (size)
        std::memset(data_, 0, size);
}

AlignedBytes &AlignedBytes::operator=(AlignedBytes &&other) noexcept
{
    if (this != &other) {
        // Frees the old memory before taking over the other's. Without the check above,
        // self-assignment would free the very bytes it is to keep.
        this->~AlignedBytes();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

AlignedBytes::~AlignedBytes()
{
    if (data_)
        ::operator delete(data_, std::align_val_t(kRegionAlign));
}

uint32_t slice_log(uint32_t index)
{
    // Made once: the numbers up to 65535 that 3, 5, 17 and 257 do not divide.
    static const std::vector<uint32_t> logs = [] {
        std::vector<uint32_t> l;
        l.reserve(kMaxInputSlices);
        // The list begins 1, 2, 4, 7, 8, 11, so slice_log(3) is 7.
        for (uint32_t k = 1; k < 65535 && l.size() < kMaxInputSlices; ++k)
            if (k % 3 && k % 5 && k % 17 && k % 257)
                l.push_back(k);
        return l;
    }();
    // An index of 32768 or more throws std::out_of_range.
    return logs.at(index);
}

// Gauss-Jordan elimination: the steps that turn the left half into the identity turn the right
// half into the inverse. `m` is written only at the end, so a singular matrix leaves it unchanged.
bool invert_matrix(std::vector<Word> &m, size_t rows)
{
    const Field &field = Field::get();
    const size_t rowBytes = rows * sizeof(Word);
    // Rows as aligned buffers: [matrix | identity].
    std::vector<AlignedBytes> left, right;
    for (size_t r = 0; r < rows; ++r) {
        left.emplace_back(rowBytes);
        right.emplace_back(rowBytes);
        std::memcpy(left[r].data(), &m[r * rows], rowBytes);
        reinterpret_cast<Word *>(right[r].data())[r] = 1;
    }
    auto at = [&](size_t r, size_t c) { return reinterpret_cast<Word *>(left[r].data())[c]; };
    for (size_t col = 0; col < rows; ++col) {
        size_t pivot = col;
        // A zero cannot be scaled to 1, so a lower row with a nonzero word in this column is
        // swapped in.
        while (pivot < rows && at(pivot, col) == 0)
            ++pivot;
        if (pivot == rows)
            return false;
        std::swap(left[pivot], left[col]);
        std::swap(right[pivot], right[col]);
        const Word scale = field.divide(1, at(col, col));
        field.multiply_region(left[col].data(), left[col].data(), scale, rowBytes, false);
        field.multiply_region(right[col].data(), right[col].data(), scale, rowBytes, false);
        for (size_t r = 0; r < rows; ++r) {
            const Word f = r == col ? 0 : at(r, col);
            if (f == 0)
                continue;
            // Adding is XOR and so its own inverse: f times the pivot row, whose word here is 1,
            // clears this row's word.
            field.multiply_region(left[col].data(), left[r].data(), f, rowBytes, true);
            field.multiply_region(right[col].data(), right[r].data(), f, rowBytes, true);
        }
    }
    for (size_t r = 0; r < rows; ++r)
        std::memcpy(&m[r * rows], right[r].data(), rowBytes);
    return true;
}

} // namespace quarnel::par2
