// The edit field with the folder button: F2, the button's press and release, the text
// margin, the kept host bytes and the flat frame.
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ClassicLook.h"
#include "raize/RzControls.h"
#include "translit/HostNames.h"

namespace {

// Gives the display form that DisplayUtf8 makes of some host bytes, so that a test can compare the
// field with that function and not with a string spelled out by hand. The size is passed along
// with the pointer, because without it a zero byte in the path would end the text early.
QString Shown(const std::string& hostPath) {
    const std::string utf8 = plavun::translit::DisplayUtf8(hostPath);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The field as the form places it, beside a button that can take the focus away.
struct Window {
    // Must stay the first member: the field and the button take its address as their parent while
    // they are being built. As their parent it also deletes them, which is why the two plain
    // pointers are never freed here.
    QWidget window;
    TRzButtonEdit* edit = new TRzButtonEdit(&window);
    QPushButton* other = new QPushButton(QStringLiteral("Other"), &window);

    Window() {
        // The field covers rows 16 to 36 and the other button starts at row 38, so the two do not
        // overlap and a click or a grab of one does not involve the other.
        window.resize(377, 60);
        edit->setGeometry(8, 16, 361, 21);
        other->setGeometry(8, 38, 75, 20);
        window.show();
        window.activateWindow();
    }
    // Activation comes from the window system some time after the request, and a widget reports
    // focus only in an active window. Tests that depend on focus therefore wait here first; a
    // timeout gives false and fails the QVERIFY around the call.
    bool Ready() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the slot
// of the same name. Tests build their own field, mostly inside a Window, so focus, text and kept
// bytes do not carry over from one to the next. Button tests listen to AltBtnClick through a
// QSignalSpy, which must exist before the key or mouse event is sent. The host text tests compare
// what text() shows with what HostText() returns.
class RzButtonEditTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the other slots, so the look is set before the first field is
    // built and measured.
    void initTestCase() { plavun::raize::test::UseClassicLook(); }

    void altButtonSitsInsideTheRightEnd() {
        Window w;
        QVERIFY(w.Ready());
        const QToolButton* button = w.edit->AltButton();
        // A field 21 pixels high has 19 left inside its one-pixel frame, which leaves a 17 pixel
        // button one pixel of room above and below.
        QCOMPARE(button->size(), QSize(17, 17));
        QVERIFY(button->autoRaise());
        QVERIFY(!button->icon().isNull());
        // Without a focus policy of its own the button cannot take the focus on a click, so the
        // focus can stay with the field.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        const QRect inside = w.edit->rect().adjusted(1, 1, -1, -1);
        QVERIFY(inside.contains(button->geometry()));
        // QRect::right() is the last column inside the rectangle, not the one after it. In a field
        // 361 wide this bound asks for a right edge at column 358 or beyond, and the containment
        // check above stops it at 359.
        QVERIFY(w.edit->width() - button->geometry().right() <= 3);
        plavun::raize::test::Snapshot(*w.edit, QStringLiteral("raize-buttonedit"));
    }

    void f2EmitsOnlyWithoutModifiers_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("emitted");
        QTest::newRow("F2") << Qt::KeyboardModifiers() << 1;
        // The keypad flag tells where a key sits and is not a key held down, so it must not block
        // F2 the way Shift, Ctrl and Alt do.
        QTest::newRow("keypad F2") << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
        QTest::newRow("Shift+F2") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+F2") << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+F2") << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
        QTest::newRow("Ctrl+Shift+F2")
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    }
    void f2EmitsOnlyWithoutModifiers() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, emitted);
        Window w;
        QVERIFY(w.Ready());
        w.edit->setText(QStringLiteral("/home"));
        w.edit->setFocus();
        QVERIFY(w.edit->hasFocus());
        QSignalSpy spy(w.edit, &TRzButtonEdit::AltBtnClick);
        // The key goes to whichever widget really has the focus, as a key from the keyboard would,
        // so the test also covers how F2 gets from there to the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, modifiers);
        QCOMPARE(spy.count(), emitted);
        // F2 is only a signal to the outside; the text must come through it unchanged.
        QCOMPARE(w.edit->text(), QStringLiteral("/home"));
    }

    // With the focus on the neighbouring button, an emission would mean that F2 is caught for the
    // whole window and not just in the field.
    void f2ElsewhereDoesNothing() {
        Window w;
        QVERIFY(w.Ready());
        w.other->setFocus();
        QVERIFY(w.other->hasFocus());
        QSignalSpy spy(w.edit, &TRzButtonEdit::AltBtnClick);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(spy.count(), 0);
    }

    // F2 stands in for the button, so it has to follow the button's enabled state even though the
    // field itself is enabled and has the focus.
    void f2WithTheButtonDisabledDoesNothing() {
        Window w;
        QVERIFY(w.Ready());
        w.edit->AltButton()->setEnabled(false);
        w.edit->setFocus();
        QSignalSpy spy(w.edit, &TRzButtonEdit::AltBtnClick);
        QTest::keyClick(w.edit, Qt::Key_F2);
        QCOMPARE(spy.count(), 0);
    }

    void pressFocusesAndSelectsAllReleaseEmitsOnce() {
        Window w;
        QVERIFY(w.Ready());
        w.edit->setText(QStringLiteral("/home/jana"));
        // Placing the cursor leaves nothing selected, and the focus then moves away. The full
        // selection checked after the press can therefore come only from the press.
        w.edit->setCursorPosition(2);
        w.other->setFocus();
        QVERIFY(w.other->hasFocus());
        QSignalSpy spy(w.edit, &TRzButtonEdit::AltBtnClick);
        QToolButton* button = w.edit->AltButton();
        const QPoint centre = button->rect().center();

        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        QVERIFY(w.edit->hasFocus());
        QCOMPARE(w.edit->selectedText(), QStringLiteral("/home/jana"));
        // The press only prepares the field. The signal waits for the release, so whoever receives
        // it finds the field already focused and its text selected.
        QCOMPARE(spy.count(), 0);

        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        QCOMPARE(spy.count(), 1);
        QVERIFY(w.edit->hasFocus());
    }

    void pressWhileFocusedSelectsAll() {
        Window w;
        QVERIFY(w.Ready());
        w.edit->setText(QStringLiteral("/home/jana"));
        w.edit->setFocus();
        w.edit->setCursorPosition(3);
        // The field already has the focus here, so no focus change takes place on the press. The
        // selection has to come from the press itself and not from a focus-in event.
        QVERIFY(!w.edit->hasSelectedText());
        QTest::mousePress(w.edit->AltButton(), Qt::LeftButton);
        QCOMPARE(w.edit->selectedText(), QStringLiteral("/home/jana"));
        // Ends the press, so that the button is not still held down when the window is destroyed.
        QTest::mouseRelease(w.edit->AltButton(), Qt::LeftButton);
    }

    void releaseAwayOrOtherButtonsDoNotEmit_data() {
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<bool>("releaseOver");
        QTest::newRow("left, released away") << Qt::LeftButton << false;
        // The right and middle rows release over the button, so the kind of mouse button is the
        // only thing that can hold the signal back.
        QTest::newRow("right") << Qt::RightButton << true;
        QTest::newRow("middle") << Qt::MiddleButton << true;
    }
    void releaseAwayOrOtherButtonsDoNotEmit() {
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(bool, releaseOver);
        Window w;
        QVERIFY(w.Ready());
        QSignalSpy spy(w.edit, &TRzButtonEdit::AltBtnClick);
        QToolButton* button = w.edit->AltButton();
        QTest::mousePress(button, mouseButton, {}, button->rect().center());
        // The point is in the button's own coordinates. A 17 by 17 button spans 0 to 16 both ways,
        // so (-40, 30) lies to the left of it and below it.
        QTest::mouseRelease(button, mouseButton, {},
                            releaseOver ? button->rect().center() : QPoint(-40, 30));
        QCOMPARE(spy.count(), 0);
    }

    void textStaysClearOfTheButton() {
        Window w;
        QVERIFY(w.Ready());
        // Two hundred wide letters are far more than 361 pixels can hold, so the text must scroll
        // and its end is pushed against the right margin.
        w.edit->setText(QString(200, QLatin1Char('W')));
        w.edit->setFocus();
        w.edit->end(false);
        const int buttonLeft = w.edit->AltButton()->geometry().left();
        // The difference is the number of columns from the button's left edge to the end of the
        // field. With a button on columns 342 to 358 of a field 361 wide it is 361 - 342 = 19, and
        // a smaller margin would let letters run under the button.
        QVERIFY2(w.edit->textMargins().right() >= w.edit->width() - buttonLeft,
                 "right text margin must cover the button");
        w.edit->grab(); // the field scrolls its text as it paints
        const QRect cursor = w.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The caret stands in the middle of the cursor rectangle, after the last letter.
        QVERIFY2(cursor.center().x() < buttonLeft,
                 qPrintable(QStringLiteral("cursor %1..%2, button %3")
                                .arg(cursor.left())
                                .arg(cursor.right())
                                .arg(buttonLeft)));
        // Hidden, the button gives its room back.
        w.edit->AltButton()->hide();
        QCOMPARE(w.edit->textMargins().right(), 1);
        w.edit->AltButton()->show();
        // The left edge was measured before the button was hidden, so the margin has to grow back
        // far enough to cover the same place.
        QVERIFY(w.edit->textMargins().right() >= w.edit->width() - buttonLeft);
    }

    void textMarginFollowsResize() {
        Window w;
        QVERIFY(w.Ready());
        // The field is visible, so it handles the new size within this call, and the geometry read
        // next is already the new one. At a width of 200 the button's right edge must be at column
        // 197 or 198.
        w.edit->resize(200, 21);
        const QRect button = w.edit->AltButton()->geometry();
        QVERIFY(w.edit->rect().adjusted(1, 1, -1, -1).contains(button));
        QVERIFY(w.edit->width() - button.right() <= 3);
        QVERIFY(w.edit->textMargins().right() >= w.edit->width() - button.left());
    }

    void hostTextRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/home/jana") << QStringLiteral("/home/jana");
        QTest::newRow("utf-8") << QByteArray("/home/\xc3\x9a\xc4\x8dty")
                               << QStringLiteral("/home/\u00DA\u010Dty");
        // The byte E8 followed by a plain letter is not valid UTF-8, so the name is read as
        // Windows-1250, where E8 is the letter U+010D.
        QTest::newRow("windows-1250")
            << QByteArray("/data/\xe8iara") << QStringLiteral("/data/\u010Diara");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void hostTextRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TRzButtonEdit edit;
        const std::string host(bytes.constData(), std::size_t(bytes.size()));
        edit.SetHostText(host);
        QCOMPARE(edit.text(), shown);
        // In the Windows-1250 row, encoding the shown text again would give C4 8D where the path
        // had E8. The field must hand back the bytes it was given and not a conversion of its
        // text.
        QCOMPARE(edit.HostText(), host);
    }

    void changingTheTextDropsTheBytes() {
        Window w;
        QVERIFY(w.Ready());
        const std::string legacy = "/data/\xe8iara";
        w.edit->SetHostText(legacy);
        w.edit->setFocus();
        w.edit->end(false);
        QTest::keyClick(w.edit, Qt::Key_X);
        // Once the text differs from the picked path, HostText() is the UTF-8 of what is shown:
        // the single byte E8 comes back as C4 8D, with the typed x after it.
        QCOMPARE(w.edit->HostText(), std::string("/data/\xc4\x8diarax"));

        w.edit->SetHostText(legacy);
        // There is no call to end() here. The expected result lacks the final a, so SetHostText
        // must leave the cursor behind the last letter.
        QTest::keyClick(w.edit, Qt::Key_Backspace);
        QCOMPARE(w.edit->HostText(), std::string("/data/\xc4\x8diar"));

        w.edit->SetHostText(legacy);
        w.edit->setText(QStringLiteral("/elsewhere"));
        QCOMPARE(w.edit->HostText(), std::string("/elsewhere"));

        w.edit->SetHostText(legacy);
        w.edit->clear();
        // An emptied field means an empty path; the earlier bytes must not come back through
        // HostText().
        QCOMPARE(w.edit->HostText(), std::string());
    }

    // Edits that leave the text as it was keep the picked path's bytes, whatever they
    // are: a letter typed and taken back, the text cut and pasted back, a letter
    // deleted and typed again.
    void editsThatLeaveTheTextKeepTheBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Windows-1250") << QByteArray("/data/\xe8iara");
        QTest::newRow("control character") << QByteArray("/data/riadok\nďalší");
        // FF cannot occur in UTF-8, and E2 80 AE is U+202E, the right-to-left override. The shown
        // text does not lead back to such bytes, so they survive only if the field remembers them.
        QTest::newRow("invalid UTF-8 and an override") << QByteArray("/d/\xff\xe2\x80\xaex");
    }
    void editsThatLeaveTheTextKeepTheBytes() {
        QFETCH(QByteArray, bytes);
        const std::string host(bytes.constData(), std::size_t(bytes.size()));
        Window w;
        QVERIFY(w.Ready());
        w.edit->SetHostText(host);
        const QString shown = w.edit->text();
        w.edit->setFocus();

        w.edit->end(false);
        QTest::keyClick(w.edit, Qt::Key_X);
        // Shows that the extra letter really took the path out of use. Without this check, a field
        // that always returned the first bytes would pass the rest.
        QVERIFY(w.edit->HostText() != host);
        QTest::keyClick(w.edit, Qt::Key_Backspace);
        QCOMPARE(w.edit->text(), shown);
        // The bytes return as soon as the text equals the shown form again, so an edit may set
        // them aside but must not forget them.
        QCOMPARE(w.edit->HostText(), host);

        w.edit->selectAll();
        w.edit->cut();
        QVERIFY(w.edit->HostText().empty());
        // The clipboard holds only the display text that was cut, so the original bytes cannot
        // come from the paste; they come from the field's own memory.
        w.edit->paste();
        QCOMPARE(w.edit->HostText(), host);

        const QString last = shown.right(1);
        w.edit->end(false);
        QTest::keyClick(w.edit, Qt::Key_Backspace);
        // Typed as a key that gives the letter (QTest types ASCII only).
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, last);
        // sendEvent delivers the event before it returns and does not take it over, so an event on
        // the stack is fine.
        QApplication::sendEvent(w.edit, &letter);
        QCOMPARE(w.edit->text(), shown);
        QCOMPARE(w.edit->HostText(), host);
    }

    void controlCharactersShowAsPictures() {
        TRzButtonEdit edit;
        edit.SetHostText("/data/a\nb");
        QCOMPARE(edit.text(), Shown("/data/a\nb"));
        QVERIFY(!edit.text().contains(QLatin1Char('\n')));
        QCOMPARE(edit.HostText(), std::string("/data/a\nb"));
    }

    void frameStaysFlatWithFocus() {
        Window w;
        QVERIFY(w.Ready());
        w.edit->setText(QStringLiteral("/home/jana"));
        w.other->setFocus();
        // Taken while the other button has the focus. This image and the later one are held to the
        // same frame colour, so a frame that changed colour with the focus would fail.
        const QImage before = w.edit->grab().toImage();
        w.edit->setFocus();
        QVERIFY(w.edit->hasFocus());
        const QImage after = w.edit->grab().toImage();
        const QColor frame = plavun::raize::test::FrameColor(*w.edit);
        QVERIFY(plavun::raize::test::OutlineHas(before, before.rect(), frame));
        QVERIFY(plavun::raize::test::OutlineHas(after, after.rect(), frame));
        // One pixel of frame: the next ring in is the field's face.
        const QRgb base = w.edit->palette().color(QPalette::Base).rgb();
        QCOMPARE(after.pixel(1, 1), base);
        QCOMPARE(after.pixel(1, after.height() - 2), base);
        plavun::raize::test::Snapshot(*w.edit, QStringLiteral("raize-buttonedit-focused"));
    }
};

// Builds the application object and runs the slots. The class is declared in a .cpp file, so the
// generated .moc has to be included after it for Q_OBJECT to link.
QTEST_MAIN(RzButtonEditTest)
#include "RzButtonEditTest.moc"
