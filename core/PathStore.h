#pragma once
// Whole paths kept without repeating their directories. A path is held as a
// directory and the rest (its last name): the directory is a chain of pieces, each
// ending just after a separator, shared by every path below it, so that a list of a
// million paths in a few thousand directories keeps each directory's bytes once. The
// bytes live in large blocks. A path whose directory is, or is near, the one of the
// path before (as a walk reports them, one directory after another) finds it by
// comparing with that one alone; any other path makes the directories it does not
// share with it anew, so paths in any order are kept exactly, at worst with some
// directories twice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::paths {

// What the maker of a path may tell a PathStore of it: its first Length bytes are its
// directory (everything up to and with its last separator), and every path given with
// the same Serial has the same directory, so that the store need not compare it with
// the directory before. A Serial of 0 tells nothing.
struct DirectoryHint {
    std::uint64_t Serial = 0;
    std::size_t Length = 0;
};

class PathStore {
public:
    // A directory of the store; kTop is the empty one (of a path with no separator).
    using Directory = std::uint32_t;
    static constexpr Directory kTop = 0;
    // Where a piece's bytes lie in the blocks.
    struct Piece {
        std::uint32_t Block = 0;
        std::uint32_t Offset = 0;
    };
    // A piece is at most this long: a longer name is held in several.
    static constexpr std::size_t kMaxPiece = 0xFFFF;

    PathStore();
    PathStore(const PathStore& other);
    PathStore& operator=(const PathStore& other);
    PathStore(PathStore&&) noexcept = default;
    PathStore& operator=(PathStore&&) noexcept = default;
    ~PathStore();

    // Everything given back.
    void Clear();

    // The directory of `path`: everything up to and with its last separator, then as
    // much of the rest as leaves at most kMaxPiece bytes; `rest` is set to those.
    Directory DirectoryOf(std::string_view path, std::string_view& rest, DirectoryHint hint = {});
    // A copy of `bytes` (at most kMaxPiece of them).
    Piece Store(std::string_view bytes) {
        if (blocks_.empty() || blocks_.back().Capacity - blocks_.back().Used < bytes.size()) {
            NewBlock(bytes.size());
        }
        Block& block = blocks_.back();
        const Piece piece{static_cast<std::uint32_t>(blocks_.size() - 1),
                          static_cast<std::uint32_t>(block.Used)};
        if (!bytes.empty()) {
            std::memcpy(block.Data.get() + block.Used, bytes.data(), bytes.size());
        }
        block.Used += bytes.size();
        return piece;
    }

    std::string_view Bytes(Piece piece, std::size_t length) const {
        return {blocks_[piece.Block].Data.get() + piece.Offset, length};
    }
    // The length of a directory's path.
    std::size_t Length(Directory directory) const { return nodes_[directory].PathLength; }
    // The whole path of `directory` followed by the `length` bytes of `piece`.
    std::string Path(Directory directory, Piece piece, std::size_t length) const;

    // Bytes held: the blocks, the directories and the bookkeeping.
    std::size_t HeldBytes() const;

private:
    struct Node {
        Directory Parent = kTop;
        std::uint32_t PathLength = 0;
        Piece Bytes;
        std::uint16_t Length = 0;
    };
    Directory Subdirectory(Directory parent, std::string_view piece);
    // A block with room for at least `bytes` more.
    void NewBlock(std::size_t bytes);
    // DirectoryOf for a path outside the directory of the path before, whose
    // directory ends at `end`.
    Directory Chain(std::string_view path, std::string_view& rest, std::size_t end);

    std::deque<Node> nodes_; // nodes_[kTop] is the empty directory
    struct Block {
        std::unique_ptr<char[]> Data;
        std::size_t Capacity = 0; // from 16 KiB, doubling, to 1 MiB
        std::size_t Used = 0;
    };
    std::vector<Block> blocks_;
    std::size_t blockBytes_ = 0; // of all blocks
    // The directories of the last path, outermost first (kTop at the front), the
    // lengths of their paths, and the last path's directory itself.
    std::vector<Directory> chain_;
    std::vector<std::size_t> chainEnds_;
    std::string chainText_;
    std::uint64_t chainSerial_ = 0; // of the hint the chain's directory was last given with
};

} // namespace plavun::paths
