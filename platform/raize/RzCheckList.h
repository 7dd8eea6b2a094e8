#pragma once
// Stand-in for Raize Components' TRzCheckList: a list with a check box per item.

#include <QListView>

#include "checklist/CheckListData.h"

// A list with a two-state check box per item and a flat frame, a view over a
// CheckListData held outside the widget. Item texts are shown as plain text in their
// display form, painted left to right whatever their script; item height is 15 pixels. A click on
// an item's box, or Space on the current item, toggles it.
//
// Every item is as wide as the list; a text too long for it is shortened in the middle
// (textElideMode). Only the rows being painted are turned into text. A list longer
// than kLayoutBatch rows is laid out kLayoutBatch rows at a time as events are
// processed, so its first rows paint at once.
class TRzCheckList : public QListView {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    explicit TRzCheckList(QWidget* parent = nullptr);
    ~TRzCheckList() override;

    // The list's items; the list creates and owns one of its own.
    plavun::checklist::CheckListData& Items();
    const plavun::checklist::CheckListData& Items() const;

    // Height of every item in pixels, 15 unless set.
    static constexpr int kDefaultItemHeight = 15;
    static constexpr int kLayoutBatch = 10000;
    int ItemHeight() const;
    void SetItemHeight(int height);

    // The text item `row` is painted with: its display form inside a LEFT-TO-RIGHT
    // OVERRIDE, so that every character shows in the order it is stored.
    QString PaintedText(int row) const;

protected:
    bool event(QEvent* event) override;

private:
    class ItemModel;
    class ItemDelegate;
    ItemModel* model_;
    ItemDelegate* delegate_;
};
