#pragma once
// The items of the result list, kept apart from any widget: a path (host bytes,
// exactly as found) and a two-state check mark per item. The paths are kept without
// repeating their directories (PathStore.h): a million items in a scanned tree cost
// their last names' bytes and some twenty bytes each.

#include "core/PathStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::checklist {

class CheckListData {
public:
    // Told of every change so that a view can follow. Between BeginUpdate and the
    // last EndUpdate nothing is told; EndUpdate then tells ItemsReset once if
    // anything changed.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void ItemsReset() = 0;
        virtual void ItemsAppended(std::size_t first, std::size_t last) = 0;
        virtual void ItemsChanged(std::size_t first, std::size_t last) = 0;
    };

    CheckListData();
    ~CheckListData();
    CheckListData(const CheckListData&) = delete;
    CheckListData& operator=(const CheckListData&) = delete;

    std::size_t Count() const { return count_; }
    void Clear();
    // Appends an unchecked item; `hint` is what the text's maker tells of its
    // directory (DirectoryHint, PathStore.h).
    void Add(std::string_view text, paths::DirectoryHint hint = {});
    void CheckAll();

    // The whole path, made from the pieces it is kept in.
    std::string Text(std::size_t index) const;
    // Replaces the text; the check state stays.
    void SetText(std::size_t index, std::string_view text);
    bool Checked(std::size_t index) const { return At(index).checked; }
    void SetChecked(std::size_t index, bool checked);

    void BeginUpdate();
    void EndUpdate();
    void SetListener(Listener* listener) { listener_ = listener; }

    // Bytes held for the items, their texts included (the paths' pieces, the index,
    // the states and the unused room).
    std::size_t HeldBytes() const;

private:
    // One item: its directory, where the rest of its text lies and its mark, in 16
    // bytes.
    struct Item {
        paths::PathStore::Directory directory = paths::PathStore::kTop;
        paths::PathStore::Piece name;
        std::uint16_t length = 0;
        bool checked = false;
    };

    // An unchecked item for the text, stored.
    Item Store(std::string_view text, paths::DirectoryHint hint = {});
    void CompactIfWasteful();
    void Changed();

    paths::PathStore store_;
    Item& At(std::size_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const Item& At(std::size_t index) const { return chunks_[index / kChunk][index % kChunk]; }

    // The items in chunks: growing never moves them, so the list never holds twice
    // itself, and the room left is at most a chunk.
    static constexpr std::size_t kChunk = 4096;
    std::vector<std::unique_ptr<Item[]>> chunks_;
    std::size_t count_ = 0;
    // What the store grew by in SetText since it was last packed.
    std::size_t replaced_ = 0;
    int updateDepth_ = 0;
    bool changedInUpdate_ = false;
    Listener* listener_ = nullptr;
};

} // namespace plavun::checklist
