#pragma once
// The key that authenticates this user's journals: a secret of 32 random bytes in the
// state folder (next to the journals, "journal.key", for this user alone: mode 0600 on
// POSIX systems, a DACL for the user alone on Windows), made by the first run that
// writes a journal. A journal whose records it does not authenticate was not written by
// this user's program on this machine, or was changed since (Journal.h).

#include "core/Result.h"

#include <string>
#include <string_view>

namespace plavun::rename {

struct JournalKey {
    std::string Secret; // 32 bytes
    std::string Id;     // 16 hex digits that name the key in a journal (not the secret)

    static JournalKey FromSecret(std::string secret);
};

// The key file's path in `directory` (the journals' default folder).
std::string JournalKeyPath(const std::string& directory);

// This user's key from `directory`: ENOENT when there is none yet (then, with `create`,
// a new one is made, the folder too), EPERM when the file is not this user's alone,
// EINVAL when it does not hold a key.
Result<JournalKey> LoadJournalKey(const std::string& directory, bool create);

} // namespace plavun::rename
