#pragma once
// What the journal tests share: a key of their own, a header, and the trust that reads
// journals written with that key.

#include "core/Paths.h"
#include "rename/Journal.h"
#include "rename/JournalKey.h"

#include <string>
#include <vector>

namespace plavun::test {

inline const rename::JournalKey& TestKey() {
    static const rename::JournalKey key = rename::JournalKey::FromSecret(std::string(32, '\x5a'));
    return key;
}

inline rename::JournalTrust Trusted() {
    rename::JournalTrust trust;
    trust.Key = &TestKey();
    return trust;
}

inline rename::JournalHeader HeaderOf(std::string oldBase, std::string newBase, std::string order,
                                      std::string started) {
    rename::JournalHeader header;
    header.OldBase = std::move(oldBase);
    header.NewBase = std::move(newBase);
    header.Order = std::move(order);
    header.Started = std::move(started);
    return header;
}

// `text` with each base "/d" (and each path below it) spelled as an absolute path of
// the platform: "C:/d" on Windows, whose absolute paths begin with their drive.
inline std::string Native(std::string text) {
    if constexpr (paths::kWindows) {
        for (std::size_t at = text.find("\"/"); at != std::string::npos;
             at = text.find("\"/", at + 4)) {
            text.insert(at + 1, "C:");
        }
    }
    return text;
}

// The lines of a text, each without its newline.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

} // namespace plavun::test
