// The item painter of TRzCheckList (Raize Components' check list stand-in).
#include "raize/RzCheckListDelegate.h"

#include <QApplication>
#include <QPainter>

#include "raize/RzFlatPaint.h"

TRzCheckList::ItemDelegate::ItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Both paint and TRzCheckList::PaintedText come through here, so the text reported is the text
// painted.
void TRzCheckList::ItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                                 const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // An item without display text stays empty instead of gaining two bare control characters;
    // "ab" becomes U+202D, a, b, U+202C.
    if (option->features & QStyleOptionViewItem::HasDisplay) {
        option->text = QChar(0x202D) + option->text + QChar(0x202C);
    }
    option->direction = Qt::LeftToRight;
}

// Neither text nor font is measured, which keeps the rows equal as the list's
// setUniformItemSizes(true) requires.
QSize TRzCheckList::ItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {0, height_};
}

void TRzCheckList::ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // The option passed in is const and holds no item data yet, so a copy is filled in.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // The style's own check box square, drawn over flat.
    if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
        // Taken from the same filled-in item the style has just drawn, so the flat square lands
        // exactly on the style's own; it has to come after that drawing.
        const QRect box =
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
        const bool enabled = item.state & QStyle::State_Enabled;
        plavun::raize::DrawFlatCheckBox(*painter, box, item.palette, item.checkState, enabled,
                                        false);
    }
}
