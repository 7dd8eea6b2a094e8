// Painting names left to right, whatever script they are in, and measuring them as
// they are painted.

#include "vcl/LeftToRightText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace plavun::vcl {

// An empty text comes back empty, without marks, so nothing is laid out for it.
QString LeftToRight(const QString& text) {
    constexpr QChar kLeftToRightOverride(0x202D);
    constexpr QChar kPopDirectionalFormatting(0x202C);
    if (text.isEmpty()) {
        return text;
    }
    // The split keeps empty lines, so every break comes back where it was. For "a\n\nb" the
    // reserve is 4 + 2 * 3 = 10: two letters, two breaks and three pairs of marks.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QString painted;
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

QSize LeftToRightTextSize(const QFontMetrics& metrics, const QString& text, int flags, int width) {
    // What the style's drawItemText lays out: the same call without a painter.
    constexpr int kUnbounded = 1 << 24;
    // With no width there is nothing to wrap against, so only the text's own breaks start new
    // lines.
    if (width <= 0) {
        flags &= ~Qt::TextWordWrap;
    }
    // A space stands in for an empty text to get the height of one line; its width is then given
    // back as 0.
    const QString painted = LeftToRight(text.isEmpty() ? QStringLiteral(" ") : text);
    const QRect room(0, 0, width > 0 ? width : kUnbounded, kUnbounded);
    const QSize size = metrics.boundingRect(room, flags, painted).size();
    return {text.isEmpty() ? 0 : size.width(), size.height()};
}

void LeftToRightDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the option used for painting and measuring changes; the model keeps its text unmarked.
    // QStyledItemDelegate's sizeHint also calls this method, so items are measured with the marks
    // in.
    if (option->features & QStyleOptionViewItem::HasDisplay) {
        option->text = LeftToRight(option->text);
    }
    option->direction = Qt::LeftToRight;
}

// Measuring and painting both take their flags from here; if they differed, the text could break
// into more lines than the label has room for.
int LeftToRightLabel::Flags() const {
    return int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
}

QSize LeftToRightLabel::Around() const {
    const QMargins frame = contentsMargins();
    return {frame.left() + frame.right() + 2 * margin(),
            frame.top() + frame.bottom() + 2 * margin()};
}

QSize LeftToRightLabel::sizeHint() const {
    // Here the text decides both dimensions. A wrapping label gets only its width from QLabel, and
    // heightForWidth adds the frame and margins to the height itself.
    if (!wordWrap()) {
        return LeftToRightTextSize(fontMetrics(), text(), Flags()) + Around();
    }
    // A label that wraps keeps the width QLabel picks for it, with the height its
    // text takes at that width.
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize LeftToRightLabel::minimumSizeHint() const {
    if (!wordWrap()) {
        return sizeHint();
    }
    const int width = QLabel::minimumSizeHint().width();
    return {width, heightForWidth(width)};
}

int LeftToRightLabel::heightForWidth(int width) const {
    if (!wordWrap()) {
        return sizeHint().height();
    }
    const QSize around = Around();
    // The text gets what the frame and margins leave: a width of 100 with a margin of 4 and no
    // frame leaves 92. The floor of 1 matters because 0 or less would mean unbroken lines, and a
    // very narrow label would report too small a height.
    return LeftToRightTextSize(fontMetrics(), text(), Flags(), std::max(1, width - around.width()))
               .height() +
           around.height();
}

void LeftToRightLabel::paintEvent(QPaintEvent* event) {
    // QFrame's handler is called, not QLabel's, which would draw the text a second time in its
    // unmarked order.
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, Flags(), option.palette, isEnabled(), PaintedText(),
                          foregroundRole());
}

} // namespace plavun::vcl
