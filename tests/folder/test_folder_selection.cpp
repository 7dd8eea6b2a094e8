// Folder selection in the main window: what opens the folder browser, what it opens
// at, and what OK and Cancel leave in the directory field.

#include "ModalBox.h"
#include "app/Unit1.h"
#include "shell/FolderBrowser.h"
#include "support/BrowserDriver.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <optional>

using plavun::shell::FolderBrowserDialog;
using plavun::test::TempTree;

namespace {

// What the browser showed when it opened.
struct Opening {
    QString Title;
    QString Prompt;
    std::string Current; // the host path of the current item; empty for My Computer
};

// Runs `trigger` with `step` acting on the browser if it opens (it is cancelled after
// the step if still open); empty when no browser opened.
std::optional<Opening> Open(const std::function<void()>& trigger,
                            const std::function<void(FolderBrowserDialog*)>& step = {}) {
    std::optional<Opening> opening;
    plavun::test::DriveBrowser(
        [&](FolderBrowserDialog* dialog) {
            opening =
                Opening{dialog->windowTitle(), dialog->Prompt()->text(), dialog->CurrentPath()};
            if (step) {
                step(dialog);
            }
        },
        trigger);
    QCoreApplication::processEvents(); // the timer fires here when nothing opened
    return opening;
}

void Press(FolderBrowserDialog* dialog, Qt::Key key) {
    QTest::keyClick(dialog->Tree(), key);
}

void Choose(FolderBrowserDialog* dialog) {
    Press(dialog, Qt::Key_Return);
}

} // namespace

class FolderSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysThatOpenTheBrowser_data();
    void keysThatOpenTheBrowser();
    void folderButtonOpensTheBrowser();
    void opensWithTheFormsSettings();
    void opensAtTheFieldsDirectoryOrTheFolderChosenBefore();
    void okOnRootPutsTheRootWithItsDelimiter();
    void cancelLeavesTheField();
    void okOnMyComputerLeavesTheField();
    void legacyNamedFolderReachesTheFieldAsItsBytes();
    void pickedFolderStaysPickedWhileItsTextIsUnchanged_data();
    void pickedFolderStaysPickedWhileItsTextIsUnchanged();

private:
    void Focus(QWidget* control);
    void TypeIntoField(const QString& text);
    std::optional<Opening> PressF2(const std::function<void(FolderBrowserDialog*)>& step = {});

    std::unique_ptr<TForm1> form_;
};

void FolderSelectionTest::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void FolderSelectionTest::cleanup() {
    form_.reset();
}

// Gives `control` the keyboard focus, the form being active again once a browser has
// closed.
void FolderSelectionTest::Focus(QWidget* control) {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
}

void FolderSelectionTest::TypeIntoField(const QString& text) {
    Focus(form_->RzButtonEdit1);
    form_->RzButtonEdit1->selectAll();
    QTest::keyClick(form_->RzButtonEdit1, Qt::Key_Delete);
    QTest::keyClicks(form_->RzButtonEdit1, text);
}

std::optional<Opening>
FolderSelectionTest::PressF2(const std::function<void(FolderBrowserDialog*)>& step) {
    Focus(form_->RzButtonEdit1);
    return Open([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }, step);
}

void FolderSelectionTest::keysThatOpenTheBrowser_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("F2 in the field") << "RzButtonEdit1" << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+F2 in the field")
        << "RzButtonEdit1" << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+F2 in the field")
        << "RzButtonEdit1" << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+F2 in the field")
        << "RzButtonEdit1" << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("F2 in the list") << "RzCheckList1" << Qt::KeyboardModifiers() << false;
    QTest::newRow("F2 on a button") << "RzButton1" << Qt::KeyboardModifiers() << false;
    QTest::newRow("F2 on a check box") << "RzCheckBox1" << Qt::KeyboardModifiers() << false;
}

void FolderSelectionTest::keysThatOpenTheBrowser() {
    QFETCH(QString, focus);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    auto* target = form_->findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    Focus(target);
    const auto opening =
        Open([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, modifiers); });
    QCOMPARE(opening.has_value(), opens);
}

void FolderSelectionTest::folderButtonOpensTheBrowser() {
    TypeIntoField(QStringLiteral("nic"));
    Focus(form_->RzCheckList1);
    bool fieldFocused = false;
    bool allSelected = false;
    const auto opening =
        Open([&] { QTest::mouseClick(form_->RzButtonEdit1->AltButton(), Qt::LeftButton); },
             [&](FolderBrowserDialog*) {
                 fieldFocused = form_->RzButtonEdit1->hasFocus() ||
                                form_->focusWidget() == form_->RzButtonEdit1;
                 allSelected = form_->RzButtonEdit1->selectedText() == QStringLiteral("nic");
             });
    QVERIFY(opening.has_value());
    QVERIFY(fieldFocused);
    QVERIFY(allSelected);
}

void FolderSelectionTest::opensWithTheFormsSettings() {
    const auto opening = PressF2();
    QVERIFY(opening.has_value());
    QCOMPARE(opening->Title, QStringLiteral("Výber adresára"));
    QCOMPARE(opening->Prompt, QStringLiteral("Vyberte si prosím adresár, v ktorom budú\n"
                                             "vyhľadané súbory s diakritikou v názve."));
}

void FolderSelectionTest::opensAtTheFieldsDirectoryOrTheFolderChosenBefore() {
    TempTree tree;
    tree.Dir("Listy/Odoslané");
    const QString listy = QString::fromStdString(tree.Path("Listy"));

    // First opening, the field naming no directory: nothing is preselected.
    TypeIntoField(QStringLiteral("/nie/je/tu"));
    auto opening = PressF2();
    QVERIFY(opening.has_value());
    QVERIFY(opening->Current.empty());

    // The field's directory is preselected; the folder chosen goes into the field.
    TypeIntoField(listy);
    opening = PressF2([](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Right);
        Press(d, Qt::Key_Down);
        Choose(d);
    });
    QVERIFY(opening.has_value());
    QCOMPARE(opening->Current, tree.Path("Listy"));
    QCOMPARE(form_->RzButtonEdit1->text(), listy + QStringLiteral("/Odoslané"));
    QCOMPARE(form_->RzButtonEdit1->HostText(), tree.Path("Listy/Odoslané"));

    // A field naming no directory opens at the folder chosen before.
    TypeIntoField(QStringLiteral("/nie/je/tu"));
    opening = PressF2();
    QCOMPARE(opening->Current, tree.Path("Listy/Odoslané"));
    QCOMPARE(form_->RzButtonEdit1->text(), QStringLiteral("/nie/je/tu"));

    // A directory typed with a trailing delimiter comes back without it.
    TypeIntoField(listy + u'/');
    opening = PressF2([](FolderBrowserDialog* d) { Choose(d); });
    QCOMPARE(opening->Current, tree.Path("Listy"));
    QCOMPARE(form_->RzButtonEdit1->HostText(), tree.Path("Listy"));
}

void FolderSelectionTest::okOnRootPutsTheRootWithItsDelimiter() {
    PressF2([](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Down);
        Choose(d);
    });
    QCOMPARE(form_->RzButtonEdit1->text(), QStringLiteral("/"));
    QCOMPARE(form_->RzButtonEdit1->HostText(), std::string("/"));
}

void FolderSelectionTest::cancelLeavesTheField() {
    TempTree tree;
    tree.Dir("Listy/Odoslané");
    const QString listy = QString::fromStdString(tree.Path("Listy"));
    for (const QString& text : {QString(), QStringLiteral("/nie/je/tu"), listy}) {
        TypeIntoField(text);
        PressF2([](FolderBrowserDialog* d) {
            Press(d, Qt::Key_Down);
            Press(d, Qt::Key_Escape);
        });
        QCOMPARE(form_->RzButtonEdit1->text(), text);
    }
}

void FolderSelectionTest::okOnMyComputerLeavesTheField() {
    TempTree tree;
    tree.Dir("Listy");
    const QString listy = QString::fromStdString(tree.Path("Listy"));
    for (const QString& text : {QStringLiteral("/nie/je/tu"), listy}) {
        TypeIntoField(text);
        PressF2([](FolderBrowserDialog* d) {
            Press(d, Qt::Key_Home);
            Choose(d);
        });
        QCOMPARE(form_->RzButtonEdit1->text(), text);
    }
}

void FolderSelectionTest::legacyNamedFolderReachesTheFieldAsItsBytes() {
    TempTree tree;
    const std::string legacy = tree.Path("\xC8"
                                         "aj"); // "Čaj" in Windows-1250
    tree.Dir("\xC8"
             "aj");
    TypeIntoField(QString::fromStdString(tree.Root()));
    PressF2([](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Right);
        Press(d, Qt::Key_Down);
        Choose(d);
    });
    QCOMPARE(form_->RzButtonEdit1->HostText(), legacy);
    QCOMPARE(form_->RzButtonEdit1->text(),
             QString::fromStdString(tree.Root()) + QStringLiteral("/Čaj"));

    // The field's bytes name the directory, so the next opening starts there.
    const auto opening = PressF2();
    QVERIFY(opening.has_value());
    QCOMPARE(opening->Current, legacy);
}

// A folder whose name is not its display form (a legacy Windows-1250 name, a name with a
// control character) stays the folder the user picked while the field shows the same
// text: the check after an edit that leaves it as it was finds it.
void FolderSelectionTest::pickedFolderStaysPickedWhileItsTextIsUnchanged_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Windows-1250") << QByteArray("\xC8"
                                                "aj"); // "Čaj"
    QTest::newRow("control character") << QByteArray("riadok\nďalší");
}

void FolderSelectionTest::pickedFolderStaysPickedWhileItsTextIsUnchanged() {
    QFETCH(QByteArray, name);
    TempTree tree;
    const std::string folder(name.constData(), std::size_t(name.size()));
    tree.Dir(folder);
    tree.File(folder + "/žltý.txt");
    TypeIntoField(QString::fromStdString(tree.Root()));
    PressF2([](FolderBrowserDialog* d) {
        Press(d, Qt::Key_Right);
        Press(d, Qt::Key_Down);
        Choose(d);
    });
    QCOMPARE(form_->RzButtonEdit1->HostText(), tree.Path(folder));

    Focus(form_->RzButtonEdit1);
    form_->RzButtonEdit1->end(false);
    QTest::keyClick(form_->RzButtonEdit1, Qt::Key_X);
    QTest::keyClick(form_->RzButtonEdit1, Qt::Key_Backspace);
    const auto box = plavun::test::CloseNextBoxWith();
    form_->RzButton1Click();
    QCoreApplication::processEvents();
    QVERIFY2(!box->seen, qPrintable(box->text));
    QCOMPARE(form_->RzCheckList1->Items().Count(), std::size_t(1));
    QCOMPARE(form_->RzCheckList1->Items().Text(0), tree.Path(folder + "/žltý.txt"));
}

QTEST_MAIN(FolderSelectionTest)
#include "test_folder_selection.moc"
