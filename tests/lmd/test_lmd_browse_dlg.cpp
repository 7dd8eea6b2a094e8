// The folder-browse component: its settings reach the browser, and what OK, Cancel
// and OK on My Computer leave in SelectedFolder.

#include "lmd/LMDBrowseDlg.h"
#include "shell/FolderBrowser.h"
#include "support/BrowserDriver.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

using plavun::shell::FolderBrowserDialog;
using plavun::test::TempTree;

namespace {

// Runs Execute over `owner` with `step` acting on the browser once it is shown; the
// browser is cancelled afterwards if the step left it open.
bool Execute(TLMDBrowseDlg& dlg, QWidget* owner,
             const std::function<void(FolderBrowserDialog*)>& step) {
    // The call is passed as a lambda because the step has to be in place before Execute opens the
    // browser.
    return plavun::test::DriveBrowser(step, [&] { return dlg.Execute(owner); });
}

// Sends the key straight to the tree rather than to the dialog, so it acts as if the tree had the
// focus.
void Press(FolderBrowserDialog* dialog, Qt::Key key) {
    QTest::keyClick(dialog->Tree(), key);
}

} // namespace

// Qt Test runs each private slot as a test, with init() before each one. QVERIFY and QCOMPARE
// return only from the function or lambda they stand in, so most steps copy what they see into
// locals that are checked after Execute has returned.
class LMDBrowseDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void settingsReachTheBrowser();
    void okGivesTheChosenFolder();
    void cancelLeavesSelectedFolder();
    void okOnMyComputerLeavesSelectedFolder();
    void statusLineFollowsOptions();

private:
    // Parent for the browser; init() replaces it, which destroys the window of the previous test.
    std::unique_ptr<QWidget> owner_;
};

void LMDBrowseDlgTest::init() {
    owner_ = std::make_unique<QWidget>();
    owner_->resize(377, 385);
    owner_->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));
}

// Covers the title, prompt, preselected folder, status text, modality and parent in one run. The
// values are read while the browser is open.
void LMDBrowseDlgTest::settingsReachTheBrowser() {
    TempTree tree;
    tree.Dir("Listy");
    TLMDBrowseDlg dlg;
    dlg.CaptionTitle = QStringLiteral("Výber adresára");
    // The line break is "\r\n" here but is expected as "\n" in the prompt label below.
    dlg.Caption = QStringLiteral("Vyberte si prosím adresár, v ktorom budú\r\n"
                                 "vyhľadané súbory s diakritikou v názve.");
    dlg.SelectedFolder = tree.Path("Listy");
    QString title, prompt, status;
    std::string current;
    bool modal = false, owned = false, okEnabled = false;
    Execute(dlg, owner_.get(), [&](FolderBrowserDialog* d) {
        title = d->windowTitle();
        prompt = d->Prompt()->text();
        // With plain text, characters such as '<' in a caption are shown as they are and not taken
        // as markup.
        QCOMPARE(d->Prompt()->textFormat(), Qt::PlainText);
        status = d->StatusLine()->text();
        current = d->CurrentPath();
        modal = d->isModal();
        owned = d->parentWidget() == owner_.get();
        // Home goes to My Computer, so the path and status have to be read before it. OK is then
        // expected to be enabled even there, with the default options.
        Press(d, Qt::Key_Home);
        okEnabled = d->OkButton()->isEnabled();
    });
    QCOMPARE(title, QStringLiteral("Výber adresára"));
    QCOMPARE(prompt, QStringLiteral("Vyberte si prosím adresár, v ktorom budú\n"
                                    "vyhľadané súbory s diakritikou v názve."));
    QCOMPARE(current, tree.Path("Listy"));
    QVERIFY(status.endsWith(QStringLiteral("/Listy")));
    QVERIFY(modal);
    QVERIFY(owned);
    QVERIFY(okEnabled);
}

void LMDBrowseDlgTest::okGivesTheChosenFolder() {
    TempTree tree;
    tree.Dir("Listy/Odoslané");
    TLMDBrowseDlg dlg;
    // The trailing slash must not keep Listy from being preselected: the key presses below start
    // from it.
    dlg.SelectedFolder = tree.Path("Listy/");
    const bool folder = Execute(dlg, owner_.get(), [](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Right); // open Listy
        Press(d, Qt::Key_Down);  // Odoslané
        Press(d, Qt::Key_Return);
    });
    QVERIFY(folder);
    // The result carries no trailing slash, although the folder set beforehand had one.
    QCOMPARE(dlg.SelectedFolder, tree.Path("Listy/Odoslané"));

    // Nothing preselected: down from My Computer is the root.
    TLMDBrowseDlg first;
    const bool root = Execute(first, owner_.get(), [](FolderBrowserDialog* d) {
        // An empty current path means My Computer is selected; one step down from it is "/".
        QVERIFY(d->CurrentPath().empty());
        Press(d, Qt::Key_Down);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY(root);
    QCOMPARE(first.SelectedFolder, std::string("/"));
}

// The selection is moved before Cancel, so a dialog that stored it anyway would be noticed: with
// nothing preselected, Down reaches "/", yet SelectedFolder must stay empty.
void LMDBrowseDlgTest::cancelLeavesSelectedFolder() {
    TempTree tree;
    tree.Dir("Listy/Odoslané");
    for (const std::string& before : {std::string(), tree.Path("Listy")}) {
        TLMDBrowseDlg dlg;
        dlg.SelectedFolder = before;
        const bool ok = Execute(dlg, owner_.get(), [](FolderBrowserDialog* d) {
            Press(d, Qt::Key_Down);
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
        });
        QVERIFY(!ok);
        QCOMPARE(dlg.SelectedFolder, before);
    }
}

// My Computer has no path, so accepting it makes Execute return false, just as Cancel does, and
// the earlier folder is kept.
void LMDBrowseDlgTest::okOnMyComputerLeavesSelectedFolder() {
    TempTree tree;
    tree.Dir("Listy");
    TLMDBrowseDlg dlg;
    dlg.SelectedFolder = tree.Path("Listy");
    // Starts as non-empty text, so the isEmpty() check passes only if the step really read an
    // empty status line.
    QString status = QStringLiteral("unset");
    const bool ok = Execute(dlg, owner_.get(), [&](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Home);
        status = d->StatusLine()->text();
        Press(d, Qt::Key_Return);
    });
    QVERIFY(!ok);
    QVERIFY(status.isEmpty());
    QCOMPARE(dlg.SelectedFolder, tree.Path("Listy"));
}

// The line is visible only with doStatusText, and has text only when doShowPath is set too: the
// second case expects a visible but empty line.
void LMDBrowseDlgTest::statusLineFollowsOptions() {
    TempTree tree;
    tree.Dir("Listy");
    struct Case {
        unsigned options;
        bool shown;
        bool hasText;
    };
    for (const Case c :
         {Case{doStatusText | doShowPath | doEnableOK, true, true},
          Case{doStatusText | doEnableOK, true, false}, Case{doEnableOK, false, false}}) {
        TLMDBrowseDlg dlg;
        dlg.Options = c.options;
        dlg.SelectedFolder = tree.Path("Listy");
        // Both start as the opposite of what is expected, so a step that never ran fails the
        // comparisons.
        bool shown = !c.shown, hasText = !c.hasText;
        Execute(dlg, owner_.get(), [&](FolderBrowserDialog* d) {
            // isVisible() is true only while the parents are shown too, so it must be read while
            // the browser is open. The step closes nothing; the browser is cancelled afterwards.
            shown = d->StatusLine()->isVisible();
            hasText = !d->StatusLine()->text().isEmpty();
        });
        QCOMPARE(shown, c.shown);
        QCOMPARE(hasText, c.hasText);
    }
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LMDBrowseDlgTest)
#include "test_lmd_browse_dlg.moc"
