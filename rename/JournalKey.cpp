/*
 * Keeps the journal key as a line of hex text in a file and turns it back into a secret with a
 * derived id. Loading reads and decodes the file; when there is none and the caller allows it,
 * fresh random bytes are written there first. Both ways end in FromSecret, so a key gets the same
 * id whether just made or read back.
 */
#include "rename/JournalKey.h"

#include "core/Paths.h"
#include "core/SystemError.h"
#include "crypto/Hmac.h"
#include "fs/NewFile.h"
#include "fs/PrivateFile.h"

#include <cerrno>

namespace plavun::rename {

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr char kHex[] = "0123456789abcdef";

std::string Hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

// Takes lower-case digits only, as Hex writes them. The even-length check keeps text[i + 1] in
// range; after a bad digit `bytes` holds what was decoded so far.
bool FromHex(std::string_view text, std::string& bytes) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    if (text.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "a7" gives 10 * 16 + 7 = 167.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

} // namespace

JournalKey JournalKey::FromSecret(std::string secret) {
    JournalKey key;
    crypto::HmacSha256 mac(secret);
    // The id is the first 8 bytes of an HMAC over this fixed text, so another text would give
    // every existing secret another id.
    mac.Add("plavun journal key id");
    const crypto::HmacValue id = mac.Final();
    key.Id = Hex(std::string_view(reinterpret_cast<const char*>(id.data()), 8));
    key.Secret = std::move(secret);
    return key;
}

std::string JournalKeyPath(const std::string& directory) {
    const bool separated = !directory.empty() && paths::IsSeparator(directory.back());
    return directory + (separated ? "" : std::string(1, paths::kSeparator)) + "journal.key";
}

Result<JournalKey> LoadJournalKey(const std::string& directory, bool create) {
    if (directory.empty()) {
        return ErrnoFailure(ENOENT);
    }
    const std::string path = JournalKeyPath(directory);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // 65 bytes: 64 hex digits and the newline, which may be missing.
        Result<std::string> text = fs::ReadPrivateFile(path, 2 * kSecretBytes + 1);
        if (text.Ok()) {
            std::string secret;
            std::string_view hex = text.Value();
            if (!hex.empty() && hex.back() == '\n') {
                hex.remove_suffix(1);
            }
            if (hex.size() != 2 * kSecretBytes || !FromHex(hex, secret)) {
                return ErrnoFailure(EINVAL);
            }
            return JournalKey::FromSecret(std::move(secret));
        }
        if (text.Error().Code != ENOENT || !create) {
            return text.Error();
        }
        if (const int error = fs::MakeDirectories(directory); error != 0) {
            return ErrnoFailure(error);
        }
        std::string secret(kSecretBytes, '\0');
        if (!crypto::RandomBytes(secret.data(), secret.size())) {
            return ErrnoFailure(EIO);
        }
        // Only a secret that reached the file is returned; on EEXIST this one is dropped and the
        // second pass reads the file.
        const Result<void> made = fs::CreatePrivateFile(path, Hex(secret) + "\n");
        if (made.Ok()) {
            return JournalKey::FromSecret(std::move(secret));
        }
        if (made.Error().Code != EEXIST) {
            return made.Error();
        }
        // Another run made it meanwhile: read that one.
    }
    // Reached when both passes found no file to read, yet one in the way when creating it.
    return ErrnoFailure(EEXIST);
}

} // namespace plavun::rename
