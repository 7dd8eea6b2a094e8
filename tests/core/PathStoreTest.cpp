/*
 * Checks that a PathStore gives back the exact bytes of the paths put into it and holds far less
 * than their full text. A path goes in by DirectoryOf and then Store, which takes what DirectoryOf
 * left over, and comes out of Path, which is told the directory, piece and length again. The tests
 * hold these three in a list parallel to the paths, so index i means the same path in both.
 */
#include "core/PathStore.h"
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using plavun::paths::PathStore;

namespace {

struct Kept {
    PathStore::Directory directory;
    PathStore::Piece piece;
    std::size_t length;
};

Kept Keep(PathStore& store, const std::string& path) {
    std::string_view rest;
    const PathStore::Directory directory = store.DirectoryOf(path, rest);
    // A name too long for one piece must leave its start with the directory: of a name of 2 *
    // kMaxPiece + 17 bytes, at least kMaxPiece + 17 go there.
    EXPECT_LE(rest.size(), PathStore::kMaxPiece);
    return {directory, store.Store(rest), rest.size()};
}

// Lets the tests write '/' and still use the platform's separator; where kSeparator is '/' nothing
// changes.
std::string Sep(std::string path) {
    for (char& c : path) {
        c = c == '/' ? plavun::paths::kSeparator : c;
    }
    return path;
}

// Paths of every shape: the directories they share or not, separators at either end
// or doubled, no separator at all, names longer than a piece may be, bytes that are
// no UTF-8.
std::vector<std::string> Shapes() {
    const std::string longName(PathStore::kMaxPiece * 2 + 17, 'n');
    // The \xC8 ends its literal because a following 'a' would be read as one more hex digit. One
    // path occurs twice, and the last skips Sep so that it holds both kinds of slash on either
    // platform.
    return {"",
            "name",
            Sep("/"),
            Sep("//"),
            Sep("/a"),
            Sep("/a/b/c.txt"),
            Sep("/a/b/d.txt"),
            Sep("/a/bc/d.txt"),
            Sep("/a/b"),
            Sep("/a/b/"),
            Sep("a//b///c"),
            Sep("relative/Žltý kôň.txt"),
            Sep("/x/\xC8") + "aj\n\x01\xFF",
            Sep("/a/") + longName,
            Sep("/a/") + longName + Sep("/b/") + longName + Sep("/c"),
            longName,
            Sep("/a/b/c.txt"),
            "back\\slash/x"};
}

TEST(PathStore, GivesBackEveryPathExactlyInAnyOrder) {
    std::vector<std::string> paths = Shapes();
    for (int round = 0; round < 3; ++round) {
        PathStore store;
        std::vector<Kept> kept;
        for (const std::string& path : paths) {
            kept.push_back(Keep(store, path));
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(store.Path(kept[i].directory, kept[i].piece, kept[i].length), paths[i])
                << "path " << i << " of round " << round;
        }
        // The copy must not depend on the original's storage: it is read after the original was
        // cleared.
        const PathStore copy(store);
        store.Clear();
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(copy.Path(kept[i].directory, kept[i].piece, kept[i].length), paths[i]);
        }
        // Seeded with the round number, so a failing order comes back on the next run.
        std::shuffle(paths.begin(), paths.end(), std::mt19937(round));
    }
}

TEST(PathStore, KeepsEachDirectoryOnceInAWalksOrder) {
    // A walk's order: a directory's files, then each sub-directory with what is below it.
    const std::string root = Sep("/home/jana/Dokumenty/Účty/2024/");
    std::vector<std::string> paths;
    std::size_t nameBytes = 0;
    for (int a = 0; a < 20; ++a) {
        for (int b = 0; b < 10; ++b) {
            for (int f = 0; f < 250; ++f) {
                const std::string name = "faktúra " + std::to_string(f) + ".pdf";
                nameBytes += name.size();
                paths.push_back(root + "odberateľ " + std::to_string(a) + Sep("/mesiac ") +
                                std::to_string(b) + Sep("/") + name);
            }
        }
    }
    PathStore store;
    std::vector<Kept> kept;
    for (const std::string& path : paths) {
        kept.push_back(Keep(store, path));
    }
    for (std::size_t i = 0; i < paths.size(); i += 97) {
        EXPECT_EQ(store.Path(kept[i].directory, kept[i].piece, kept[i].length), paths[i]);
    }
    // The names, the 220 directories and no more than a block of room.
    EXPECT_LT(store.HeldBytes(), nameBytes + 220 * 64 + (std::size_t{1} << 20));
    // With UTF-8 literals paths[0] has 69 bytes, so this limit is 50000 * 69 / 2 = 1725000,
    // tighter than the 778000 + 14080 + 1048576 = 1840656 above.
    EXPECT_LT(store.HeldBytes(), paths.size() * paths[0].size() / 2);
}

// A walk's hints: each directory visit a serial of its own, its files told with it,
// its sub-directories with their parent's, a parent told again after its children.
TEST(PathStore, PathsGivenWithTheirDirectoryHintsAreKeptExactly) {
    struct Told {
        std::string path;
        plavun::paths::DirectoryHint hint;
    };
    std::vector<Told> told;
    std::uint64_t serial = 100;
    // The lambda is handed itself to recurse, and its return type is written out since it could
    // not be deduced before that call. The hint's second number is the directory's length with its
    // separator: /root/d0 comes with {101, 6}, the files in it with {102, 9}, and later /root/d1
    // with {101, 6} again.
    const auto visit = [&](auto&& self, const std::string& dir, int depth) -> void {
        const std::uint64_t mine = ++serial;
        for (int f = 0; f < 3; ++f) {
            told.push_back({dir + "f" + std::to_string(f), {mine, dir.size()}});
        }
        for (int d = 0; d < 2 && depth < 4; ++d) {
            const std::string sub = dir + "d" + std::to_string(d);
            told.push_back({sub, {mine, dir.size()}});
            self(self, sub + Sep("/"), depth + 1);
        }
    };
    visit(visit, Sep("/root/"), 0);
    PathStore store;
    std::vector<Kept> kept;
    for (const Told& t : told) {
        std::string_view rest;
        const PathStore::Directory directory = store.DirectoryOf(t.path, rest, t.hint);
        kept.push_back({directory, store.Store(rest), rest.size()});
    }
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(store.Path(kept[i].directory, kept[i].piece, kept[i].length), told[i].path);
    }
}

} // namespace
