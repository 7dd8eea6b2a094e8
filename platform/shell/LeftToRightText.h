#pragma once
// Painting names left to right: the display form of a name holds no character that
// steers the text's direction, but letters of right-to-left scripts still make Qt's
// bidirectional layout reorder a path around them. These widgets paint their text
// inside a LEFT-TO-RIGHT OVERRIDE, so every character shows in the order it is stored;
// the text they hold and report stays as it was.

#include <QLabel>
#include <QString>
#include <QStyledItemDelegate>

namespace plavun::shell {

// Each line of `text` between LEFT-TO-RIGHT OVERRIDE and POP DIRECTIONAL FORMATTING.
QString LeftToRight(const QString& text);

// The tree's item painter: the item's text laid out left to right.
class LeftToRightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A plain-text label painted left to right.
class LeftToRightLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // What paintEvent hands to the style.
    QString PaintedText() const { return LeftToRight(text()); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace plavun::shell
