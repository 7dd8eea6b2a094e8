#pragma once
// The items of the result list, kept apart from any widget: a path (host bytes,
// exactly as found) and a two-state check mark per item. A million items cost the
// path bytes plus a few bytes each; texts live in large shared blocks.

#include <cstddef>
#include <cstdint>
#include <memory>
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

    std::size_t Count() const { return items_.size(); }
    void Clear();
    // Appends an unchecked item.
    void Add(std::string_view text);
    void CheckAll();

    // The view stays valid until the list is next changed.
    std::string_view Text(std::size_t index) const;
    // Replaces the text; the check state stays.
    void SetText(std::size_t index, std::string_view text);
    bool Checked(std::size_t index) const { return items_[index].checked; }
    void SetChecked(std::size_t index, bool checked);

    void BeginUpdate();
    void EndUpdate();
    void SetListener(Listener* listener) { listener_ = listener; }

    // Bytes held beyond the texts themselves (index, states, unused block space).
    std::size_t OverheadBytes() const;

private:
    // One item: where its text lies and its mark, in 16 bytes.
    struct Item {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool checked = false;
    };

    struct Block {
        std::unique_ptr<char[]> data;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;
    };
    // Copies the text into the last block (a new one when it does not fit) and gives
    // an unchecked item that points at it.
    Item Store(std::string_view text);
    void CompactIfWasteful();
    void Changed();

    std::vector<Block> blocks_;
    std::vector<Item> items_;
    std::size_t liveBytes_ = 0;
    std::size_t storedBytes_ = 0;
    int updateDepth_ = 0;
    bool changedInUpdate_ = false;
    Listener* listener_ = nullptr;
};

} // namespace plavun::checklist
