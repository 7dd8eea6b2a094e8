// The read-ahead hands out exactly the directories a single-thread pre-order walk
// reads, in its order, whatever its window, its workers and its budget of kept
// descriptors; and a directory opened again from above must be the one read. The
// cases of the limits walk one tree, made once for the suite.

#include "fs/ReadAhead.h"
#include "core/Paths.h"
#include "support/Entries.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plavun::fs;
using plavun::test::TempTree;

constexpr unsigned kFiles = faReadOnly | faHidden | faSysFile | faArchive;

bool Entered(const DirEntry& e) {
    return Delivered(e.Attributes, faDirectory) && (e.Attributes & faDirectory) != 0;
}

std::string Line(const std::string& path, const DirectoryContents& contents, int error) {
    std::string line = path + " [" + std::to_string(error) + "]";
    for (std::size_t i = 0; i < contents.size(); ++i) {
        line += " " + std::string(contents.Name(contents[i]));
    }
    return line;
}

// The single-thread walk: each directory, then what is below each of its
// sub-directories in the order read.
void Reference(const DirectoryHandle& fd, const std::string& path, std::vector<std::string>& out) {
    DirectoryReader reader({kFiles, faDirectory});
    DirectoryContents contents;
    reader.Read(fd, contents);
    const int error = reader.Error();
    out.push_back(Line(path, contents, error));
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (Entered(contents[i])) {
            const std::string sub = path + "/" + std::string(contents.Name(contents[i]));
            const DirectoryHandle child = OpenSubdirectory(fd, contents.NameZ(contents[i]));
            if (child.Valid()) {
                Reference(child, sub, out);
            } else {
                out.push_back(Line(sub, DirectoryContents(), errno));
            }
        }
    }
}

// The same walk over what the read-ahead hands out.
std::vector<std::string> Ahead(const std::string& root, unsigned threads,
                               const ReadAheadLimits& limits) {
    struct Frame {
        std::string path;
        DirectoryContents contents;
        std::size_t next = 0;
    };
    std::vector<std::string> out;
    ReadAhead ahead(OpenDirectory(root), {kFiles, faDirectory}, faDirectory, threads, limits);
    ReadDirectory read;
    EXPECT_TRUE(ahead.Next(read));
    out.push_back(Line("", read.Contents, read.Error));
    std::vector<Frame> stack;
    stack.push_back({"", std::move(read.Contents)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.contents.size()) {
            stack.pop_back();
            continue;
        }
        const DirEntry& e = top.contents[top.next++];
        if (!Entered(e)) {
            continue;
        }
        const std::string path = top.path + "/" + std::string(top.contents.Name(e));
        EXPECT_TRUE(ahead.Next(read)) << path;
        out.push_back(Line(path, read.Contents, read.Error));
        if (read.Opened) {
            stack.push_back({path, std::move(read.Contents)});
        }
    }
    EXPECT_FALSE(ahead.Next(read));
    return out;
}

struct LimitCase {
    const char* name;
    unsigned threads;
    ReadAheadLimits limits;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

// Under Wine every open below a deep path costs far more than a Linux openat, and
// more the deeper it is (the case without kept descriptors opens each level again
// from the root), so the chain is shorter there, of longer names: it still reaches
// past MAX_PATH.
constexpr int kChain = plavun::paths::kWindows ? 50 : 300;

class ReadAheadOrder : public ::testing::TestWithParam<LimitCase> {
protected:
    // Wide and bushy at the top, a long chain below with a leaf beside each step; and
    // what the single-thread walk reads of it.
    static void SetUpTestSuite() {
        tree_ = std::make_unique<TempTree>();
        for (int a = 0; a < 12; ++a) {
            for (int b = 0; b < 6; ++b) {
                const std::string d = "a" + std::to_string(a) + "/b" + std::to_string(b);
                tree_->Dir(d + "/c");
                tree_->Dir(d + "/.hidden");
                tree_->File(d + "/f" + std::to_string(b));
            }
        }
        const std::string step = plavun::paths::kWindows ? "/level" : "/s";
        std::string chain = "deep";
        for (int level = 0; level < kChain; ++level) {
            tree_->Dir(chain + "/leaf");
            chain += step;
        }
        tree_->Dir(chain);
        const DirectoryHandle fd = OpenDirectory(tree_->Root());
        Reference(fd, "", expected_);
    }
    static void TearDownTestSuite() {
        expected_.clear();
        tree_.reset();
    }

    static inline std::unique_ptr<TempTree> tree_;
    static inline std::vector<std::string> expected_;
};

TEST_P(ReadAheadOrder, IsThePreOrderOfTheSingleThreadWalk) {
    ASSERT_GT(expected_.size(), 150u + 2 * kChain);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Ahead(tree_->Root(), GetParam().threads, GetParam().limits), expected_);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReadAheadOrder,
    ::testing::Values(LimitCase{"NoWorkers", 0, {}}, LimitCase{"Default", 8, {}},
                      LimitCase{"OneDirectoryAhead", 4, {1, std::size_t{16} << 20, 256}},
                      LimitCase{"NoBytesAhead", 4, {1 << 16, 1, 256}},
                      LimitCase{"NoDescriptorsKept", 4, {1 << 16, std::size_t{16} << 20, 0}},
                      LimitCase{"EverythingTiny", 16, {3, 4096, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory whose descriptor was not kept is opened again from the root; if what
// its name leads to now is another directory, its sub-directories count as gone,
// and nothing of the other directory is handed out.
TEST(ReadAheadReopen, FindsADirectorySwappedUnderItsNameGone) {
    TempTree tree;
    tree.Dir("a/x");
    tree.File("a/x/mine");
    ReadAhead ahead(OpenDirectory(tree.Root()), {kFiles, faDirectory}, faDirectory, 0,
                    {1 << 16, std::size_t{16} << 20, 0});
    ReadDirectory read;
    ASSERT_TRUE(ahead.Next(read)); // the root
    ASSERT_TRUE(ahead.Next(read)); // a, whose descriptor is not kept
    ASSERT_EQ(read.Error, 0);
    std::filesystem::rename(plavun::test::FsPath(tree.Path("a")),
                            plavun::test::FsPath(tree.Path("a.old")));
    tree.Dir("a/x");
    tree.File("a/x/intruder");
    ASSERT_TRUE(ahead.Next(read)); // a/x
    EXPECT_FALSE(read.Opened);
    EXPECT_EQ(read.Error, ENOENT);
    EXPECT_TRUE(read.Contents.empty());
    EXPECT_FALSE(ahead.Next(read));
}

TEST(ReadAheadThreads, DefaultIsTheAffinityMaskCapped) {
    const unsigned cpus = plavun::test::AffinityCpus();
    ASSERT_GT(cpus, 0u);
    EXPECT_EQ(DefaultReadThreads(), std::min(cpus, kMaxUsefulReadThreads));
    EXPECT_EQ(EffectiveReadThreads(0), DefaultReadThreads());
    EXPECT_EQ(EffectiveReadThreads(1), 1u);
    EXPECT_EQ(EffectiveReadThreads(5), 5u);
}

} // namespace
