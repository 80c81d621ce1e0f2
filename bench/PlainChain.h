// One step of the journal's chain with libcrypto alone, for the floors: SHA-256 over the previous chain
// value, "|" and the entry's canonical bytes, as 64 lower-case hex digits.
#pragma once

#include "BenchSupport.h"

#include <openssl/evp.h>
#include <string_view>

namespace kw::bench {

class PlainChainStep {
public:
    PlainChainStep() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), context_(EVP_MD_CTX_new()) {
        if (md_ == nullptr || context_ == nullptr) {
            Fail("SHA-256");
        }
    }
    ~PlainChainStep() {
        EVP_MD_CTX_free(context_);
        EVP_MD_free(md_);
    }
    PlainChainStep(const PlainChainStep&) = delete;
    PlainChainStep& operator=(const PlainChainStep&) = delete;

    // `hex` may be the previous value itself: it is read whole before it is written.
    void operator()(std::string_view previous, std::string_view entry, char* hex) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestInit_ex(context_, md_, nullptr);
        EVP_DigestUpdate(context_, previous.data(), previous.size());
        EVP_DigestUpdate(context_, "|", 1);
        EVP_DigestUpdate(context_, entry.data(), entry.size());
        EVP_DigestFinal_ex(context_, digest, &length);
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned int i = 0; i < 32; ++i) {
            hex[2 * i] = kHex[digest[i] >> 4];
            hex[2 * i + 1] = kHex[digest[i] & 0xF];
        }
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* context_;
};

} // namespace kw::bench
