// The strong digests from OpenSSL's libcrypto (EVP), which uses the CPU's SHA instructions.
#include "console/digests/digest.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <map>
#include <mutex>
#include <new>
#include <string>

namespace quarnel {

namespace {

// OpenSSL sets up its default context at its first use and does not survive failing there: a
// thread that finds that set-up done uses locks that could not be allocated (short of memory,
// under ulimit -v). So the digests come from a context of our own, whose making checks every
// allocation, made and used to fetch each algorithm one thread at a time: any failure there is
// running out of memory. Fetched once, an algorithm is not looked up again for each digest.
const EVP_MD *fetched(std::string_view library)
{
    static std::mutex mutex;
    static OSSL_LIB_CTX *context = nullptr;
    static std::map<std::string, EVP_MD *, std::less<>> algorithms; // kept to the end of the run
    std::lock_guard lock(mutex);
    if (const auto it = algorithms.find(library); it != algorithms.end())
        return it->second;
    if (!context && !(context = OSSL_LIB_CTX_new()))
        throw std::bad_alloc();
    const std::string name(library);
    ERR_clear_error();
    EVP_MD *md = EVP_MD_fetch(context, name.c_str(), nullptr);
    // A name this library does not have gives no digest; any other failure is memory.
    if (!md && ERR_GET_REASON(ERR_peek_last_error()) != ERR_R_UNSUPPORTED)
        throw std::bad_alloc();
    algorithms.emplace(name, md);
    return md;
}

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

    void update(const void *data, size_t len) override
    {
        if (EVP_DigestUpdate(ctx_, data, len) != 1)
            throw std::bad_alloc();
    }
    std::string finish() override
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        if (EVP_DigestFinal_ex(ctx_, out, &n) != 1)
            throw std::bad_alloc();
        return std::string(reinterpret_cast<const char *>(out), n);
    }

private:
    EVP_MD_CTX *ctx_;
};

} // namespace

std::unique_ptr<Digester> make_system_digester(std::string_view library)
{
    const EVP_MD *md = fetched(library);
    if (!md)
        return nullptr;
    return std::make_unique<EvpDigester>(md);
}

} // namespace quarnel
