#pragma once
// The help engine the program uses: shows the topics of a help file's HTML book in a
// help window of its own (not modal, and not keeping the program running once the
// main window has closed). A help file without a book gets a box saying so.

#include <QPointer>
#include <QStringList>

#include "winhelp/HelpBook.h"
#include "winhelp/HelpEngine.h"

class QTextBrowser;
class QWidget;

namespace plavun::winhelp {

class TextHelpEngine final : public HelpEngine {
public:
    explicit TextHelpEngine(QStringList searchDirs = DefaultSearchDirs());
    ~TextHelpEngine() override;
    TextHelpEngine(const TextHelpEngine&) = delete;
    TextHelpEngine& operator=(const TextHelpEngine&) = delete;

    // Opens the book at the context's anchor (at its top when the book has no such
    // anchor) and brings the help window up.
    void ShowContext(const QString& helpFile, int context) override;
    // Closes and frees the help window.
    void Quit() override;

    // The help window and its browser while one is open; nullptr otherwise.
    QWidget* Window() const;
    QTextBrowser* Browser() const;

private:
    QStringList searchDirs_;
    QPointer<QWidget> window_;
    QPointer<QTextBrowser> browser_;
};

} // namespace plavun::winhelp
