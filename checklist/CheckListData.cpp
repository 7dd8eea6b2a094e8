#include "checklist/CheckListData.h"

#include <algorithm>
#include <cstring>

namespace plavun::checklist {

namespace {

// Texts are packed into blocks of this size; a longer text gets a block of its own.
constexpr std::uint32_t kBlockSize = 1u << 20;

} // namespace

CheckListData::CheckListData() = default;
CheckListData::~CheckListData() = default;

CheckListData::Item CheckListData::Store(std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
        Block block;
        block.capacity = std::max(kBlockSize, size);
        block.data = std::make_unique<char[]>(block.capacity);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    if (size != 0) {
        std::memcpy(block.data.get() + block.used, text.data(), size);
    }
    Item item;
    item.block = static_cast<std::uint32_t>(blocks_.size() - 1);
    item.offset = block.used;
    item.length = size;
    block.used += size;
    storedBytes_ += size;
    return item;
}

void CheckListData::Clear() {
    blocks_.clear();
    items_.clear();
    items_.shrink_to_fit();
    liveBytes_ = storedBytes_ = 0;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsReset();
    }
}

void CheckListData::Add(std::string_view text) {
    items_.push_back(Store(text));
    liveBytes_ += text.size();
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

std::string_view CheckListData::Text(std::size_t index) const {
    const Item& item = items_[index];
    return {blocks_[item.block].data.get() + item.offset, item.length};
}

void CheckListData::SetText(std::size_t index, std::string_view text) {
    liveBytes_ -= items_[index].length;
    const bool checked = items_[index].checked;
    items_[index] = Store(text);
    items_[index].checked = checked;
    liveBytes_ += text.size();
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

// Replaced texts leave their old bytes behind; once they outweigh the live texts the
// live ones are packed into fresh blocks.
void CheckListData::CompactIfWasteful() {
    const std::size_t waste = storedBytes_ - liveBytes_;
    if (waste < kBlockSize || waste < liveBytes_) {
        return;
    }
    std::vector<Block> old;
    old.swap(blocks_);
    storedBytes_ = 0;
    for (Item& item : items_) {
        const bool checked = item.checked;
        item = Store({old[item.block].data.get() + item.offset, item.length});
        item.checked = checked;
    }
}

std::size_t CheckListData::OverheadBytes() const {
    std::size_t blockSpace = 0;
    for (const Block& block : blocks_) {
        blockSpace += block.capacity;
    }
    return items_.capacity() * sizeof(Item) + blocks_.capacity() * sizeof(Block) +
           (blockSpace - liveBytes_);
}

} // namespace plavun::checklist
