// Stand-in for Raize Components' TRzCheckBox.
#include "raize/RzCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "raize/RzFlatPaint.h"

TRzCheckBox::TRzCheckBox(QWidget* parent) : QCheckBox(parent) {}

// Asks the style the same question as paintEvent, so the two agree on the square's place; change
// them together.
QRect TRzCheckBox::IndicatorRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
}

void TRzCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    plavun::raize::DrawFlatCheckBox(
        painter, style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this), palette(),
        checkState(), isEnabled(), isDown());

    // The caption gets a copy because `option` must keep the whole widget's rect for the focus
    // query below.
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the base part (state, rect, palette and the like), as the two option types
        // share no more than that; the rect is then replaced.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
