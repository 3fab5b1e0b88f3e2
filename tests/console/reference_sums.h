// The checksums as defined, computed the plain way, for the tests to hold the tools against:
// Adler-32 by zlib, Fletcher-32 over little-endian words with an odd last byte zero-padded and
// both sums taken mod 65535.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include <zlib.h>

inline uint32_t reference_fletcher32(const uint8_t *p, size_t n)
{
    uint32_t s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; i += 2) {
        const uint32_t word = p[i] | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        s1 = (s1 + word) % 65535;
        s2 = (s2 + s1) % 65535;
    }
    return (s2 << 16) | s1;
}

inline uint32_t reference_adler32(const uint8_t *p, size_t n)
{
    uLong a = adler32(0L, Z_NULL, 0);
    while (n > 0) { // zlib takes uInt lengths
        const uInt step = n > (1u << 30) ? (1u << 30) : uInt(n);
        a = adler32(a, p, step);
        p += step;
        n -= step;
    }
    return uint32_t(a);
}

inline const uint8_t *bytes_of(const QByteArray &b) { return reinterpret_cast<const uint8_t *>(b.constData()); }
inline uint32_t reference_fletcher32(const QByteArray &b) { return reference_fletcher32(bytes_of(b), size_t(b.size())); }
inline uint32_t reference_adler32(const QByteArray &b) { return reference_adler32(bytes_of(b), size_t(b.size())); }
