#pragma once
// The item painter of TRzCheckList (Raize Components' check list stand-in): fixed-height
// rows, plain text, a flat check box square.

#include <QStyledItemDelegate>

#include "raize/RzCheckList.h"

class TRzCheckList::ItemDelegate final : public QStyledItemDelegate {
public:
    explicit ItemDelegate(QObject* parent);

    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }

    // Every row has the same size; a zero width lets the list make it as wide as itself.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The item's text inside a LEFT-TO-RIGHT OVERRIDE: the display form holds no
    // direction controls, but letters of right-to-left scripts would still reorder a
    // path around them; this way every character is painted in the order it is stored.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int height_ = TRzCheckList::kDefaultItemHeight;
};
