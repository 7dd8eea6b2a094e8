#include "checklist/CheckListData.h"

#include <utility>

namespace plavun::checklist {

namespace {

// The store is packed afresh when replaced texts have grown it by more than half of
// what it holds, and by more than this.
constexpr std::size_t kLeastWaste = std::size_t{1} << 20;

} // namespace

CheckListData::CheckListData() = default;
CheckListData::~CheckListData() = default;

CheckListData::Item CheckListData::Store(std::string_view text) {
    std::string_view name;
    Item item;
    item.directory = store_.DirectoryOf(text, name);
    item.name = store_.Store(name);
    item.length = static_cast<std::uint16_t>(name.size());
    return item;
}

void CheckListData::Clear() {
    store_.Clear();
    items_.clear();
    items_.shrink_to_fit();
    replaced_ = 0;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsReset();
    }
}

void CheckListData::Add(std::string_view text) {
    items_.push_back(Store(text));
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsAppended(Count() - 1, Count() - 1);
    }
}

void CheckListData::CheckAll() {
    for (Item& item : items_) {
        item.checked = true;
    }
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0 && Count() != 0) {
        listener_->ItemsChanged(0, Count() - 1);
    }
}

std::string CheckListData::Text(std::size_t index) const {
    const Item& item = items_[index];
    return store_.Path(item.directory, item.name, item.length);
}

void CheckListData::SetText(std::size_t index, std::string_view text) {
    const std::size_t before = store_.HeldBytes();
    const bool checked = items_[index].checked;
    items_[index] = Store(text);
    items_[index].checked = checked;
    replaced_ += store_.HeldBytes() - before;
    CompactIfWasteful();
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsChanged(index, index);
    }
}

void CheckListData::SetChecked(std::size_t index, bool checked) {
    if (items_[index].checked == checked) {
        return;
    }
    items_[index].checked = checked;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsChanged(index, index);
    }
}

void CheckListData::BeginUpdate() {
    ++updateDepth_;
}

void CheckListData::EndUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ != 0) {
        return;
    }
    if (changedInUpdate_) {
        changedInUpdate_ = false;
        if (listener_ != nullptr) {
            listener_->ItemsReset();
        }
    }
}

void CheckListData::Changed() {
    if (updateDepth_ != 0) {
        changedInUpdate_ = true;
    }
}

// Replaced texts leave their old pieces behind (and the new ones may repeat
// directories the store has elsewhere); once that outweighs half of the store the
// texts are stored afresh, in order.
void CheckListData::CompactIfWasteful() {
    if (replaced_ < kLeastWaste || replaced_ < store_.HeldBytes() / 2) {
        return;
    }
    paths::PathStore old = std::move(store_);
    store_ = paths::PathStore();
    for (Item& item : items_) {
        const bool checked = item.checked;
        item = Store(old.Path(item.directory, item.name, item.length));
        item.checked = checked;
    }
    replaced_ = 0;
}

std::size_t CheckListData::HeldBytes() const {
    // A deque's items sit in blocks of 512 bytes, each with a pointer in its map.
    constexpr std::size_t kPerBlock = 512 / sizeof(Item);
    const std::size_t blocks = items_.size() / kPerBlock + 1;
    return store_.HeldBytes() + blocks * (512 + sizeof(Item*));
}

} // namespace plavun::checklist
