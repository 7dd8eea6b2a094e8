#pragma once
// Whether text is painted in the order it is stored: laid out by Qt's own text layout
// in a given font, every character starts at or to the right of the one before it.

#include <QFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVector>

namespace plavun::test {

// Empty when every line of `text` is painted left to right in logical order; else the
// line and the first character that is painted to the left of the one before it.
inline QString FirstOutOfOrder(const QString& text, const QFont& font) {
    for (const QString& line : text.split(u'\n')) {
        QTextLayout layout(line, font);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        laid.setLineWidth(1.0e6);
        layout.endLayout();
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, line);
        qreal previous = -1.0;
        for (qsizetype at = 0; at != -1 && at < line.size(); at = letters.toNextBoundary()) {
            const qreal x = laid.cursorToX(int(at));
            if (x < previous) {
                return line + QStringLiteral(" at ") + QString::number(at);
            }
            previous = x;
        }
    }
    return {};
}

} // namespace plavun::test
