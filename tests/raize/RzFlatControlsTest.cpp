// The flat group box, check box and push button: frames, caption, the flat square,
// no focus rectangle, access keys.
#include <QSignalSpy>
#include <QTest>

#include "ClassicLook.h"
#include "raize/RzControls.h"

// Controls are drawn into an image with grab(), and its pixels are compared with palette colours
// and with the rectangles the controls report about themselves. Drawing needs no visible window,
// so the frame tests use a bare control. The tests of keys and focus put the control in a window
// and wait until it is active, because access keys are resolved through the window.
class RzFlatControlsTest : public QObject {
    Q_OBJECT
private slots:
    // The palette and frame colours read by the tests depend on this look, so it is set before any
    // control is built.
    void initTestCase() { plavun::raize::test::UseClassicLook(); }

    void groupBoxFrameOnFourSidesWithCaptionOverIt_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        // The leading space is part of the case: it leaves a blank strip in front of the first
        // letter, where the erased frame line can be checked.
        QTest::newRow("settings") << QStringLiteral(" Nastavenia:") << QSize(377, 89);
        QTest::newRow("no caption") << QString() << QSize(377, 41);
    }
    void groupBoxFrameOnFourSidesWithCaptionOverIt() {
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        TRzGroupBox box;
        box.setTitle(caption);
        box.resize(size);
        const QImage image = box.grab().toImage();
        const QRect frame = box.FrameRect();
        QCOMPARE(frame.width(), size.width());
        QCOMPARE(frame.bottom(), size.height() - 1);
        // The top line runs below the upper edge of the box but within the height of one text
        // line, so a caption drawn from row 0 sits across it. This holds without a caption too.
        QVERIFY(frame.top() > 0 && frame.top() < box.fontMetrics().height());

        const QRgb line = plavun::raize::test::FrameColor(box).rgb();
        const QRgb face = box.palette().color(QPalette::Window).rgb();
        const QRect caption_ = box.CaptionRect();
        for (int x = 0; x < size.width(); ++x) {
            QCOMPARE(image.pixel(x, frame.bottom()), line);
            // The line is interrupted only under the caption. An empty rectangle contains no
            // point, so without a caption the whole width is checked.
            if (!caption_.contains(x, frame.top())) {
                QCOMPARE(image.pixel(x, frame.top()), line);
            }
        }
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            QCOMPARE(image.pixel(0, y), line);
            QCOMPARE(image.pixel(size.width() - 1, y), line);
        }
        // Flat: one pixel wide, the face right inside it.
        QCOMPARE(image.pixel(1, frame.top() + 8), face);
        // Eight pixels below the top line is clear of the corner, so a second line inside the
        // frame would show here.
        QCOMPARE(image.pixel(size.width() - 2, frame.top() + 8), face);
        QCOMPARE(image.pixel(20, frame.bottom() - 1), face);

        if (caption.isEmpty()) {
            QVERIFY(caption_.isEmpty());
        } else {
            QCOMPARE(caption_.left(), 8);
            QCOMPARE(caption_.top(), 0);
            // The caption's leading space erases the frame line under it.
            QCOMPARE(image.pixel(caption_.left() + 1, frame.top()), face);
            // Counts the pixels in the caption's rectangle that differ from the background. More
            // than 20 of them tell drawn letters from an empty strip.
            int ink = 0;
            for (int x = caption_.left(); x <= caption_.right(); ++x) {
                for (int y = caption_.top(); y <= caption_.bottom(); ++y) {
                    ink += image.pixel(x, y) != face ? 1 : 0;
                }
            }
            QVERIFY(ink > 20);
        }
        plavun::raize::test::Snapshot(box, caption.isEmpty()
                                               ? QStringLiteral("raize-groupbox-empty")
                                               : QStringLiteral("raize-groupbox"));
    }

    void checkBoxSquareIsFlat_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }
    void checkBoxSquareIsFlat() {
        QFETCH(bool, checked);
        TRzCheckBox box;
        box.setText(QStringLiteral("Kontrolovať sú&bory"));
        box.setChecked(checked);
        box.resize(121, 17);
        const QImage image = box.grab().toImage();
        const QRect square = box.IndicatorRect();
        QVERIFY(
            plavun::raize::test::OutlineHas(image, square, plavun::raize::test::FrameColor(box)));
        const QRgb base = box.palette().color(QPalette::Base).rgb();
        // The pixels diagonally inside two opposite corners keep the base colour in both states,
        // so the frame is one pixel wide and the mark does not reach the corners.
        QCOMPARE(image.pixel(square.left() + 1, square.top() + 1), base);
        QCOMPARE(image.pixel(square.right() - 1, square.bottom() - 1), base);
        const QRgb centre = image.pixel(square.center());
        // The centre has the base colour exactly when the box is unchecked: with the mark drawn,
        // both sides are false.
        QCOMPARE(centre == base, !checked);
        plavun::raize::test::Snapshot(box, checked ? QStringLiteral("raize-checkbox-checked")
                                                   : QStringLiteral("raize-checkbox"));
    }

    void checkBoxKeepsKeysAndAccessKey() {
        QWidget window;
        auto* box = new TRzCheckBox(&window);
        box->setText(QStringLiteral("Prehľadávať aj &podadresáre zadaného adresára"));
        box->setGeometry(8, 40, 257, 17);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The ampersand before the p makes Alt+P the access key. It is sent to the window and not
        // to the box, so it has to find its way there.
        QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
        // A Qt button answers its access key with an animated click that ends from a timer, so the
        // state is waited for. The Space and mouse clicks below act at once and are checked
        // directly.
        QTRY_VERIFY(box->isChecked());
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        // The box is unchecked at this point, so the click on its square must check it again.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->IndicatorRect().center());
        QVERIFY(box->isChecked());
        plavun::raize::test::Snapshot(*box, QStringLiteral("raize-checkbox-focused"));
    }

    void buttonHasDefaultHeightAndNoFocusRectangle() {
        QWidget window;
        auto* button = new TRzButton(&window);
        auto* other = new TRzButton(&window);
        button->setText(QStringLiteral("&Skontrolovať adresár"));
        button->setGeometry(8, 10, 113, 25);
        other->setGeometry(128, 10, 121, 25);
        QCOMPARE(button->sizeHint().height(), 25);
        // A new button has no parent or layout to size it, so the height of 25 must be set when it
        // is constructed.
        QCOMPARE(TRzButton().height(), 25);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Gives the focus to the second button, so that the first image shows this one without it.
        other->setFocus();
        const QImage plain = button->grab().toImage();
        plavun::raize::test::Snapshot(*button, QStringLiteral("raize-button"));
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // Only the frame may mark the focus; inside it nothing changes.
        const QRect inside = plain.rect().adjusted(1, 1, -1, -1);
        // Leaves out the outermost ring, which may change with the focus. Of a 113 by 25 button
        // this compares the inner 111 by 23 pixels, where a focus rectangle would show.
        QCOMPARE(focused.copy(inside), plain.copy(inside));
        QVERIFY(plavun::raize::test::OutlineHas(plain, plain.rect(),
                                                plavun::raize::test::FrameColor(*button)));
        QCOMPARE(plain.pixel(1, 1), button->palette().color(QPalette::Button).rgb());
        plavun::raize::test::Snapshot(*button, QStringLiteral("raize-button-focused"));

        QSignalSpy clicked(button, &QPushButton::clicked);
        // The focus is moved away first, so Alt+S must reach the button through the window.
        other->setFocus();
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        // The click from the access key ends on a timer, hence the wait. The count runs on through
        // the test: 1 for the key, 2 after Space and 3 after the mouse.
        QTRY_COMPARE(clicked.count(), 1);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 3);
    }
};

// Creates the application the widgets need and runs the slots; the .moc include after it supplies
// the code that Q_OBJECT declares.
QTEST_MAIN(RzFlatControlsTest)
#include "RzFlatControlsTest.moc"
