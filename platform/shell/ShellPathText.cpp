// Shortening a folder path for the folder browser's status line.

#include "shell/ShellPathText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace plavun::shell {

// Shortens a path by trying ever shorter forms and returning the first that fits. Lengths are
// counted in grapheme clusters, not in QString's UTF-16 units, so an accent stored separately does
// not use up room.
int VisibleLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QString ShortenPath(const QString& path, int max) {
    if (VisibleLength(path) <= max) {
        return path;
    }
    const bool rooted = path.startsWith(u'/');
    QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    // An empty path or one of slashes alone has no last name to keep.
    if (names.isEmpty()) {
        return rooted ? QStringLiteral("/") : QString();
    }
    const QString root = rooted ? QStringLiteral("/") : QString();
    const QString last = names.takeLast();
    const QString ellipsis = QStringLiteral(".../");

    // Without a trailing '/', the path may already fit.
    QString candidate = root + (names.isEmpty() ? QString() : names.join(u'/') + u'/') + last;
    if (VisibleLength(candidate) <= max) {
        return candidate;
    }
    // With max 7, "/a/bb/cc" (8) becomes "/.../bb/cc" (10), then "/.../cc" (7), which fits; a
    // first drop can lengthen the path.
    while (!names.isEmpty()) {
        names.removeFirst();
        candidate =
            root + ellipsis + (names.isEmpty() ? QString() : names.join(u'/') + u'/') + last;
        if (VisibleLength(candidate) <= max) {
            return candidate;
        }
    }
    candidate = ellipsis + last;
    if (VisibleLength(candidate) <= max) {
        return candidate;
    }
    return last;
}

} // namespace plavun::shell
