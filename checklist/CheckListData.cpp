#include "CheckListData.h"

#include <algorithm>
#include <cstring>

namespace {

// Texts are packed into blocks of this size; a longer text gets a block of its own.
constexpr std::uint32_t kBlockSize = 1u << 20;

} // namespace

TCheckListData::TCheckListData() = default;
TCheckListData::~TCheckListData() = default;

std::uint64_t TCheckListData::Store(std::string_view text) {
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
    const std::uint64_t where = (std::uint64_t(blocks_.size() - 1) << 32) | block.used;
    block.used += size;
    storedBytes_ += size;
    return where;
}

void TCheckListData::Clear() {
    blocks_.clear();
    where_.clear();
    length_.clear();
    checked_.clear();
    where_.shrink_to_fit();
    length_.shrink_to_fit();
    checked_.shrink_to_fit();
    liveBytes_ = storedBytes_ = 0;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsReset();
    }
}

void TCheckListData::Add(std::string_view text) {
    where_.push_back(Store(text));
    length_.push_back(static_cast<std::uint32_t>(text.size()));
    checked_.push_back(0);
    liveBytes_ += text.size();
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsAppended(Count() - 1, Count() - 1);
    }
}

void TCheckListData::CheckAll() {
    std::fill(checked_.begin(), checked_.end(), std::uint8_t(1));
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0 && Count() != 0) {
        listener_->ItemsChanged(0, Count() - 1);
    }
}

std::string_view TCheckListData::Text(std::size_t index) const {
    const std::uint64_t where = where_[index];
    const Block& block = blocks_[where >> 32];
    return {block.data.get() + (where & 0xffffffffu), length_[index]};
}

void TCheckListData::SetText(std::size_t index, std::string_view text) {
    liveBytes_ -= length_[index];
    where_[index] = Store(text);
    length_[index] = static_cast<std::uint32_t>(text.size());
    liveBytes_ += text.size();
    CompactIfWasteful();
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsChanged(index, index);
    }
}

void TCheckListData::SetChecked(std::size_t index, bool checked) {
    if ((checked_[index] != 0) == checked) {
        return;
    }
    checked_[index] = checked ? 1 : 0;
    Changed();
    if (listener_ != nullptr && updateDepth_ == 0) {
        listener_->ItemsChanged(index, index);
    }
}

void TCheckListData::BeginUpdate() {
    ++updateDepth_;
}

void TCheckListData::EndUpdate() {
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

void TCheckListData::Changed() {
    if (updateDepth_ != 0) {
        changedInUpdate_ = true;
    }
}

// Replaced texts leave their old bytes behind; once they outweigh the live texts the
// live ones are packed into fresh blocks.
void TCheckListData::CompactIfWasteful() {
    const std::size_t waste = storedBytes_ - liveBytes_;
    if (waste < kBlockSize || waste < liveBytes_) {
        return;
    }
    std::vector<Block> old;
    old.swap(blocks_);
    storedBytes_ = 0;
    for (std::size_t i = 0; i < where_.size(); ++i) {
        const Block& block = old[where_[i] >> 32];
        where_[i] = Store({block.data.get() + (where_[i] & 0xffffffffu), length_[i]});
    }
}

std::size_t TCheckListData::OverheadBytes() const {
    std::size_t blockSpace = 0;
    for (const Block& block : blocks_) {
        blockSpace += block.capacity;
    }
    return where_.capacity() * sizeof(where_[0]) + length_.capacity() * sizeof(length_[0]) +
           checked_.capacity() * sizeof(checked_[0]) + blocks_.capacity() * sizeof(Block) +
           (blockSpace - liveBytes_);
}
