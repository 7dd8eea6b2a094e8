/*
 * Keeps each path as pieces in store_ and one Item per path in chunks_. Add, SetText and
 * compaction make their items through Store, so store_ and the items that point into it have to
 * change together. Every change is followed by Changed, which leaves a mark while an update is
 * open; the listener is told at once only when updateDepth_ is 0, otherwise EndUpdate turns the
 * mark into a single ItemsReset.
 */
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

// DirectoryOf returns the directory and leaves the rest of the text in `name`. The item comes back
// unchecked, so callers that replace an item must put its mark back.
CheckListData::Item CheckListData::Store(std::string_view text, paths::DirectoryHint hint) {
    std::string_view name;
    Item item;
    item.directory = store_.DirectoryOf(text, name, hint);
    item.name = store_.Store(name);
    item.length = static_cast<std::uint16_t>(name.size());
    return item;
}

void CheckListData::Clear() {
    store_.Clear();
    chunks_.clear();
    chunks_.shrink_to_fit();
    count_ = 0;
    replaced_ = 0;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsReset();
    }
}

void CheckListData::Add(std::string_view text, paths::DirectoryHint hint) {
    // True when every chunk is full: at count_ 0 with no chunks, and again at 4096 with one.
    if (count_ == chunks_.size() * kChunk) {
        chunks_.push_back(std::make_unique<Item[]>(kChunk));
    }
    // The right side is evaluated first, so count_ stays as it was if Store throws.
    At(count_++) = Store(text, hint);
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsAppended(Count() - 1, Count() - 1);
    }
}

void CheckListData::CheckAll() {
    for (std::size_t i = 0; i < count_; ++i) {
        At(i).checked = true;
    }
    Changed();
    // On an empty list Count() - 1 would wrap round, so nothing is told.
    if (listener_ != nullptr && updateDepth_ == 0 && Count() != 0) {
        listener_->ItemsChanged(0, Count() - 1);
    }
}

std::string CheckListData::Text(std::size_t index) const {
    const Item& item = At(index);
    return store_.Path(item.directory, item.name, item.length);
}

void CheckListData::SetText(std::size_t index, std::string_view text) {
    const std::size_t before = store_.HeldBytes();
    Item& item = At(index);
    const bool checked = item.checked;
    item = Store(text);
    item.checked = checked;
    replaced_ += store_.HeldBytes() - before;
    CompactIfWasteful();
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsChanged(index, index);
    }
}

void CheckListData::SetChecked(std::size_t index, bool checked) {
    if (At(index).checked == checked) {
        return;
    }
    At(index).checked = checked;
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
        // Cleared before the call, so an update the listener opens itself starts unmarked.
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
    // With 3 MiB replaced, a store of 8 MiB is left alone (3 < 4) and one of 5 MiB is packed (3 >=
    // 2.5).
    if (replaced_ < kLeastWaste || replaced_ < store_.HeldBytes() / 2) {
        return;
    }
    // The items still refer to the old pieces, so the old store must live until the loop has read
    // each path from it.
    paths::PathStore old = std::move(store_);
    store_ = paths::PathStore();
    for (std::size_t i = 0; i < count_; ++i) {
        Item& item = At(i);
        const bool checked = item.checked;
        item = Store(old.Path(item.directory, item.name, item.length));
        item.checked = checked;
    }
    replaced_ = 0;
}

std::size_t CheckListData::HeldBytes() const {
    return store_.HeldBytes() + chunks_.size() * kChunk * sizeof(Item) +
           chunks_.capacity() * sizeof(chunks_[0]);
}

} // namespace plavun::checklist
