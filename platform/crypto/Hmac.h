#pragma once
// HMAC-SHA-256 (RFC 2104, FIPS 180-4) and random bytes from the system, for the
// records of a journal that only this user's program can have written.
//   POSIX:   Nettle's hmac_sha256 (a well-kept library every Debian system has), random
//            bytes from getrandom(2).
//   Windows: the CNG calls (BCryptCreateHash with the HMAC flag, a reusable hash
//            object), random bytes from BCryptGenRandom.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plavun::crypto {

inline constexpr std::size_t kHmacSize = 32;
using HmacValue = std::array<std::uint8_t, kHmacSize>;

// One key, any number of messages: each Final gives the HMAC of what was added since
// the last and starts the next message under the same key. Not for several threads
// at once.
class HmacSha256 {
public:
    explicit HmacSha256(std::string_view key);
    ~HmacSha256();
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;

    void Add(std::string_view bytes);
    HmacValue Final();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Fills `out` with `size` bytes from the system's random source; false when it fails.
bool RandomBytes(void* out, std::size_t size);

} // namespace plavun::crypto
