#include "core/PathStore.h"

#include "core/Paths.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plavun::paths {

namespace {

constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
constexpr std::size_t kLastBlock = std::size_t{1} << 20;

bool HasSeparator(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (std::memchr(text.data(), '/', text.size()) != nullptr) {
        return true;
    }
    return kWindows && std::memchr(text.data(), '\\', text.size()) != nullptr;
}

// How many bytes at the start of a and b are the same: eight at a time.
std::size_t CommonLength(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            break;
        }
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

} // namespace

PathStore::PathStore() {
    Clear();
}

PathStore::PathStore(const PathStore& other)
    : nodes_(other.nodes_), blockBytes_(other.blockBytes_), chain_(other.chain_),
      chainEnds_(other.chainEnds_), chainText_(other.chainText_), chainSerial_(other.chainSerial_) {
    blocks_.reserve(other.blocks_.size());
    for (const Block& block : other.blocks_) {
        Block& copy = blocks_.emplace_back();
        copy.Data.reset(new char[block.Capacity]);
        copy.Capacity = block.Capacity;
        copy.Used = block.Used;
        if (block.Used != 0) {
            std::memcpy(copy.Data.get(), block.Data.get(), block.Used);
        }
    }
}

PathStore& PathStore::operator=(const PathStore& other) {
    if (this != &other) {
        PathStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PathStore::~PathStore() = default;

void PathStore::Clear() {
    nodes_.clear();
    nodes_.emplace_back();
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockBytes_ = 0;
    chain_.assign(1, kTop);
    chainEnds_.assign(1, 0);
    chainText_.clear();
    chainText_.shrink_to_fit();
    chainSerial_ = 0;
}

void PathStore::NewBlock(std::size_t bytes) {
    Block block;
    block.Capacity = std::max(
        blocks_.empty() ? kFirstBlock : std::min(blocks_.back().Capacity * 2, kLastBlock), bytes);
    // Left uninitialised: only what is stored is ever read, and pages never written
    // cost nothing.
    block.Data.reset(new char[block.Capacity]);
    blockBytes_ += block.Capacity;
    blocks_.push_back(std::move(block));
}

PathStore::Directory PathStore::Subdirectory(Directory parent, std::string_view piece) {
    Node node;
    node.Parent = parent;
    node.PathLength = static_cast<std::uint32_t>(nodes_[parent].PathLength + piece.size());
    node.Bytes = Store(piece);
    node.Length = static_cast<std::uint16_t>(piece.size());
    nodes_.push_back(node);
    return static_cast<Directory>(nodes_.size() - 1);
}

PathStore::Directory PathStore::DirectoryOf(std::string_view path, std::string_view& rest,
                                            DirectoryHint hint) {
    Directory directory = kTop;
    const std::size_t known = chainText_.size();
    if (hint.Serial != 0 && hint.Serial == chainSerial_ && hint.Length == known &&
        known <= path.size()) {
        // The directory the path before was given with, its maker says.
        directory = chain_.back();
        rest = path.substr(known);
    } else if (path.size() >= known && std::memcmp(path.data(), chainText_.data(), known) == 0 &&
               !HasSeparator(path.substr(known))) {
        // In the directory of the path before: as a walk goes, nearly always.
        directory = chain_.back();
        rest = path.substr(known);
    } else {
        // Where the directory ends: where its maker says, or after the last separator.
        std::size_t end = path.size();
        if (hint.Serial != 0 && hint.Length <= path.size() &&
            (hint.Length == 0 || IsSeparator(path[hint.Length - 1]))) {
            end = hint.Length;
        } else {
            while (end > 0 && !IsSeparator(path[end - 1])) {
                --end;
            }
        }
        directory = Chain(path, rest, end);
    }
    chainSerial_ = hint.Serial != 0 && hint.Length == chainText_.size() ? hint.Serial : 0;
    while (rest.size() > kMaxPiece) {
        directory = Subdirectory(directory, rest.substr(0, kMaxPiece));
        rest.remove_prefix(kMaxPiece);
    }
    return directory;
}

PathStore::Directory PathStore::Chain(std::string_view path, std::string_view& rest,
                                      std::size_t end) {
    // The directories of the last path this one shares: those whose paths are a
    // prefix of its own directory's. As a walk goes, the deepest that can be is (the
    // path's directory is one of them, or one below the last), so it is tried first.
    std::size_t keep = chain_.size();
    while (keep > 1 && chainEnds_[keep - 1] > end) {
        --keep;
    }
    if (std::memcmp(path.data(), chainText_.data(), chainEnds_[keep - 1]) != 0) {
        const std::size_t common = CommonLength(path.substr(0, end), chainText_);
        while (chainEnds_[keep - 1] > common) {
            --keep;
        }
    }
    chain_.resize(keep);
    chainEnds_.resize(keep);
    chainText_.resize(chainEnds_.back());
    // The others, one for each name and its separator (a long name in pieces).
    for (std::size_t at = chainEnds_.back(); at < end;) {
        std::size_t next = at;
        while (!IsSeparator(path[next])) {
            ++next;
        }
        next = std::min(next + 1, at + kMaxPiece);
        chain_.push_back(Subdirectory(chain_.back(), path.substr(at, next - at)));
        chainEnds_.push_back(next);
        at = next;
    }
    chainText_.append(path.substr(chainText_.size(), end - chainText_.size()));
    rest = path.substr(end);
    return chain_.back();
}

std::string PathStore::Path(Directory directory, Piece piece, std::size_t length) const {
    std::size_t at = Length(directory);
    std::string path(at + length, '\0');
    if (length != 0) {
        std::memcpy(path.data() + at, Bytes(piece, length).data(), length);
    }
    // From the innermost directory out, each piece before the one after it.
    while (directory != kTop) {
        const Node& node = nodes_[directory];
        at -= node.Length;
        std::memcpy(path.data() + at, Bytes(node.Bytes, node.Length).data(), node.Length);
        directory = node.Parent;
    }
    return path;
}

std::size_t PathStore::HeldBytes() const {
    return blockBytes_ + blocks_.capacity() * sizeof(blocks_[0]) + nodes_.size() * sizeof(Node) +
           chain_.capacity() * sizeof(Directory) + chainEnds_.capacity() * sizeof(std::size_t) +
           chainText_.capacity();
}

} // namespace plavun::paths
