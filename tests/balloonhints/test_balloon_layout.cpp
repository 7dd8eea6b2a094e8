// How a hint's text is broken into lines and how large its balloon's box is.

#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/BalloonLayout.h"

#include <QFontMetrics>
#include <QtTest>

using plavun::balloon::kMargin;
using plavun::balloon::kMinBoxWidth;
using plavun::balloon::LayoutText;
using plavun::balloon::SplitParagraphs;
using plavun::balloon::TextLayout;

// Checks the text layout against widths and line heights that QFontMetrics measures in the same
// font, so no expected pixel size of a text is written down. Qt Test runs initTestCase first,
// which sets the font the layout tests share, and runs each test that has a _data function once
// per row of its table. Paragraph splitting is tested by itself; the other tests pass whole texts
// through LayoutText with a caption width of 250 and compare its lines, text size and box size.
class BalloonLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splitParagraphs_data();
    void splitParagraphs();
    void wrapsAtCaptionWidth_data();
    void wrapsAtCaptionWidth();
    void shortTextGetsTheNarrowestBox();
    void fourLinesStayFourLines();
    void markupIsPlainText();

private:
    QFont font_;
};

void BalloonLayoutTest::initTestCase() {
    // Where Tahoma is not installed Qt substitutes another font; the tests still hold together
    // because layout and measurement both use font_.
    font_ = QFont(QStringLiteral("Tahoma"));
    font_.setPointSize(8);
}

void BalloonLayoutTest::splitParagraphs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("no break") << "one line" << QStringList{"one line"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("empty line between") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    // Only CR followed by LF counts as one break. Here the LF ends "a" and the CR then ends an
    // empty paragraph.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    // A break at the very end still opens a new, empty paragraph.
    QTest::newRow("ends with CR LF") << "a\r\n" << QStringList{"a", ""};
}

void BalloonLayoutTest::splitParagraphs() {
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(SplitParagraphs(text), paragraphs);
}

void BalloonLayoutTest::wrapsAtCaptionWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator"); // what a line break replaced
    QTest::newRow("words") << QString::fromUtf8(
                                  "Stlačte ak chcete skontrolovať zadaný adresár na výskyt "
                                  "súborov, ktoré v názve obsahujú diakritiku")
                           << " ";
    // With no space to break at, the word has to be split between letters, so the lines join back
    // with nothing between them.
    QTest::newRow("one word wider than the caption") << QString(120, u'W') << "";
}

void BalloonLayoutTest::wrapsAtCaptionWidth() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    const QFontMetrics fm(font_);
    // Text wider than two full lines, 500 pixels, cannot fit in fewer than three, which the line
    // count below relies on.
    QVERIFY(fm.horizontalAdvance(text) > 2 * 250);

    const TextLayout layout = LayoutText(text, font_, 250);
    QVERIFY(layout.Lines.size() >= 3);
    // Joining the lines gives back the exact text, so wrapping loses only the one separator at
    // each break.
    QCOMPARE(layout.Lines.join(separator), text);
    int widest = 0;
    for (const QString& line : layout.Lines) {
        QVERIFY2(fm.horizontalAdvance(line) <= 250, qPrintable(line));
        widest = qMax(widest, fm.horizontalAdvance(line));
    }
    QVERIFY(qAbs(layout.TextSize.width() - widest) <= 1);
    QCOMPARE(layout.TextSize.height(), int(layout.Lines.size()) * fm.lineSpacing());
    QCOMPARE(layout.BoxSize, layout.TextSize + QSize(2 * kMargin, 2 * kMargin));

    // Each break comes as late as it can: the next line's first word would not fit.
    if (!separator.isEmpty()) {
        for (qsizetype i = 0; i + 1 < layout.Lines.size(); ++i) {
            const QString longer =
                layout.Lines[i] + separator + layout.Lines[i + 1].section(' ', 0, 0);
            QVERIFY2(fm.horizontalAdvance(longer) > 250, qPrintable(longer));
        }
    }
}

void BalloonLayoutTest::shortTextGetsTheNarrowestBox() {
    const QFontMetrics fm(font_);
    const TextLayout layout = LayoutText(QStringLiteral("OK"), font_, 250);
    QCOMPARE(layout.Lines, QStringList{"OK"});
    // Makes sure the minimum decides the width: with margins of 15 on both sides, the text must be
    // narrower than 25 pixels to stay under 55.
    QVERIFY(layout.TextSize.width() + 2 * kMargin < kMinBoxWidth);
    QCOMPARE(layout.BoxSize, QSize(kMinBoxWidth, fm.lineSpacing() + 2 * kMargin));
    // The checks above use the constants by name and would follow a changed value; these two pin
    // the numbers.
    QCOMPARE(kMinBoxWidth, 55);
    QCOMPARE(kMargin, 15);
}

void BalloonLayoutTest::fourLinesStayFourLines() {
    const QStringList lines{QString::fromUtf8("Vyberte si kontrolovaný adresár."),
                            QString::fromUtf8("Stlačením tlačidla s tromi bodkami"),
                            QString::fromUtf8("(alebo stlačením klávesy F2)"),
                            QString::fromUtf8("si tento adresár môžete nalistovať.")};
    // Each line must fit in 250 pixels in this font, or wrapping would add a fifth.
    const TextLayout layout = LayoutText(lines.join("\r\n"), font_, 250);
    QCOMPARE(layout.Lines, lines);
    QCOMPARE(layout.BoxSize.height(), 4 * QFontMetrics(font_).lineSpacing() + 2 * kMargin);
}

void BalloonLayoutTest::markupIsPlainText() {
    const QString text = QStringLiteral("<b>x</b>&amp;<br>y");
    const TextLayout layout = LayoutText(text, font_, 250);
    // If the markup were interpreted, the br tag would split the text and the entity would shrink
    // to one character.
    QCOMPARE(layout.Lines, QStringList{text});
    QVERIFY(qAbs(layout.TextSize.width() - QFontMetrics(font_).horizontalAdvance(text)) <= 1);
}

QTEST_MAIN(BalloonLayoutTest)
#include "test_balloon_layout.moc"
