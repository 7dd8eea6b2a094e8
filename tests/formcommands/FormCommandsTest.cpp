// The check and rename commands driven through the real window: the field typed, the
// buttons pressed by their Alt keys, every error box answered.

#include "app/Unit1.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using plavun::checklist::CheckListData;

using plavun::test::TempTree;

namespace {

// Answers every message box that comes up while it lives, recording what each said.
class BoxAnswerer {
public:
    // The timer fires inside a box's own event loop, so a box is answered while the command that
    // opened it is still waiting. The connection ends with timer_, which as the last member is
    // destroyed before the lists the lambda writes to.
    BoxAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            QString text = box->text();
            text.remove(QChar(0x200B)); // break opportunities the box adds to long paths
            texts.append(text);
            titles.append(box->windowTitle());
            // Return presses the default button and closes the box, so its text and title are read
            // first.
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer_.start(5);
    }
    QStringList texts;
    QStringList titles;

private:
    QTimer timer_;
};

QString Shown(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class FormCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;

    void TypeDirectory(const std::string& directory) {
        form_->RzButtonEdit1->setFocus();
        // Selecting all and deleting clears what an earlier call typed; otherwise the new text
        // would be added to it.
        form_->RzButtonEdit1->selectAll();
        QTest::keyClick(form_->RzButtonEdit1, Qt::Key_Delete);
        // Typed character by character, as key events carrying their text, so that
        // letters beyond ASCII are typed too.
        for (const QChar c : Shown(directory)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form_->RzButtonEdit1, &press);
            QApplication::sendEvent(form_->RzButtonEdit1, &release);
        }
    }
    // Presses a control by its access key, sent where the user's keys go (the focused
    // control), and waits for the click it brings, which runs the control's command.
    bool Press(QAbstractButton* control, Qt::Key accessKey) {
        // Made before the key is sent, so a click that comes during keyClick is counted too.
        QSignalSpy clicks(control, &QAbstractButton::clicked);
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : form_.get(), accessKey, Qt::AltModifier);
        // The wait sees only clicks that arrive after it starts. If the click came during
        // keyClick, it runs out its 2000 ms and the count of 1 still gives true.
        return clicks.wait(2000) || clicks.size() == 1;
    }
    QStringList Items() const {
        QStringList items;
        const CheckListData& list = form_->RzCheckList1->Items();
        for (std::size_t i = 0; i < list.Count(); ++i) {
            items.append(Shown(std::string(list.Text(i))));
        }
        // Sorted so that the tests don't depend on the list's order; longer expected lists go
        // through Sorted to match.
        items.sort();
        return items;
    }
    int CheckedCount() const {
        const CheckListData& list = form_->RzCheckList1->Items();
        int checked = 0;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            checked += list.Checked(i) ? 1 : 0;
        }
        return checked;
    }

private slots:
    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        form_->activateWindow();
        // QApplication::focusWidget, which Press sends its key to, is null until a window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void checkListsAndRenameRenamesExactlyTheCheckedEntries() {
        TempTree t;
        t.Dir("Účty");
        t.File("Účty/Žltý kôň.txt", "kon");
        t.File("Čaj.txt", "caj");
        t.File("plain.txt", "plain");
        TypeDirectory(t.Root());
        QVERIFY(Press(form_->RzCheckBox1, Qt::Key_P)); // search the subdirectories too
        QVERIFY(form_->RzCheckBox1->isChecked());

        // The busy cursor shows while the scan runs.
        QList<Qt::CursorShape> cursors;
        // A copy, since the next statement replaces the member. The replacement passes each find
        // on to it, otherwise nothing would be listed. It also refers to locals of this test, so
        // no scan may run on this form after the test returns.
        const TFindEvent listFile = form_->ZarnDirScanner1.OnFileFind;
        form_->ZarnDirScanner1.OnFileFind = [&](TZarnDirScanner* sender, const TFileDirInfo& info) {
            const QCursor* cursor = QApplication::overrideCursor();
            cursors.append(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
            listFile(sender, info);
        };

        BoxAnswerer boxes;
        QVERIFY(Press(form_->RzButton1, Qt::Key_S));
        // An empty list would equal the zero-length list compared with next, so at least one find
        // must have been seen.
        QVERIFY(!cursors.isEmpty());
        QCOMPARE(cursors, QList<Qt::CursorShape>(cursors.size(), Qt::WaitCursor));
        QCOMPARE(Items(), Sorted({Shown(t.Path("Čaj.txt")), Shown(t.Path("Účty")),
                                  Shown(t.Path("Účty/Žltý kôň.txt"))}));
        QCOMPARE(CheckedCount(), 3);
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Leave the file in the directory alone: uncheck it with Space on its row.
        CheckListData& list = form_->RzCheckList1->Items();
        int row = 0;
        // The loop has no end test of its own; the comparison of Items above has already made sure
        // that this path is in the list.
        while (std::string(list.Text(row)) != t.Path("Účty/Žltý kôň.txt")) {
            ++row;
        }
        form_->RzCheckList1->setFocus();
        form_->RzCheckList1->setCurrentIndex(form_->RzCheckList1->model()->index(row, 0));
        QTest::keyClick(form_->RzCheckList1, Qt::Key_Space);
        QCOMPARE(CheckedCount(), 2);

        QVERIFY(Press(form_->RzButton2, Qt::Key_R));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("|")));
        QCOMPARE(TempTree::Read(t.Path("Caj.txt")), std::string("caj"));
        QCOMPARE(TempTree::Read(t.Path("Ucty/Žltý kôň.txt")), std::string("kon"));
        QVERIFY(!TempTree::Exists(t.Path("Účty")));
        QCOMPARE(TempTree::Read(t.Path("plain.txt")), std::string("plain"));
        // The unchecked item keeps its old text, so it still says Účty although the directory is
        // now Ucty; the two renamed items show their new paths and lose their checks.
        QCOMPARE(Items(), Sorted({Shown(t.Path("Caj.txt")), Shown(t.Path("Ucty")),
                                  Shown(t.Path("Účty/Žltý kôň.txt"))}));
        QCOMPARE(CheckedCount(), 0);
    }

    void aMissingDirectoryShowsTheBoxAndChecksTheKeptItems() {
        TempTree t;
        t.File("Čaj.txt");
        TypeDirectory(t.Root());
        BoxAnswerer boxes;
        QVERIFY(Press(form_->RzButton1, Qt::Key_S));
        QCOMPARE(form_->RzCheckList1->Items().Count(), std::size_t(1));
        // Unchecked here so that the count of 1 at the end can come only from the failed check
        // command, which keeps the list and checks its item.
        form_->RzCheckList1->Items().SetChecked(0, false);

        TypeDirectory(t.Path("chýba"));
        QVERIFY(Press(form_->RzButton1, Qt::Key_S));
        QCOMPARE(boxes.texts, QStringList{"Zadaný adresár neexistuje!"});
        QCOMPARE(boxes.titles, QStringList{"Error"});
        QCOMPARE(Items(), QStringList{Shown(t.Path("Čaj.txt"))});
        QCOMPARE(CheckedCount(), 1);
    }

    void aRenameThatWouldReplaceAFileFailsWithItsBox() {
        TempTree t;
        t.File("č.txt", "with caron");
        t.File("c.txt", "plain");
        TypeDirectory(t.Root());
        BoxAnswerer boxes;
        QVERIFY(Press(form_->RzButton1, Qt::Key_S));
        QVERIFY(Press(form_->RzButton2, Qt::Key_R));
        // Exactly one box: č.txt would become c.txt, which exists. Both files keep their contents,
        // and the failed item stays checked, unlike a renamed one.
        QCOMPARE(boxes.texts, QStringList{"Nemôžem premenovať súbor " + Shown(t.Path("č.txt")) +
                                          "\nna " + Shown(t.Path("c.txt"))});
        QCOMPARE(TempTree::Read(t.Path("č.txt")), std::string("with caron"));
        QCOMPARE(TempTree::Read(t.Path("c.txt")), std::string("plain"));
        QCOMPARE(CheckedCount(), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

// Creates the QApplication the widgets need and runs the test slots, with init and cleanup around
// each. The moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FormCommandsTest)
#include "FormCommandsTest.moc"
