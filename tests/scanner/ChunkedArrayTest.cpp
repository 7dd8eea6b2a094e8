/*
 * Checks the contract of a chunked sequence and then of the scanner's record list that offers the
 * same interface. The generic tests use chunks of four, so a handful of elements already crosses
 * chunk borders and leaves a partly filled last chunk. They cover indexing, iterators, growth,
 * copying, moving and the lifetime of elements. The last test feeds 3000 varied records through
 * the scanner's list and compares what comes back with a plain vector kept beside it.
 */
#include "Zarn_DirScanner/ChunkedArray.h"
#include "Zarn_DirScanner/ZarnDirScanner.h"

#include "core/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>

using plavun::scanner::ChunkedArray;

namespace {

using Array = ChunkedArray<std::string, 4>;

static_assert(std::random_access_iterator<Array::iterator>);
static_assert(std::random_access_iterator<Array::const_iterator>);
static_assert(std::random_access_iterator<TFileDirInfoArray::const_iterator>);

// Element i holds the text of i, so a test can work out the expected value from the index alone.
Array Numbers(int count) {
    Array a;
    for (int i = 0; i < count; ++i) {
        a.push_back(std::to_string(i));
    }
    return a;
}

TEST(ChunkedArray, IndexesAndIteratesAcrossChunks) {
    // Ten elements fill chunks of 4, 4 and 2, so the walk crosses two borders and must stop inside
    // the third chunk.
    const Array a = Numbers(10);
    ASSERT_EQ(a.size(), 10u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], std::to_string(i));
    }
    std::vector<std::string> seen(a.begin(), a.end());
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.back(), "9");
    EXPECT_EQ(a.end() - a.begin(), 10);
    EXPECT_EQ(*(a.begin() + 5), "5");
    EXPECT_EQ(a.begin()[7], "7");
    EXPECT_EQ(std::find(a.begin(), a.end(), "8") - a.begin(), 8);
    EXPECT_EQ(a.front(), "0");
    EXPECT_EQ(a.back(), "9");
    EXPECT_THROW((void)a.at(10), std::out_of_range);
}

TEST(ChunkedArray, RoomIsAtMostOneChunkAndGrowingMovesNothing) {
    Array a;
    EXPECT_EQ(a.capacity(), 0u);
    a.push_back("first element, long enough to live on the heap");
    // The address is taken before any growth; if adding chunks relocated elements, the comparison
    // after the loop would fail.
    const std::string* first = &a[0];
    for (int i = 1; i <= 9; ++i) {
        a.push_back(std::to_string(i));
        // Both values are unsigned, so a capacity below the size would wrap to a huge number and
        // fail too. At size 5 the capacity is 8, which leaves 3 spare.
        EXPECT_LT(a.capacity() - a.size(), 4u);
    }
    EXPECT_EQ(&a[0], first);
    EXPECT_EQ(a.capacity(), 12u);
}

TEST(ChunkedArray, CopiesMovesAndClears) {
    Array a = Numbers(6);
    Array copy = a;
    copy[0] = "changed";
    EXPECT_EQ(a[0], "0");
    Array moved = std::move(a);
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): a moved-from array is empty
    // The target still holds "changed" at index 0, so reading "0" afterwards proves that
    // assignment replaces old contents.
    copy = moved;
    EXPECT_EQ(copy[0], "0");
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.capacity(), 0u);
    copy.emplace_back(3, 'x');
    EXPECT_EQ(copy[0], "xxx");
}

TEST(ChunkedArray, ElementsCanBeChangedThroughIterators) {
    Array a = Numbers(9);
    for (std::string& s : a) {
        s += "!";
    }
    // With nine elements the swaps pair the first chunk with the last, which holds a single
    // element.
    std::reverse(a.begin(), a.end());
    EXPECT_EQ(a[0], "8!");
    EXPECT_EQ(a[8], "0!");
}

// Counts the objects alive at the moment. The declared copy constructor and destructor suppress
// the implicit moves, so moving an element would count as one more copy.
struct Counted {
    static inline int live = 0;
    Counted() { ++live; }
    Counted(const Counted&) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

TEST(ChunkedArray, ConstructsOnlyWhatItHoldsAndDestroysItAll) {
    {
        ChunkedArray<Counted, 4> a;
        a.emplace_back();
        EXPECT_EQ(Counted::live, 1); // no spare room is filled in
        for (int i = 0; i < 8; ++i) {
            a.emplace_back();
        }
        const ChunkedArray<Counted, 4> copy = a;
        // Nine in the array and nine in its copy make 18; clearing one leaves 9, and one more
        // element makes 10.
        EXPECT_EQ(Counted::live, 18);
        a.clear();
        EXPECT_EQ(Counted::live, 9);
        a.emplace_back();
        ChunkedArray<Counted, 4> other;
        // The total stays at 10 because the source gives up its element; a copy that left the
        // source filled would make 11.
        other = std::move(a);
        EXPECT_EQ(Counted::live, 10);
    }
    EXPECT_EQ(Counted::live, 0);
}

// The scanner's list keeps its records compact and gives each back whole.
TEST(FileDirInfoArray, GivesBackEveryRecordWholeAndInOrder) {
    const std::string sep(1, plavun::paths::kSeparator);
    std::vector<TFileDirInfo> records;
    for (int i = 0; i < 3000; ++i) {
        TFileDirInfo info;
        info.Time = 45000.5 + i;
        info.Size = i % 7 == 0 ? -1 : i;
        // The divisors 2, 3, 5 and 11 share no factor, so each combination of the four flags turns
        // up within 330 records.
        info.ReadOnly = i % 2 == 0;
        info.Hidden = i % 3 == 0;
        info.SysFile = i % 5 == 0;
        info.Archive = i % 11 == 0;
        // A hundred records in a row share a directory, and every tenth name is 70000 bytes long,
        // more than 16 bits can count. The literal is split after \xFA because the following b
        // would otherwise be read as part of the hex escape.
        info.FullName = "root" + sep + "\xC3\x9A\xC4\x8Dty " + std::to_string(i / 100) + sep +
                        (i % 10 == 0 ? std::string(70000, 'n')
                                     : "s\xFA"
                                       "bor " +
                                           std::to_string(i));
        records.push_back(info);
    }
    // Three shapes of path that do not split into a directory and a name: empty, no separator, and
    // nothing after the separator. The search further down relies on "no separator" standing at
    // index 6.
    records[5].FullName.clear();
    records[6].FullName = "no separator";
    records[7].FullName = "root" + sep;

    TFileDirInfoArray list;
    for (const TFileDirInfo& info : records) {
        list.push_back(info);
    }
    ASSERT_EQ(list.size(), records.size());
    const auto same = [](const TFileDirInfo& a, const TFileDirInfo& b) {
        return a.Time == b.Time && a.Size == b.Size && a.ReadOnly == b.ReadOnly &&
               a.Hidden == b.Hidden && a.SysFile == b.SysFile && a.Archive == b.Archive &&
               a.FullName == b.FullName;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(same(list[i], records[i])) << i;
    }
    const std::vector<TFileDirInfo> copied(list.begin(), list.end());
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), records.begin(), same));
    EXPECT_EQ(list.begin()[9].FullName, records[9].FullName);
    EXPECT_EQ(list.begin()->FullName, records.front().FullName);
    EXPECT_EQ(
        std::find_if(list.begin(), list.end(),
                     [](const TFileDirInfo& info) { return info.FullName == "no separator"; }) -
            list.begin(),
        6);
    EXPECT_THROW((void)list.at(records.size()), std::out_of_range);

    // The original is cleared before the copy is read, so the copy must own its data. Record 10 is
    // one of those with a 70000-byte name.
    const TFileDirInfoArray copy = list;
    list.clear();
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(copy.size(), records.size());
    EXPECT_TRUE(same(copy.back(), records.back()));
    EXPECT_TRUE(same(copy[10], records[10]));
}

} // namespace
