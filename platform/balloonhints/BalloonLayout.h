#pragma once
// Part of the stand-in for Raize's TRzBalloonHints: how a hint's text is broken into
// lines and how large a box it needs. The text is always plain text.

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

namespace plavun::balloon {

struct TextLayout {
    QStringList Lines; // in order, as drawn, left-aligned
    int LineSpacing = 0;
    int Ascent = 0;
    QSize TextSize; // the widest line by the number of lines times LineSpacing
    QSize BoxSize;  // TextSize plus the margin on every side, at least kMinBoxWidth wide
};

// The text's paragraphs: CR LF, a lone LF and a lone CR each end one.
QStringList SplitParagraphs(const QString& text);

// Breaks every paragraph into lines no wider than `wrapWidth` pixels in `font`, at word
// boundaries where it can and anywhere where a word is wider than that.
TextLayout LayoutText(const QString& text, const QFont& font, int wrapWidth);

} // namespace plavun::balloon
