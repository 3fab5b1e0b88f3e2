// The strong digests from OpenSSL's libcrypto (EVP), which uses the CPU's SHA instructions.
#include "console/digests/digest.h"

#include <openssl/evp.h>

#include <new>

namespace quarnel {

namespace {

const EVP_MD *evp_of(DigestAlgo algo)
{
    switch (algo) {
    case DigestAlgo::Sha256: return EVP_sha256();
    case DigestAlgo::Sha512: return EVP_sha512();
    case DigestAlgo::Sha1: return EVP_sha1();
    case DigestAlgo::Md5: return EVP_md5();
    case DigestAlgo::Blake2b: return EVP_blake2b512();
    case DigestAlgo::Crc32:
    case DigestAlgo::Count: break;
    }
    return nullptr;
}

class EvpDigester : public Digester {
public:
    explicit EvpDigester(const EVP_MD *md) : ctx_(EVP_MD_CTX_new())
    {
        if (!ctx_ || EVP_DigestInit_ex(ctx_, md, nullptr) != 1) {
            EVP_MD_CTX_free(ctx_);
            throw std::bad_alloc();
        }
    }
    ~EvpDigester() override { EVP_MD_CTX_free(ctx_); }
    EvpDigester(const EvpDigester &) = delete;
    EvpDigester &operator=(const EvpDigester &) = delete;

    void update(const void *data, size_t len) override { EVP_DigestUpdate(ctx_, data, len); }
    std::string finish() override
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        EVP_DigestFinal_ex(ctx_, out, &n);
        return std::string(reinterpret_cast<const char *>(out), n);
    }

private:
    EVP_MD_CTX *ctx_;
};

} // namespace

std::unique_ptr<Digester> make_system_digester(DigestAlgo algo)
{
    const EVP_MD *md = evp_of(algo);
    if (!md)
        return nullptr;
    return std::make_unique<EvpDigester>(md);
}

} // namespace quarnel
