// Stand-in for Raize Components' TRzGroupBox.
#include "raize/RzGroupBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "raize/RzFlatPaint.h"

namespace {

// The caption starts this far from the left edge, as classic group boxes place it.
constexpr int kCaptionLeft = 8;

int TextFlags(const QWidget& widget) {
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QStyleOption option;
    option.initFrom(&widget);
    if (!widget.style()->styleHint(QStyle::SH_UnderlineShortcut, &option, &widget)) {
        flags |= Qt::TextHideMnemonic;
    }
    return flags;
}

} // namespace

TRzGroupBox::TRzGroupBox(QWidget* parent) : QGroupBox(parent) {}

QRect TRzGroupBox::CaptionRect() const {
    if (title().isEmpty()) {
        return {};
    }
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, title()).width();
    const int room = qMax(0, this->width() - 2 * kCaptionLeft);
    return {kCaptionLeft, 0, qMin(width, room), metrics.height()};
}

QRect TRzGroupBox::FrameRect() const {
    // The frame line runs through the middle of the caption, caption or not.
    const int top = qMax(0, fontMetrics().height() / 2 - 1);
    return {0, top, width(), qMax(0, height() - top)};
}

void TRzGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    plavun::raize::DrawFlatFrame(painter, FrameRect(), palette());
    const QRect caption = CaptionRect();
    if (caption.isEmpty()) {
        return;
    }
    painter.fillRect(caption, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, caption, TextFlags(*this), palette(), isEnabled(), title(),
                          foregroundRole());
}
