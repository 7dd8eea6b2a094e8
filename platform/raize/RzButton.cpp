// Stand-in for Raize Components' TRzButton.
#include "raize/RzButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "raize/RzFlatPaint.h"

namespace {

constexpr int kDefaultWidth = 75;

} // namespace

TRzButton::TRzButton(QWidget* parent) : QPushButton(parent) {
    resize(kDefaultWidth, kDefaultHeight);
}

// The caption's natural width counts only above 75, and the height is 25 whatever the font: a
// caption needing 60 pixels gives 75 x 25, one needing 110 gives 110 x 25.
QSize TRzButton::sizeHint() const {
    const QSize base = QPushButton::sizeHint();
    return {qMax(base.width(), kDefaultWidth), kDefaultHeight};
}

void TRzButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A checked button (State_On) looks the same as one held down.
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);

    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), down ? face.darker(112) : face);
    if (hasFocus()) {
        QPalette focused = palette();
        // The focus colour goes into a copy of the palette, since changing the widget's own from
        // inside a paint event would ask for another repaint.
        focused.setColor(QPalette::Dark, palette().color(QPalette::Shadow));
        plavun::raize::DrawFlatFrame(painter, rect(), focused);
    } else {
        plavun::raize::DrawFlatFrame(painter, rect(), palette());
    }

    QStyleOptionButton label = option;
    label.state &= ~QStyle::State_HasFocus;
    // Measured from `option`, whose rect is still the whole button.
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
}
