// HMAC-SHA-256 and random bytes through the CNG calls (bcrypt.dll).

#include "crypto/Hmac.h"

#include "win32/Win32.h"

#include <bcrypt.h>
#include <new>
#include <vector>

namespace plavun::crypto {

namespace {

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

} // namespace

struct HmacSha256::State {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
};

HmacSha256::HmacSha256(std::string_view key) : state_(std::make_unique<State>()) {
    std::vector<UCHAR> secret(key.begin(), key.end());
    if (!Succeeded(BCryptOpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                               BCRYPT_ALG_HANDLE_HMAC_FLAG)) ||
        !Succeeded(BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, secret.data(),
                                    static_cast<ULONG>(secret.size()),
                                    BCRYPT_HASH_REUSABLE_FLAG))) {
        // A system without SHA-256 is broken, not a user's mistake.
        throw std::bad_alloc();
    }
}

HmacSha256::~HmacSha256() {
    if (state_->Hash != nullptr) {
        BCryptDestroyHash(state_->Hash);
    }
    if (state_->Algorithm != nullptr) {
        BCryptCloseAlgorithmProvider(state_->Algorithm, 0);
    }
}

void HmacSha256::Add(std::string_view bytes) {
    // At most 4 GiB a call.
    while (!bytes.empty()) {
        const std::size_t piece = bytes.size() < (1u << 30) ? bytes.size() : (1u << 30);
        BCryptHashData(state_->Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       static_cast<ULONG>(piece), 0);
        bytes.remove_prefix(piece);
    }
}

HmacValue HmacSha256::Final() {
    HmacValue value{};
    // A reusable hash object starts the next message under the same key.
    BCryptFinishHash(state_->Hash, value.data(), static_cast<ULONG>(value.size()), 0);
    return value;
}

bool RandomBytes(void* out, std::size_t size) {
    return Succeeded(BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(size),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

} // namespace plavun::crypto
