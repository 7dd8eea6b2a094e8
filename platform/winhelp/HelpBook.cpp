// Finding the HTML help book of a help file, for the help engine stand-in.

#include "winhelp/HelpBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace plavun::winhelp {

// Turns a help file's name into the path of an HTML book: BookFileName changes the extension, and
// FindHelpBook then checks one place or goes through the folders in order. The application object
// must exist before the default folders are asked for.
QStringList DefaultSearchDirs() {
    return {QCoreApplication::applicationDirPath(), QStringLiteral(PLAVUN_HELP_DIR)};
}

QString BookFileName(const QString& helpFile) {
    const QFileInfo info(helpFile);
    const QString book = info.completeBaseName() + QStringLiteral(".html");
    // Qt gives the path "." for both "a.hlp" and "./a.hlp"; the prefix test keeps the second tied
    // to its folder, so it is not searched for.
    return info.path() == QStringLiteral(".") && !helpFile.startsWith(QStringLiteral("./"))
               ? book
               : QDir(info.path()).filePath(book);
}

QString FindHelpBook(const QString& helpFile, const QStringList& searchDirs) {
    if (helpFile.isEmpty()) {
        return {};
    }
    const QString book = BookFileName(helpFile);
    if (book.contains(QLatin1Char('/'))) {
        return QFileInfo(book).isFile() ? QFileInfo(book).absoluteFilePath() : QString();
    }
    for (const QString& dir : searchDirs) {
        const QFileInfo candidate(QDir(dir).filePath(book));
        // The first folder with a match wins, and a directory of that name does not count.
        if (candidate.isFile()) {
            return candidate.absoluteFilePath();
        }
    }
    return {};
}

QString TopicAnchor(int context) {
    return QStringLiteral("ctx") + QString::number(context);
}

} // namespace plavun::winhelp
