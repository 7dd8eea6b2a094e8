#pragma once
// The item model behind TRzCheckList (Raize Components' check list stand-in): a Qt
// list model over the list's CheckListData, following it as its listener.

#include <QAbstractListModel>

#include "raize/RzCheckList.h"

class TRzCheckList::ItemModel final : public QAbstractListModel,
                                      public plavun::checklist::CheckListData::Listener {
public:
    explicit ItemModel(QObject* parent);
    ~ItemModel() override;

    plavun::checklist::CheckListData& Items() { return items_; }

    // The view asks for every row's index when it lays the list out: answer without
    // the generic range checks' extra calls.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void ItemsReset() override;
    void ItemsAppended(std::size_t first, std::size_t last) override;
    void ItemsChanged(std::size_t first, std::size_t last) override;

private:
    // The row of `index` when it names an item the data still has, else -1.
    int ItemRow(const QModelIndex& index) const;

    plavun::checklist::CheckListData items_;
    // Rows announced to the views so far; the data may be ahead of it inside an update.
    int rows_ = 0;
};
