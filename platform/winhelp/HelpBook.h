#pragma once
// Where the help engine stand-in finds the help book of a help file, and how a help
// context is anchored in it.
//
// A help file named by its bare name ("plavun.hlp") is looked for as its HTML book
// ("plavun.html") in each folder of the search list in turn; a name with a folder in
// it is taken as it is, with only the extension changed. Inside the book the topic of
// context N starts at the anchor <a name="ctxN">.

#include <QString>
#include <QStringList>

namespace plavun::winhelp {

// The folders a bare help file name is looked for in: the program's own folder, then
// the installed data folder.
QStringList DefaultSearchDirs();

// The HTML book's file name for a help file: its name with the extension ".html".
QString BookFileName(const QString& helpFile);

// The full path of the book, or an empty string when there is none.
QString FindHelpBook(const QString& helpFile, const QStringList& searchDirs);

// The anchor name of a context's topic: "ctx20" for 20.
QString TopicAnchor(int context);

} // namespace plavun::winhelp
