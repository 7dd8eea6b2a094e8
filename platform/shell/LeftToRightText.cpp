// Painting names left to right, whatever script they are in.

#include "shell/LeftToRightText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace plavun::shell {

// Adds directional override characters to names as they are painted, so the stored text keeps none
// of them. The delegate changes the option a view paints an item from, the label the string it
// hands to the style. Each line gets its own pair, since a line feed ends a bidirectional
// paragraph and any override open in it.
QString LeftToRight(const QString& text) {
    constexpr QChar kLeftToRightOverride(0x202D);
    constexpr QChar kPopDirectionalFormatting(0x202C);
    if (text.isEmpty()) {
        return text;
    }
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QString painted;
    // Two marks a line: "a\nb" needs 3 + 2 * 2 = 7 characters.
    painted.reserve(text.size() + 2 * lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            painted += u'\n';
        }
        painted += kLeftToRightOverride;
        painted += lines[i];
        painted += kPopDirectionalFormatting;
    }
    return painted;
}

void LeftToRightDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasDisplay) {
        option->text = LeftToRight(option->text);
    }
    option->direction = Qt::LeftToRight;
}

void LeftToRightLabel::paintEvent(QPaintEvent* event) {
    // Draws the frame alone; QLabel's own paintEvent would also draw the text, without the
    // override.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    int flags = int(alignment());
    if (wordWrap()) {
        flags |= Qt::TextWordWrap;
    }
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), PaintedText(),
                          foregroundRole());
}

} // namespace plavun::shell
