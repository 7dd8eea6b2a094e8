#pragma once
// The status line's form of a folder path: shortened to a number of characters the way
// the shell's folder browser shortens it.

#include <QString>

namespace plavun::shell {

// The number of characters the user reads in `text` (grapheme clusters, so a letter
// with a combining accent counts once).
int VisibleLength(const QString& text);

// `path` shortened to at most `max` characters where it can be. While it is longer,
// the names between the root and the last name are dropped one at a time from the
// left, one ".../" standing for all that were dropped ("/.../Listy/Odoslané"); when
// none is left the root goes as well (".../Odoslané"), and after that the ellipsis, so
// that only the last name remains, however long it is. A path that fits is returned
// as it is; the root alone is "/". A trailing '/' after a name is not part of it.
QString ShortenPath(const QString& path, int max = 40);

} // namespace plavun::shell
