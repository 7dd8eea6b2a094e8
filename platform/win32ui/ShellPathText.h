#pragma once
// The folder browser's status line on Windows: a folder's path shortened to a number of
// characters, as the status line wants it.

#include <string>
#include <string_view>

namespace plavun::win32ui {

// The characters the user reads in UTF-8 text (grapheme clusters: a letter with a
// combining accent counts once).
int VisibleLength(std::string_view utf8);

// A Windows path (UTF-8) shortened to at most `max` characters where it can be. While it
// is longer, the names between the root (C:\, \\server\share\) and the last name are
// dropped one at a time from the left, one "...\" standing for all that were dropped
// (C:\...\Letters\Customers\Outgoing); when none is left the root goes as well
// (...\Outgoing), and after that the ellipsis, so that only the last name remains,
// however long it is. A path that fits is returned as it is.
std::string ShortenPath(std::string_view path, int max = 40);

} // namespace plavun::win32ui
