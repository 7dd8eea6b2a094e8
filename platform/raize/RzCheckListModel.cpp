// The item model behind TRzCheckList (Raize Components' check list stand-in).
#include "raize/RzCheckListModel.h"

#include <climits>

#include "translit/HostNames.h"

namespace {

// Shows a check list's items to Qt views as one column of checkable rows, and turns the data's
// change notices into model signals. rows_ is the count the views have been told of, and it
// changes only between a begin and an end call. Reads and edits pass through ItemRow first, which
// refuses an index that the model or the data can't back. Counts stop at INT_MAX because Qt
// numbers rows with int.
int RowsOf(const plavun::checklist::CheckListData& items) {
    return items.Count() > std::size_t(INT_MAX) ? INT_MAX : int(items.Count());
}

} // namespace

TRzCheckList::ItemModel::ItemModel(QObject* parent) : QAbstractListModel(parent) {
    items_.SetListener(this);
}

TRzCheckList::ItemModel::~ItemModel() {
    items_.SetListener(nullptr);
}

QModelIndex TRzCheckList::ItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || row >= rows_ || column != 0 || parent.isValid()) {
        return {};
    }
    return createIndex(row, 0);
}

int TRzCheckList::ItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TRzCheckList::ItemModel::ItemRow(const QModelIndex& index) const {
    // Both counts are checked because they can differ during an update: with rows_ at 5 and 3
    // items left, row 4 gives -1 instead of reading past the data.
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 0 ||
        index.row() >= rows_ || std::size_t(index.row()) >= items_.Count()) {
        return -1;
    }
    return index.row();
}

QVariant TRzCheckList::ItemModel::data(const QModelIndex& index, int role) const {
    const int row = ItemRow(index);
    if (row < 0) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        const std::string shown = plavun::translit::DisplayUtf8(items_.Text(std::size_t(row)));
        return QString::fromUtf8(shown.data(), qsizetype(shown.size()));
    }
    case Qt::CheckStateRole:
        return items_.Checked(std::size_t(row)) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool TRzCheckList::ItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = ItemRow(index);
    if (row < 0 || role != Qt::CheckStateRole) {
        return false;
    }
    // Two states only: anything but Checked clears the mark.
    items_.SetChecked(std::size_t(row), value.toInt() == Qt::Checked);
    // No dataChanged is emitted here; in this class that signal comes from ItemsChanged.
    return true;
}

Qt::ItemFlags TRzCheckList::ItemModel::flags(const QModelIndex& index) const {
    if (ItemRow(index) < 0) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void TRzCheckList::ItemModel::ItemsReset() {
    beginResetModel();
    rows_ = RowsOf(items_);
    endResetModel();
}

void TRzCheckList::ItemModel::ItemsAppended(std::size_t first, std::size_t last) {
    const int rows = RowsOf(items_);
    // An insert must start right after the announced rows. With rows_ at 3 and 6 items, a notice
    // for 3 to 5 inserts those rows; one starting at 4 would leave a gap, so the whole model is
    // reset.
    if (first != std::size_t(rows_) || last < first || last >= std::size_t(rows)) {
        ItemsReset();
        return;
    }
    beginInsertRows(QModelIndex(), rows_, int(last));
    rows_ = int(last) + 1;
    endInsertRows();
}

void TRzCheckList::ItemModel::ItemsChanged(std::size_t first, std::size_t last) {
    if (rows_ == 0 || first > last || first >= std::size_t(rows_)) {
        return;
    }
    // Only announced rows may be signalled: with 5 rows, a change of 3 to 9 is reported as 3 to 4.
    const int end = last >= std::size_t(rows_) ? rows_ - 1 : int(last);
    emit dataChanged(index(int(first)), index(end), {Qt::DisplayRole, Qt::CheckStateRole});
}
