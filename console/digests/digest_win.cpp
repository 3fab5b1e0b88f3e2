// The strong digests from Windows' own CNG (bcrypt). CNG has no BLAKE2b.
#include "console/digests/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <new>
#include <string>
#include <vector>

namespace quarnel {

namespace {

// Errors are the negative NTSTATUS values; success and informational codes are not.
bool ok(NTSTATUS status) { return status >= 0; }

constexpr NTSTATUS kNoMemory = NTSTATUS(0xC0000017L); // STATUS_NO_MEMORY

// Thrown by the constructor and turned into a null digester by make_system_digester().
struct Unavailable {}; // the system has no such algorithm

// A call of a hash already made fails only for want of memory.
void check(NTSTATUS status)
{
    if (!ok(status))
        throw std::bad_alloc();
}

// Owns a provider handle and a hash handle for one digest; copying is deleted because two owners
// would close the same handles.
class CngDigester : public Digester {
public:
    explicit CngDigester(const wchar_t *algorithm)
    {
        DWORD length = 0, got = 0;
        NTSTATUS status = BCryptOpenAlgorithmProvider(&alg_, algorithm, nullptr, 0);
        // Each step runs only if the one before it succeeded, so status keeps the first failure.
        if (ok(status))
            status = BCryptGetProperty(alg_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length,
                                       &got, 0);
        if (ok(status))
            status = BCryptCreateHash(alg_, &hash_, nullptr, 0, nullptr, 0, 0);
        if (!ok(status)) {
            // The destructor does not run for an object whose constructor throws, so the handles
            // opened so far are closed here.
            release();
            if (status == kNoMemory)
                throw std::bad_alloc();
            throw Unavailable{};
        }
        length_ = length;
    }
    ~CngDigester() override { release(); }
    CngDigester(const CngDigester &) = delete;
    CngDigester &operator=(const CngDigester &) = delete;

    void update(const void *data, size_t len) override
    {
        // CNG declares its input as non-const but only reads it.
        auto p = static_cast<PUCHAR>(const_cast<void *>(data));
        while (len > 0) {
            // ULONG has 32 bits, so the data goes in by pieces of at most 1 GiB: 2.5 GiB is hashed
            // as 1, 1 and 0.5.
            const ULONG n = len > 0x40000000 ? 0x40000000 : ULONG(len);
            check(BCryptHashData(hash_, p, n, 0));
            p += n;
            len -= n;
        }
    }
    std::string finish() override
    {
        // BCryptFinishHash wants a buffer of exactly the digest's length, as asked of the
        // provider: 32 bytes for SHA256.
        std::vector<UCHAR> out(length_);
        check(BCryptFinishHash(hash_, out.data(), ULONG(out.size()), 0));
        return std::string(out.begin(), out.end());
    }

private:
    void release()
    {
        // The hash goes before the provider it was made from. Null handles are skipped, so this
        // also works on a half-built object.
        if (hash_)
            BCryptDestroyHash(hash_);
        if (alg_)
            BCryptCloseAlgorithmProvider(alg_, 0);
        hash_ = nullptr;
        alg_ = nullptr;
    }
    BCRYPT_ALG_HANDLE alg_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    DWORD length_ = 0;
};

} // namespace

std::unique_ptr<Digester> make_system_digester(std::string_view library)
{
    // CNG's algorithm names are the library names (BCRYPT_SHA256_ALGORITHM is L"SHA256").
    const std::wstring algorithm(library.begin(), library.end());
    // Only a missing algorithm becomes null; bad_alloc passes on to the caller.
    try {
        return std::make_unique<CngDigester>(algorithm.c_str());
    } catch (const Unavailable &) {
        return nullptr;
    }
}

} // namespace quarnel
