// Stand-in for Raize Components' TRzCheckList.
#include "raize/RzCheckList.h"

#include <QEvent>
#include <QPainter>

#include "raize/RzCheckListDelegate.h"
#include "raize/RzCheckListModel.h"
#include "raize/RzFlatPaint.h"

TRzCheckList::TRzCheckList(QWidget* parent)
    : QListView(parent), model_(new ItemModel(this)), delegate_(new ItemDelegate(this)) {
    // A plain one-pixel frame; event() paints it in the flat frame colour.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setUniformItemSizes(true);
    // A long list is laid out a batch at a time between events: a million rows paint
    // at once, and the rest of the layout follows while the window stays responsive.
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideMiddle);
    setLayoutDirection(Qt::LeftToRight);
    setItemDelegate(delegate_);
    setModel(model_);
}

TRzCheckList::~TRzCheckList() {
    // The view lets go of the model and delegate before they go.
    setModel(nullptr);
}

QString TRzCheckList::PaintedText(int row) const {
    QStyleOptionViewItem option;
    option.initFrom(this);
    delegate_->initStyleOption(&option, model_->index(row, 0));
    return option.text;
}

plavun::checklist::CheckListData& TRzCheckList::Items() {
    return model_->Items();
}

const plavun::checklist::CheckListData& TRzCheckList::Items() const {
    return model_->Items();
}

int TRzCheckList::ItemHeight() const {
    return delegate_->Height();
}

void TRzCheckList::SetItemHeight(int height) {
    if (height < 1 || height == delegate_->Height()) {
        return;
    }
    delegate_->SetHeight(height);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

bool TRzCheckList::event(QEvent* event) {
    const bool result = QListView::event(event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        plavun::raize::DrawFlatFrame(painter, rect(), palette());
    }
    return result;
}
