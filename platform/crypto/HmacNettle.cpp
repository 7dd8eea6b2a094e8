// HMAC-SHA-256 through Nettle; random bytes from getrandom(2).

#include "crypto/Hmac.h"

#include <cerrno>
#include <nettle/hmac.h>
#include <sys/random.h>

namespace plavun::crypto {

// Holds the keyed state along with the message in progress, so a message can be added in pieces.
struct HmacSha256::State {
    hmac_sha256_ctx Context;
};

HmacSha256::HmacSha256(std::string_view key) : state_(std::make_unique<State>()) {
    hmac_sha256_set_key(&state_->Context, key.size(),
                        reinterpret_cast<const std::uint8_t*>(key.data()));
}

// Defined here because unique_ptr needs the complete State to delete it.
HmacSha256::~HmacSha256() = default;

void HmacSha256::Add(std::string_view bytes) {
    hmac_sha256_update(&state_->Context, bytes.size(),
                       reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

HmacValue HmacSha256::Final() {
    HmacValue value{};
    // Nettle starts the next message under the same key by itself.
    hmac_sha256_digest(&state_->Context, value.size(), value.data());
    return value;
}

bool RandomBytes(void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    // getrandom may give fewer bytes than asked: if 300 are wanted and 256 come, the next round
    // asks for 44. A size of 0 succeeds without a call.
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // `out` may already be partly filled at this point.
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace plavun::crypto
