#pragma once
// Painting names left to right: the display form of a name holds no character that
// steers the text's direction, but letters of right-to-left scripts still make Qt's
// bidirectional layout reorder a path around them. Text painted with these helpers has
// each line inside a LEFT-TO-RIGHT OVERRIDE, so every character shows in the order it
// is stored; the text the widgets hold and report stays as it was.
//
// The two marks are laid out in a font of their own where the widget's font lacks them
// (Tahoma does), and such a font can make the line taller than the widget's font would:
// Tahoma 8 points gives 11-pixel lines alone and 13-pixel lines with the marks. Text is
// therefore measured as it is painted, marks and all, or its first and last lines lose
// their accents and descenders.

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class QFontMetrics;

namespace plavun::vcl {

// Each line of `text` between LEFT-TO-RIGHT OVERRIDE and POP DIRECTIONAL FORMATTING.
QString LeftToRight(const QString& text);

// The room the text takes when it is painted left to right with `flags` (Qt::AlignmentFlag
// and Qt::TextWordWrap) in a box `width` wide; a width of 0 or less leaves the lines
// unbroken. An empty text takes the room of one line.
QSize LeftToRightTextSize(const QFontMetrics& metrics, const QString& text, int flags,
                          int width = 0);

// The tree's item painter: the item's text laid out left to right.
class LeftToRightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A plain-text label painted left to right, and sized for its text as painted.
class LeftToRightLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // What paintEvent hands to the style.
    QString PaintedText() const { return LeftToRight(text()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Flags() const;
    // The frame and margins around the text.
    QSize Around() const;
};

} // namespace plavun::vcl
