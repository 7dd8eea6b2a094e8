#include "rename/RenameSimulator.h"

#include "translit/WindowsNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

namespace plavun::rename {

namespace {

// The longest name any file system the program meets allows; a longer name is itself
// too long, whatever the path around it.
constexpr std::size_t kNameMax = 255;

constexpr std::uint32_t kNone = 0xFFFFFFFFU;

// Why an entry that could not be looked at would fail to be renamed: Missing unless
// the system refused the look itself.
SimOutcome Unreachable(int error) {
    switch (error) {
    case EACCES:
        return SimOutcome::NoPermission;
    case ENAMETOOLONG:
        return SimOutcome::PathTooLong;
    default:
        return SimOutcome::Missing;
    }
}

} // namespace

PathLook LookAt(const std::string& path) {
    PathLook look;
    const Result<fs::EntryStatus> entry = fs::Probe(path);
    if (!entry.Ok()) {
        look.Error = entry.Error().Code != 0 ? entry.Error().Code : ENOENT;
        return look;
    }
    look.Status = entry.Value();
    // Paths go through a directory, and through a link to one (on Windows a junction,
    // or a volume mounted on a folder: MountPoint is never predicted there).
    if (look.Status.Kind == fs::EntryKind::Link) {
        const Result<fs::EntryStatus> target = fs::Probe(path, fs::Links::Follow);
        look.Directory = target.Ok() && target.Value().Kind == fs::EntryKind::Directory;
    } else {
        look.Directory = look.Status.Kind == fs::EntryKind::Directory;
    }
    return look;
}

namespace {

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t NameHash(std::string_view name) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
}

} // namespace

// The played tree. Its nodes are numbered and never go away: a rename leaves its entry's
// node behind, gone, and puts a node on the target's place that stands on the entry's
// real path. A node's children are keyed by the directory number of their parent and
// their name (folded with the Windows style), in one table for the whole tree. A
// directory's number is its first node's: a node that takes a moved entry's place takes
// the entry's number with it, so the entries below a moved directory stay found under its
// new name, and each node's real path is that of the node its number names, or, for
// that node itself, its parent directory's real path and its own name.
struct RenameSimulator::Impl {
    enum Flag : std::uint8_t {
        kKnown = 1,      // whether it exists is known (kExists, kDirectory, error)
        kExists = 2,     // in the played state
        kDirectory = 4,  // paths go through it: a directory or a link to one
        kStatus = 8,     // what it is is known (kind, kMountRoot)
        kGone = 16,      // moved away by `step`
        kRoot = 32,      // a root, whose real path is in rootPaths
        kMountRoot = 64, // a file system is mounted on it
        kLongName = 128, // the name and key are longNames[nameAt]
    };

    struct Node {
        std::uint32_t parentDir = kNone; // the directory number it is keyed by
        std::uint32_t dir = kNone;       // the directory number of its children
        std::uint32_t step = kNone;      // the step that moved the entry here, or away
        std::uint32_t nameAt = 0;
        // Of a name and key stored in the blocks (each shorter than kOwnBlock); 0 for the
        // key: it is the name, else it follows the name.
        std::uint16_t nameLength = 0;
        std::uint16_t keyLength = 0;
        std::int16_t error = 0; // why it does not exist, when it does not
        std::uint8_t kind = 0;  // fs::EntryKind
        std::uint8_t flags = 0;
    };

    static constexpr std::size_t kNodeChunk = 1U << 14;
    static constexpr std::size_t kNameBlock = 1U << 20;
    static constexpr std::size_t kOwnBlock = 1U << 16; // and longer: a name of its own

    Impl(paths::Style s, bool fold) : style(s), foldAll(fold) {
        slots.assign(1024, 0);
        relativeRoot = NewRoot("", ".");
    }

    paths::Style style;
    bool foldAll;

    // Nodes in chunks that never move.
    std::vector<std::unique_ptr<Node[]>> nodeChunks;
    std::size_t nodeCount = 0;
    // Names and keys, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> nameBlocks;
    std::size_t blockUsed = kNameBlock;
    struct LongName {
        std::string name;
        std::string key; // empty: the key is the name
    };
    std::vector<LongName> longNames;
    // The children: (hash's high half << 32) | (node + 1), 0 for a free slot.
    std::vector<std::uint64_t> slots;
    std::size_t used = 0;

    std::uint32_t relativeRoot = kNone;
    std::vector<std::pair<std::string, std::uint32_t>> roots; // by key
    std::unordered_map<std::uint32_t, std::string> rootPaths;
    // What each directory (by its number) allows, once learnt.
    std::unordered_map<std::uint32_t, fs::DirectoryProbe> rules;
    // Whether names differ by case on a file system that does not say itself, as an entry
    // of one of its directories told (by the file system's device).
    std::unordered_map<unsigned long long, fs::NameCase> deviceCase;
    // Where names are compared without case (by the Windows style the keys are folded
    // already): the node each rename put into a directory, by the directory's number and
    // the folded new name.
    std::unordered_map<std::string, std::uint32_t> foldedTargets;
    // With foldAll, for a directory that tells names apart by case: its entries' names,
    // by the hashes of their folded forms.
    struct DiskNames {
        std::string bytes;
        std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> byHash;
    };
    std::unordered_map<std::uint32_t, DiskNames> foldedOnDisk;

    std::vector<std::uint32_t> chain; // a walk's nodes, root first
    std::size_t looks = 0;            // taken of the disk by the simulator itself

    PathLook Look(const std::string& path) {
        ++looks;
        return LookAt(path);
    }

    // The directory part of the last path walked (up to its last separator) with its
    // nodes, for the next path in the same directory: one for the entries' paths, one
    // for the targets'. Kept only when each of its nodes is a directory there in the
    // played state; a rename of a directory, or an entry seen afresh, forgets them.
    struct Way {
        std::string directory;
        std::vector<std::uint32_t> chain;
        bool spelled = false;
        bool valid = false;
    };
    Way ways[2];
    void ForgetWays() { ways[0].valid = ways[1].valid = false; }

    // Fetches the table's slots a coming rename's last names will take, where its paths
    // go on in the directories of the last ones: they are far apart in a large table,
    // and waiting for memory is most of what a rename costs here.
    void Anticipate(std::string_view oldPath, std::string_view newPath) const {
        if (style == paths::Style::Windows) {
            return; // keys folded: not worth making twice
        }
        const std::string_view paths[2] = {oldPath, newPath};
        for (int way = 0; way < 2; ++way) {
            const Way& known = ways[way];
            const std::string_view path = paths[way];
            const std::size_t separator = paths::LastSeparator(path, style);
            if (!known.valid || separator == std::string_view::npos ||
                known.directory != path.substr(0, separator + 1)) {
                continue;
            }
            const std::uint64_t hash =
                SlotHash(N(known.chain.back()).dir, path.substr(separator + 1));
            __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
        }
    }

    // Room in the table for the nodes of `renames` more renames (about two each).
    void Expect(std::size_t renames) {
        std::size_t wanted = slots.size();
        while ((used + 2 * renames + 64) * 10 > wanted * 7) {
            wanted *= 2;
        }
        while (slots.size() < wanted) {
            Grow();
        }
    }

    Node& N(std::uint32_t i) { return nodeChunks[i / kNodeChunk][i % kNodeChunk]; }
    const Node& N(std::uint32_t i) const { return nodeChunks[i / kNodeChunk][i % kNodeChunk]; }
    bool Has(std::uint32_t i, Flag flag) const { return (N(i).flags & flag) != 0; }
    std::size_t StepOf(std::uint32_t i) const {
        return N(i).step == kNone ? kNoStep : static_cast<std::size_t>(N(i).step);
    }

    std::string_view Stored(const Node& n) const {
        return {nameBlocks[n.nameAt / kNameBlock].get() + n.nameAt % kNameBlock,
                std::size_t{n.nameLength} + n.keyLength};
    }
    std::string_view Name(std::uint32_t i) const {
        const Node& n = N(i);
        if ((n.flags & kLongName) != 0) {
            return longNames[n.nameAt].name;
        }
        return Stored(n).substr(0, n.nameLength);
    }
    std::string_view Key(std::uint32_t i) const {
        const Node& n = N(i);
        if ((n.flags & kLongName) != 0) {
            const LongName& stored = longNames[n.nameAt];
            return stored.key.empty() ? stored.name : stored.key;
        }
        return n.keyLength == 0 ? Stored(n).substr(0, n.nameLength)
                                : Stored(n).substr(n.nameLength, n.keyLength);
    }

    std::uint32_t NewNode() {
        if (nodeCount == kNone) {
            throw std::bad_alloc();
        }
        if (nodeCount % kNodeChunk == 0) {
            nodeChunks.push_back(std::make_unique<Node[]>(kNodeChunk));
        }
        const auto index = static_cast<std::uint32_t>(nodeCount++);
        N(index).dir = index;
        return index;
    }

    void StoreName(std::uint32_t i, std::string_view name, std::string_view key) {
        Node& n = N(i);
        const std::size_t keyLength = key == name ? 0 : key.size();
        const std::size_t size = name.size() + keyLength;
        if (name.size() >= kOwnBlock || keyLength >= kOwnBlock || size >= kOwnBlock) {
            if (longNames.size() >= kNone) {
                throw std::bad_alloc();
            }
            n.flags |= kLongName;
            n.nameAt = static_cast<std::uint32_t>(longNames.size());
            longNames.push_back({std::string(name), std::string(key.substr(0, keyLength))});
            return;
        }
        n.nameLength = static_cast<std::uint16_t>(name.size());
        n.keyLength = static_cast<std::uint16_t>(keyLength);
        if (nameBlocks.empty() || blockUsed + size > kNameBlock) {
            if (nameBlocks.size() >= (std::size_t{kNone} + 1) / kNameBlock) {
                throw std::bad_alloc();
            }
            nameBlocks.push_back(std::make_unique<char[]>(kNameBlock));
            blockUsed = 0;
        }
        char* at = nameBlocks.back().get() + blockUsed;
        std::memcpy(at, name.data(), name.size());
        std::memcpy(at + name.size(), key.data(), n.keyLength);
        n.nameAt = static_cast<std::uint32_t>((nameBlocks.size() - 1) * kNameBlock + blockUsed);
        blockUsed += size;
    }

    std::string KeyOf(std::string_view name) const {
        return style == paths::Style::Windows ? translit::FoldCase(name) : std::string();
    }

    static std::uint64_t SlotHash(std::uint32_t dir, std::string_view key) {
        return Mix(NameHash(key) ^ (std::uint64_t{dir} * 0x9E3779B97F4A7C15ULL));
    }

    // The slot of (dir, key): the one holding its node, or the free one it would take.
    std::size_t FindSlot(std::uint32_t dir, std::string_view key, std::uint64_t hash) const {
        const std::size_t mask = slots.size() - 1;
        const std::uint64_t tag = hash >> 32;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = slots[at];
            if (slot == 0) {
                return at;
            }
            if ((slot >> 32) == tag) {
                const auto node = static_cast<std::uint32_t>(slot - 1);
                if (N(node).parentDir == dir && Key(node) == key) {
                    return at;
                }
            }
        }
    }

    void Grow() {
        std::vector<std::uint64_t> old(slots.size() * 2, 0);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == 0) {
                continue;
            }
            const auto node = static_cast<std::uint32_t>(slot - 1);
            const std::uint64_t hash = SlotHash(N(node).parentDir, Key(node));
            std::size_t at = hash & mask;
            while (slots[at] != 0) {
                at = (at + 1) & mask;
            }
            slots[at] = ((hash >> 32) << 32) | (std::uint64_t{node} + 1);
        }
    }

    // A new node named `name` among the children of directory node `parent`, in place
    // of the node of the same key if there is one.
    std::uint32_t Place(std::uint32_t parent, std::string_view name, const std::string& folded) {
        const std::string_view key = folded.empty() ? name : std::string_view(folded);
        const std::uint32_t dir = N(parent).dir;
        const std::uint64_t hash = SlotHash(dir, key);
        return PlaceAt(FindSlot(dir, key, hash), dir, hash, name, key);
    }

    // Place's work, `at` being the slot FindSlot gave for (dir, key).
    std::uint32_t PlaceAt(std::size_t at, std::uint32_t dir, std::uint64_t hash,
                          std::string_view name, std::string_view key) {
        if (slots[at] == 0 && (used + 1) * 10 > slots.size() * 7) {
            Grow();
            at = FindSlot(dir, key, hash);
        }
        const std::uint32_t node = NewNode();
        N(node).parentDir = dir;
        StoreName(node, name, key);
        if (slots[at] == 0) {
            ++used;
        }
        slots[at] = ((hash >> 32) << 32) | (std::uint64_t{node} + 1);
        return node;
    }

    std::uint32_t Child(std::uint32_t parent, std::string_view name) {
        const std::string folded = KeyOf(name);
        const std::string_view key = folded.empty() ? name : std::string_view(folded);
        const std::uint32_t dir = N(parent).dir;
        const std::uint64_t hash = SlotHash(dir, key);
        const std::size_t at = FindSlot(dir, key, hash);
        if (slots[at] != 0) {
            return static_cast<std::uint32_t>(slots[at] - 1);
        }
        return PlaceAt(at, dir, hash, name, key);
    }

    std::uint32_t NewRoot(const std::string& key, std::string path) {
        const std::uint32_t node = NewNode();
        N(node).flags = kRoot;
        StoreName(node, key, key);
        rootPaths.emplace(node, std::move(path));
        roots.emplace_back(key, node);
        return node;
    }

    // The node of a root: on POSIX systems every run of leading '/' is the one root; on
    // Windows a root is told from the others by its key: folded, separators as '\', and
    // without a long-path prefix ("\\?\C:\" is "C:\", "\\?\UNC\srv\share\" is
    // "\\srv\share\"). A drive-relative root ("C:") stands for the drive's current
    // directory, "C:.".
    std::uint32_t Root(std::string_view root) {
        std::string spelled(style == paths::Style::Windows ? root : std::string_view("/"));
        for (char& c : spelled) {
            c = paths::IsSeparator(c, style) ? paths::kSeparator : c;
        }
        std::string key = style == paths::Style::Windows ? translit::FoldCase(spelled) : spelled;
        for (char& c : key) {
            c = c == '/' ? '\\' : c;
        }
        if (key.starts_with("\\\\?\\unc\\")) {
            key.erase(2, 6);
        } else if (key.starts_with("\\\\?\\") && key.size() >= 6 && key[5] == ':') {
            key.erase(0, 4);
        }
        for (const auto& [rootKey, node] : roots) {
            if (rootKey == key && node != relativeRoot) {
                return node;
            }
        }
        if (!spelled.empty() && spelled.back() == ':') {
            spelled.push_back('.');
        }
        return NewRoot(key, std::move(spelled));
    }

    // The real path node `i` stands on.
    std::string Origin(std::uint32_t i) const {
        std::vector<std::uint32_t> names;
        for (;;) {
            const Node& n = N(i);
            if (n.dir != i) {
                i = n.dir; // it took the entry of the node its number names
                continue;
            }
            if ((n.flags & kRoot) != 0) {
                break;
            }
            names.push_back(i);
            i = n.parentDir;
        }
        std::string path = rootPaths.at(i);
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (path.empty() || !paths::IsSeparator(path.back())) {
                path.push_back(paths::kSeparator);
            }
            path += Name(*it);
        }
        return path;
    }

    void Apply(std::uint32_t i, const PathLook& look) {
        Node& n = N(i);
        n.flags |= kKnown;
        if (look.Error != 0) {
            n.flags &= static_cast<std::uint8_t>(~(kExists | kDirectory));
            n.error = static_cast<std::int16_t>(look.Error);
            return;
        }
        n.error = 0;
        n.flags |= kExists | kStatus;
        n.flags = static_cast<std::uint8_t>(look.Directory ? n.flags | kDirectory
                                                           : n.flags & ~kDirectory);
        n.flags = static_cast<std::uint8_t>(look.Status.MountRoot ? n.flags | kMountRoot
                                                                  : n.flags & ~kMountRoot);
        n.kind = static_cast<std::uint8_t>(look.Status.Kind);
    }

    // A node on the way to an entry that is there: a directory, or a link to one.
    void Implied(std::uint32_t i) { N(i).flags |= kKnown | kExists | kDirectory; }

    // Settles the nodes of `chain` whose state is not known yet (always the last few: a
    // node is known only with all above it), looking at as little as it can: the whole
    // path first (by `look` when given), whose being there tells that every directory on
    // its way is; else the way is halved until the last node there and the first one not
    // are found, and the nodes below that stay unknown.
    void Settle(const PathLook* look) {
        std::size_t first = 0;
        while (first < chain.size() && Has(chain[first], kKnown)) {
            ++first;
        }
        if (first == chain.size()) {
            return;
        }
        const auto settle = [this](std::uint32_t node, const PathLook* found) {
            if (!Has(node, kKnown)) {
                if (found != nullptr) {
                    Apply(node, *found);
                } else {
                    Implied(node);
                }
            }
        };
        const std::size_t last = chain.size() - 1;
        const PathLook leaf = look != nullptr ? *look : Look(Origin(chain[last]));
        if (leaf.Error == 0) {
            for (std::size_t i = first; i < last; ++i) {
                settle(chain[i], nullptr);
            }
            settle(chain[last], &leaf);
            return;
        }
        // Every node before `low` is there, `high` is not, and between them it is not
        // known yet.
        std::size_t low = first;
        std::size_t high = last;
        PathLook there;
        PathLook notThere = leaf;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            PathLook seen = Look(Origin(chain[mid]));
            if (seen.Error == 0) {
                there = seen;
                low = mid + 1;
            } else {
                notThere = seen;
                high = mid;
            }
        }
        if (high > first) {
            for (std::size_t i = first; i + 1 < high; ++i) {
                settle(chain[i], nullptr);
            }
            settle(chain[high - 1], &there);
        }
        settle(chain[high], &notThere);
    }

    // Finds the node of `path`, going only through directories that exist in the played
    // state. On the way it stops at the first node that is no directory there and
    // returns kNone with `blocker` set to it. `parent` and `last` receive the found
    // node's parent and name. A path that reaches `avoid` on the way is blocked by it.
    // `look` (taken of the path as spelled) stands in for looking at the disk when no
    // node on the way took a moved entry's place; `spelled` tells whether none did.
    std::uint32_t Walk(std::string_view path, std::uint32_t avoid, const PathLook* look, int way,
                       std::uint32_t& blocker, std::uint32_t& parent, std::string_view& last,
                       bool& spelled) {
        const std::size_t root = paths::RootLength(path, style);
        blocker = kNone;
        parent = kNone;
        spelled = true;
        const auto passable = [this, avoid](std::uint32_t node) {
            const std::uint8_t flags = N(node).flags;
            return node != avoid &&
                   ((flags & kKnown) == 0 || ((flags & kExists) != 0 && (flags & kDirectory) != 0));
        };
        // The same directory as the last path of its kind: only the last name is new.
        const std::size_t separator = paths::LastSeparator(path, style);
        const std::string_view leaf = separator == std::string_view::npos || separator + 1 < root
                                          ? std::string_view()
                                          : path.substr(separator + 1);
        const bool cacheable = !leaf.empty() && leaf != ".";
        Way& known = ways[way];
        if (cacheable && known.valid && known.directory == path.substr(0, separator + 1) &&
            (avoid == kNone ||
             std::find(known.chain.begin(), known.chain.end(), avoid) == known.chain.end())) {
            chain = known.chain;
            spelled = known.spelled;
            parent = chain.back();
            last = leaf;
            const std::uint32_t found = Child(parent, leaf);
            chain.push_back(found);
            spelled = spelled && N(found).dir == found;
            Settle(spelled && style == paths::kNativeStyle ? look : nullptr);
            return found;
        }

        std::uint32_t current = root > 0 ? Root(path.substr(0, root)) : relativeRoot;
        chain.clear();
        chain.push_back(current);
        bool spelledAbove = true; // no node above the last took a moved entry's place
        const bool reached = paths::ForEachPathName(
            path.substr(root),
            [&](std::string_view name) {
                if (name.empty() || name == ".") {
                    return true; // "a//b" and "a/./b" are "a/b"
                }
                if (!passable(current)) {
                    return false;
                }
                spelledAbove = spelledAbove && N(current).dir == current;
                parent = current;
                last = name;
                current = Child(current, name);
                chain.push_back(current);
                return true;
            },
            style);
        if (!reached) {
            blocker = current;
            return kNone;
        }
        spelled = spelledAbove && N(current).dir == current;
        Settle(spelled && style == paths::kNativeStyle ? look : nullptr);
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            if (!passable(chain[i]) || !Has(chain[i], kKnown)) {
                blocker = chain[i];
                return kNone;
            }
        }
        if (cacheable && parent != kNone && last == leaf) {
            known.directory.assign(path.substr(0, separator + 1));
            known.chain.assign(chain.begin(), chain.end() - 1);
            known.spelled = spelledAbove;
            known.valid = true;
        }
        return current;
    }

    const fs::DirectoryProbe& Learn(std::uint32_t directory) {
        const std::uint32_t dir = N(directory).dir;
        const auto found = rules.find(dir);
        if (found != rules.end()) {
            return found->second;
        }
        return rules.emplace(dir, fs::ProbeDirectory(Origin(directory))).first->second;
    }

    // Whether names in directory node `directory` are compared without case. The file
    // system's word first; where it says nothing, what an entry of one of its directories
    // told (NameCaseOf, asked at most once for each file system, of `sample` in
    // `sampleDirectory`).
    bool FoldsCase(std::uint32_t directory, std::uint32_t sampleDirectory, std::uint32_t sample) {
        if (foldAll) {
            return true;
        }
        const fs::DirectoryProbe probe = Learn(directory);
        if (probe.Case != fs::NameCase::Unknown) {
            return probe.Case == fs::NameCase::Insensitive;
        }
        auto found = deviceCase.find(probe.Device);
        if (found == deviceCase.end() && Learn(sampleDirectory).Device == probe.Device) {
            const fs::NameCase told = fs::NameCaseOf(Origin(sampleDirectory), Name(sample));
            found = deviceCase.emplace(probe.Device, told).first;
        }
        return found != deviceCase.end() && found->second == fs::NameCase::Insensitive;
    }

    std::string FoldedKey(std::uint32_t directory, std::string_view name) const {
        const std::uint32_t dir = N(directory).dir;
        std::string key(reinterpret_cast<const char*>(&dir), sizeof dir);
        key += translit::FoldCase(name);
        return key;
    }

    // With foldAll, in a directory whose own names differ by case: whether an entry on
    // disk that the plan has not moved away has `name` in another case (the entry `self`
    // aside).
    bool OnDiskInAnyCase(std::uint32_t directory, std::string_view name, std::uint32_t self) {
        if (Learn(directory).Case == fs::NameCase::Insensitive) {
            return false; // the look at the target found it already
        }
        const std::uint32_t dir = N(directory).dir;
        auto found = foldedOnDisk.find(dir);
        if (found == foldedOnDisk.end()) {
            DiskNames names;
            fs::ForEachName(Origin(directory),
                            [&names](std::string_view entry, std::optional<fs::EntryKind>) {
                                names.byHash.push_back({NameHash(translit::FoldCase(entry)),
                                                        {names.bytes.size(), entry.size()}});
                                names.bytes += entry;
                            });
            std::sort(names.byHash.begin(), names.byHash.end());
            found = foldedOnDisk.emplace(dir, std::move(names)).first;
        }
        const DiskNames& names = found->second;
        const std::string folded = translit::FoldCase(name);
        const std::uint64_t hash = NameHash(folded);
        auto at =
            std::lower_bound(names.byHash.begin(), names.byHash.end(),
                             std::make_pair(hash, std::make_pair(std::size_t{0}, std::size_t{0})));
        for (; at != names.byHash.end() && at->first == hash; ++at) {
            const std::string_view entry(names.bytes.data() + at->second.first, at->second.second);
            if (translit::FoldCase(entry) != folded) {
                continue;
            }
            if (N(self).parentDir == dir && Name(self) == entry) {
                continue;
            }
            const std::size_t slot = FindSlot(dir, entry, SlotHash(dir, entry));
            if (slots[slot] != 0 && Has(static_cast<std::uint32_t>(slots[slot] - 1), kGone)) {
                continue; // moved away earlier in the plan
            }
            return true;
        }
        return false;
    }

    // What the system would refuse of moving `entry` out of `oldParent` into `newParent`
    // as `newName`; Ok when nothing.
    SimOutcome Refused(std::uint32_t oldParent, std::uint32_t entry, std::uint32_t newParent,
                       std::string_view newName) {
        const fs::DirectoryProbe from = Learn(oldParent);
        const fs::DirectoryProbe to = Learn(newParent);
        if (to.NameMax > 0 && fs::NameLength(newName) > static_cast<std::size_t>(to.NameMax)) {
            return SimOutcome::NameTooLong;
        }
        for (const fs::DirectoryProbe* dir : {&from, &to}) {
            if (dir->ReadOnly || dir->WriteError == EROFS) {
                return SimOutcome::ReadOnly;
            }
        }
        for (const fs::DirectoryProbe* dir : {&from, &to}) {
            if (dir->WriteError == ENAMETOOLONG) {
                return SimOutcome::PathTooLong;
            }
            if (dir->WriteError != 0) {
                return SimOutcome::NoPermission;
            }
        }
        if (Has(entry, kMountRoot)) {
            return SimOutcome::MountPoint;
        }
        fs::EntryStatus status;
        status.Kind = static_cast<fs::EntryKind>(N(entry).kind);
        if (from.Sticky) {
            // Whose it is matters in a sticky directory alone: asked there.
            status.Owner = Look(Origin(entry)).Status.Owner;
        }
        if (!fs::MayMoveAway(Origin(entry), status, from)) {
            return SimOutcome::NoPermission;
        }
        if (from.Device != to.Device) {
            return SimOutcome::CrossDevice;
        }
        return SimOutcome::Ok;
    }

    SimResult Rename(std::string_view oldPath, std::string_view newPath, std::size_t step,
                     const RenameLooks* looks) {
        if (step >= kNone && step != kNoStep) {
            throw std::bad_alloc();
        }
        std::uint32_t blocker = kNone;
        std::uint32_t oldParent = kNone;
        std::string_view oldName;
        bool spelled = false;
        const std::uint32_t entry = Walk(oldPath, kNone, looks != nullptr ? &looks->Old : nullptr,
                                         0, blocker, oldParent, oldName, spelled);
        if (entry == kNone) {
            if (Has(blocker, kGone)) {
                return {SimOutcome::BelowRenamed, StepOf(blocker)};
            }
            return {Unreachable(N(blocker).error), kNoStep};
        }
        if (Has(entry, kExists) && !Has(entry, kStatus)) {
            // A directory known to be there from the paths below it: what it is.
            ForgetWays();
            Apply(entry, looks != nullptr && spelled && style == paths::kNativeStyle
                             ? looks->Old
                             : Look(Origin(entry)));
        }
        if (oldParent == kNone || !Has(entry, kExists)) {
            if (Has(entry, kGone)) {
                return {SimOutcome::Missing, StepOf(entry)};
            }
            return {Unreachable(N(entry).error), kNoStep};
        }
        if (oldPath == newPath) {
            return {SimOutcome::Unchanged, kNoStep};
        }
        std::uint32_t newParent = kNone;
        std::string_view newName;
        const std::uint32_t target =
            Walk(newPath, entry, looks != nullptr && looks->NewLooked ? &looks->New : nullptr, 1,
                 blocker, newParent, newName, spelled);
        if (target == kNone && blocker != kNone && N(blocker).error == ENAMETOOLONG) {
            return {SimOutcome::PathTooLong, kNoStep};
        }
        if (target == kNone || newParent == kNone) {
            return {SimOutcome::NoTargetDir,
                    blocker != kNone && Has(blocker, kGone) ? StepOf(blocker) : kNoStep};
        }
        // Before the target is looked at: Windows finds "nul.txt" in every directory, and
        // "a." where "a" is.
        if (style == paths::Style::Windows) {
            if (const translit::NameFault fault = translit::WindowsNameFault(newName);
                fault != translit::NameFault::None) {
                return {SimOutcome::RefusedName, kNoStep, fault};
            }
        }
        const bool caseOnly = target == entry && newName != Name(entry);
        if (target == entry && !caseOnly) {
            return {SimOutcome::Unchanged, kNoStep};
        }
        if (Has(target, kExists) && !caseOnly) {
            if (N(target).step != kNone) {
                return {SimOutcome::Clash, StepOf(target)};
            }
            return {SimOutcome::Exists, kNoStep};
        }
        // Where names are compared without case, and the keys are not folded already.
        const bool folds = style != paths::Style::Windows && FoldsCase(newParent, oldParent, entry);
        std::string folded;
        if (folds) {
            folded = FoldedKey(newParent, newName);
            const auto earlier = foldedTargets.find(folded);
            if (earlier != foldedTargets.end() && earlier->second != entry &&
                Has(earlier->second, kExists) && N(earlier->second).step != kNone) {
                return {SimOutcome::Clash, StepOf(earlier->second)};
            }
            if (foldAll && OnDiskInAnyCase(newParent, newName, entry)) {
                return {SimOutcome::Exists, kNoStep};
            }
        }
        if (N(target).error == ENAMETOOLONG && newName.size() <= kNameMax) {
            return {SimOutcome::PathTooLong, kNoStep};
        }
        if (const SimOutcome refused = Refused(oldParent, entry, newParent, newName);
            refused != SimOutcome::Ok) {
            return {refused, kNoStep};
        }

        // Played out: a node on the target's place takes the entry, with its directory
        // number (so what lies below it goes along) and its real path; unless only the
        // case of its name changes, the entry's own node stays behind, gone. A target
        // node that stood for nothing but a look is taken itself.
        if (Has(entry, kDirectory)) {
            ForgetWays();
        }
        const std::uint32_t moved =
            caseOnly || Has(target, kGone) ? Place(newParent, newName, KeyOf(newName)) : target;
        Node& to = N(moved);
        const Node& from = N(entry);
        to.flags =
            static_cast<std::uint8_t>((to.flags & kLongName) | kKnown |
                                      (from.flags & (kExists | kDirectory | kStatus | kMountRoot)));
        to.kind = from.kind;
        to.error = 0;
        to.dir = from.dir;
        to.step = static_cast<std::uint32_t>(step);
        if (!caseOnly) {
            Node& gone = N(entry);
            gone.flags =
                static_cast<std::uint8_t>((gone.flags & ~(kExists | kDirectory)) | kKnown | kGone);
            gone.step = static_cast<std::uint32_t>(step);
        }
        if (folds) {
            foldedTargets[folded] = moved;
        }
        return {SimOutcome::Ok, kNoStep};
    }
};

RenameSimulator::RenameSimulator(paths::Style style, bool foldCase)
    : impl_(std::make_unique<Impl>(style, foldCase)) {}

RenameSimulator::~RenameSimulator() = default;

void RenameSimulator::Anticipate(std::string_view oldPath, std::string_view newPath) const {
    impl_->Anticipate(oldPath, newPath);
}

std::size_t RenameSimulator::Looks() const {
    return impl_->looks;
}

void RenameSimulator::Expect(std::size_t renames) {
    impl_->Expect(renames);
}

SimResult RenameSimulator::Rename(std::string_view oldPath, std::string_view newPath,
                                  std::size_t step, const RenameLooks* looks) {
    return impl_->Rename(oldPath, newPath, step, looks);
}

} // namespace plavun::rename
