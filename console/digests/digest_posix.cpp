// The strong digests from OpenSSL's libcrypto (EVP), which uses the CPU's SHA instructions.
#include "console/digests/digest.h"

#include <openssl/evp.h>

#include <new>
#include <string>

namespace quarnel {

namespace {

class EvpDigester : public Digester {
public:
    explicit EvpDigester(const EVP_MD *md) : ctx_(EVP_MD_CTX_new())
    {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // EVP_MD_CTX_free accepts null.
        if (!ctx_ || EVP_DigestInit_ex(ctx_, md, nullptr) != 1) {
            EVP_MD_CTX_free(ctx_);
            throw std::bad_alloc();
        }
    }
    ~EvpDigester() override { EVP_MD_CTX_free(ctx_); }
    // A copy would free the same context a second time.
    EvpDigester(const EvpDigester &) = delete;
    EvpDigester &operator=(const EvpDigester &) = delete;

    void update(const void *data, size_t len) override { EVP_DigestUpdate(ctx_, data, len); }
    std::string finish() override
    {
        // The buffer fits OpenSSL's largest digest; n receives the length of this one, and only
        // those bytes are returned.
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        EVP_DigestFinal_ex(ctx_, out, &n);
        return std::string(reinterpret_cast<const char *>(out), n);
    }

private:
    EVP_MD_CTX *ctx_;
};

} // namespace

std::unique_ptr<Digester> make_system_digester(std::string_view library)
{
    // The copy supplies the zero byte that a string_view may lack. An unknown name gives null.
    const EVP_MD *md = EVP_get_digestbyname(std::string(library).c_str());
    if (!md)
        return nullptr;
    return std::make_unique<EvpDigester>(md);
}

} // namespace quarnel
