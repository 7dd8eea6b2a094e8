#pragma once
// Runs a piece of a test in a child process without the right to bypass file
// permissions: as root the child becomes the unprivileged user "nobody" (65534), so
// an unreadable directory or a read-only one really is one. POSIX systems only
// (UnprivilegedPosix.cpp): on Windows, whose rights are access control lists, there is
// no such child and the tests that need one skip before they ask for it.

#include <functional>
#include <optional>

namespace plavun::test {

// The exit code of body() (0..255) run in such a child; empty when the child could
// not drop its rights or died (always empty on Windows).
std::optional<int> RunUnprivileged(const std::function<int()>& body);

} // namespace plavun::test
