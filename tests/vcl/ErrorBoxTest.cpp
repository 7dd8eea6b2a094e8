// The error box: title, icon, button, keys, plain text, line breaks, wrapping at half
// the screen's width and its place in the middle of the screen.
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "ModalBox.h"
#include "vcl/ErrorBox.h"

using plavun::vcl::ShowErrorBox;

using plavun::test::CloseNextBoxWith;

namespace {

// ZERO WIDTH SPACE: invisible, but a line may wrap at it. The wrapping test strips it before
// comparing the text shown with the text passed in.
constexpr QChar kBreakOpportunity(0x200B);

// The full screen, panels included; the test of the overlong text uses the available area instead.
QRect Screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

// The tests that show a box arm CloseNextBoxWith() first, because ShowErrorBox() blocks until the
// box closes. The helper's timer fires inside the box's event loop, fills the shared record and
// presses the key, so the record is read only after ShowErrorBox() returns.
class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void okEnterAndEscClose_data() {
        QTest::addColumn<int>("key");
        // Qt has separate key codes for the main and the keypad Enter, so each needs its own row.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void okEnterAndEscClose() {
        QFETCH(int, key);
        const auto seen = CloseNextBoxWith(key);
        ShowErrorBox(QStringLiteral("Zadaný adresár neexistuje!"));
        QVERIFY(seen->seen);
        // False when the key left the box open and the helper had to close it itself, so a dead
        // key fails here instead of hanging the test.
        QVERIFY(seen->closedByKey);
        QCOMPARE(seen->title, QStringLiteral("Error"));
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->buttons, QStringList{QStringLiteral("OK")});
    }

    // A path in a right-to-left script would reorder the line it is on, and an
    // override would run on into the next line; the box paints each line inside a
    // LEFT-TO-RIGHT OVERRIDE, exactly as a label holding the overridden text paints.
    void linesArePaintedInTheOrderStored_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("hebrew") << QStringLiteral("Nemôžem premenovať súbor /d/שלום/12.txt\rna "
                                                  "/d/salom/12.txt");
        QTest::newRow("arabic") << QStringLiteral("Nemôžem premenovať súbor /d/مرحب/1 2\rna /d/x");
    }
    void linesArePaintedInTheOrderStored() {
        QFETCH(QString, text);
        const auto seen = CloseNextBoxWith();
        ShowErrorBox(text);
        QVERIFY(seen->seen);
        // Null if the helper found no label in the box, in which case the comparisons below would
        // mean nothing.
        QVERIFY(!seen->labelPicture.isNull());
        // Repeats the conditions under which the helper took its picture: same font, size,
        // wrapping, image format and white background, drawing without the widget's own
        // background. Any difference between the pictures then comes from the text alone.
        const auto paint = [&](const QString& labelText) {
            QLabel label;
            label.setTextFormat(Qt::PlainText);
            label.setFont(seen->labelFont);
            label.setWordWrap(true);
            label.setText(labelText);
            label.resize(seen->labelPicture.size());
            QImage picture(label.size(), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            label.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            return picture;
        };
        QString overridden;
        // Wraps each line in its own U+202D and U+202C pair, with the newline between the pairs:
        // "a" and "b" become LRO a PDF, newline, LRO b PDF.
        for (const QString& line : seen->text.split(u'\n')) {
            overridden += (overridden.isEmpty() ? QString() : QStringLiteral("\n")) +
                          QChar(0x202D) + line + QChar(0x202C);
        }
        // Saves the picture only when the variable names a directory, and before the comparisons,
        // so that the picture of a failing row can still be looked at.
        if (const QString dir = qEnvironmentVariable("PLAVUN_SNAPSHOT_DIR"); !dir.isEmpty()) {
            seen->labelPicture.save(dir + QStringLiteral("/errorbox-") + QTest::currentDataTag() +
                                    QStringLiteral(".png"));
        }
        QCOMPARE(seen->labelPicture, paint(overridden));
        // Shows that the match above means something: without the overrides the same text paints
        // differently. It also fails if the test fonts or strings stop showing any reordering.
        QVERIFY(seen->labelPicture != paint(seen->text));
    }

    void textIsPlainWithCarriageReturnsAsLineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << QStringLiteral("<b>x</b>.txt") << QStringLiteral("<b>x</b>.txt");
        QTest::newRow("entity") << QStringLiteral("a &amp; b") << QStringLiteral("a &amp; b");
        QTest::newRow("CR") << QStringLiteral("first\rsecond") << QStringLiteral("first\nsecond");
        // CR LF must count as one break, not two, while the CR CR row below keeps its empty line.
        QTest::newRow("CR LF") << QStringLiteral("first\r\nsecond")
                               << QStringLiteral("first\nsecond");
        QTest::newRow("CR CR") << QStringLiteral("a\r\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("empty") << QString() << QString();
    }
    void textIsPlainWithCarriageReturnsAsLineBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const auto seen = CloseNextBoxWith();
        ShowErrorBox(text);
        QVERIFY(seen->seen);
        // With Qt's default AutoText the "markup" row could be taken for rich text and lose its
        // tags on the screen.
        QCOMPARE(seen->format, Qt::PlainText);
        QCOMPARE(seen->text, shown);
    }

    void shortTextStaysOnOneLineAndIsCentred() {
        const auto seen = CloseNextBoxWith();
        ShowErrorBox(QStringLiteral("Krátka správa"));
        QVERIFY(seen->seen);
        // Less than two line spacings high means that the text took a single line.
        QVERIFY(seen->labelGeometry.height() < 2 * QFontMetrics(QFont()).lineSpacing());
        // Allows one pixel because QRect::center() rounds to whole pixels, so odd and even sizes
        // cannot always share an exact centre.
        QVERIFY(qAbs(seen->geometry.center().x() - Screen().center().x()) <= 1);
        QVERIFY(qAbs(seen->geometry.center().y() - Screen().center().y()) <= 1);
    }

    // A text taller than the screen scrolls inside the box: the box, its button too,
    // stays on the screen, and Enter still presses OK.
    void textTallerThanTheScreenScrolls() {
        QString text;
        for (int i = 0; i < 200; ++i) {
            // Every line ends in a carriage return, the last one too, hence exactly 200 newlines
            // in the text shown.
            text += QStringLiteral("Nemôžem premenovať súbor /d/Žltý kôň %1.txt\r").arg(i);
        }
        const auto seen = CloseNextBoxWith();
        ShowErrorBox(text);
        QVERIFY(seen->seen);
        QVERIFY(seen->closedByKey);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(seen->geometry));
        // The button is recorded in screen coordinates, so it can be compared with the screen
        // directly; the label's rectangle is relative to its parent.
        QVERIFY(screen.contains(seen->okGeometry));
        QCOMPARE(seen->text.count(u'\n'), 200);
        // All of it is there to scroll to.
        QVERIFY(seen->labelGeometry.height() > 200 * QFontMetrics(seen->labelFont).height());
    }

    // A sentence wraps between words; a long path with no spaces gets break
    // opportunities at its separators so it wraps as well.
    void longLinesWrapAtHalfTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("breaksAdded");
        QTest::newRow("words") << QStringLiteral("Súbor sa nepodarilo premenovať. ").repeated(12)
                               << false;
        QTest::newRow("path") << QStringLiteral("/dlhý adresár/") +
                                     QStringLiteral("podadresár/").repeated(20) +
                                     QStringLiteral("súbor.txt")
                              << true;
        // With no space or separator to break at, the text must still receive break opportunities,
        // or 400 letters would stay on one line.
        QTest::newRow("no separator") << QStringLiteral("x").repeated(400) << true;
    }
    void longLinesWrapAtHalfTheScreen() {
        QFETCH(QString, text);
        QFETCH(bool, breaksAdded);
        const auto seen = CloseNextBoxWith();
        ShowErrorBox(text);
        QVERIFY(seen->seen);
        QVERIFY(seen->labelGeometry.width() <= Screen().width() / 2);
        // Together with the line above, this demands that the width is really used: on a screen
        // 1280 pixels wide the label must be 581 to 640 wide. The 60 pixels leave room for lines
        // that break a little early.
        QVERIFY(seen->labelGeometry.width() > Screen().width() / 2 - 60);
        QVERIFY(seen->labelGeometry.height() > 2 * QFontMetrics(QFont()).lineSpacing());
        QVERIFY(seen->geometry.width() < Screen().width());
        QString withoutBreaks = seen->text;
        // Apart from the added break opportunities the text must be unchanged; the last check then
        // tells whether any were added, so ordinary sentences must get none.
        withoutBreaks.remove(kBreakOpportunity);
        QCOMPARE(withoutBreaks, text);
        QCOMPARE(seen->text.contains(kBreakOpportunity), breaksAdded);
    }
};

// Creates a plain QApplication, not the program's own application object, so the error box is
// shown here to work without it.
QTEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
