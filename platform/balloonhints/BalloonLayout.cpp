// Part of the stand-in for Raize's TRzBalloonHints: text layout of a balloon.

#include "balloonhints/BalloonLayout.h"
#include "balloonhints/BalloonGeometry.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace plavun::balloon {

// Turns a hint's text into drawable lines and the box size they need. LayoutText passes the text
// through SplitParagraphs, lets Qt break each paragraph at the wrap width, and collects the
// trimmed lines while tracking the widest. The text and box sizes then follow from that width and
// the line count.
QStringList SplitParagraphs(const QString& text) {
    QStringList paragraphs;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            paragraphs << current;
            current.clear();
            // CR LF is taken as one break: "a\r\nb" gives "a" and "b", with no empty paragraph
            // between.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            current += c;
        }
    }
    // Added even when empty, so "a\n" gives "a" and "", and empty text still gives one paragraph.
    paragraphs << current;
    return paragraphs;
}

namespace {

// Drops the spaces a line ends with; they take no room at a line break.
QString WithoutTrailingSpace(QString line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) {
        --end;
    }
    line.truncate(end);
    return line;
}

} // namespace

TextLayout LayoutText(const QString& text, const QFont& font, int wrapWidth) {
    const QFontMetrics metrics(font);
    TextLayout result;
    result.LineSpacing = metrics.lineSpacing();
    result.Ascent = metrics.ascent();
    const int width = std::max(1, wrapWidth);

    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int widest = 0;
    for (const QString& paragraph : SplitParagraphs(text)) {
        // A blank line keeps its height in the line count but leaves the widest width alone.
        if (paragraph.isEmpty()) {
            result.Lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            result.Lines << WithoutTrailingSpace(
                paragraph.mid(line.textStart(), line.textLength()));
            // Rounded up, so a width of 40.2 counts as 41 and no fraction is lost.
            widest = std::max(widest, static_cast<int>(std::ceil(line.naturalTextWidth())));
        }
        layout.endLayout();
    }

    result.TextSize = QSize(widest, static_cast<int>(result.Lines.size()) * result.LineSpacing);
    // A text width of 20 gives 50, raised to 55; 30 gives 60.
    result.BoxSize = QSize(std::max(kMinBoxWidth, result.TextSize.width() + 2 * kMargin),
                           result.TextSize.height() + 2 * kMargin);
    return result;
}

} // namespace plavun::balloon
