/*
 * Exercises a list of texts with a checked state, from three sides: what it gives back, how much
 * memory it holds and what it tells its listener. Each test builds its own list, so none depends
 * on another. The memory tests fill the list with many long paths and compare HeldBytes with a
 * bound that plain storage of each text would exceed. The listener test records the calls as
 * strings and compares their whole sequence, first for single changes and then for changes between
 * BeginUpdate and EndUpdate.
 */
#include "checklist/CheckListData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plavun::checklist::CheckListData;

namespace {

// Writes each call down as a short string, so that number, order and ranges of the calls are
// compared at once. Both ends of a range are included: one item added to an empty list gives
// "append 0-0".
struct Recorder : CheckListData::Listener {
    std::vector<std::string> calls;
    void ItemsReset() override { calls.push_back("reset"); }
    void ItemsAppended(std::size_t first, std::size_t last) override {
        calls.push_back("append " + std::to_string(first) + "-" + std::to_string(last));
    }
    void ItemsChanged(std::size_t first, std::size_t last) override {
        calls.push_back("change " + std::to_string(first) + "-" + std::to_string(last));
    }
};

TEST(CheckListData, ItemsKeepTheirExactBytesAndStates) {
    CheckListData list;
    // The literal is split because a hex escape takes all hex digits that follow, and the "a"
    // would become part of it. The explicit length 13 counts 12 characters and the literal's
    // closing zero byte, so the text holds a byte that is not valid UTF-8 here, a line break and a
    // zero byte; a list that stopped at the zero would fail.
    const std::string legacy("/tmp/\xC8"
                             "aj\n.txt",
                             13);
    list.Add("/tmp/Žltý kôň.txt");
    list.Add(legacy);
    list.Add("");
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Text(0), "/tmp/Žltý kôň.txt");
    EXPECT_EQ(list.Text(1), legacy);
    EXPECT_EQ(list.Text(2), "");
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_FALSE(list.Checked(i)) << "items are added unchecked";
    }

    // The order matters: item 0 is checked before its text is replaced, and item 1 is unchecked
    // after all were checked, so both states can be told from the initial one.
    list.CheckAll();
    list.SetChecked(1, false);
    list.SetText(0, "/tmp/Zlty kon.txt");
    EXPECT_EQ(list.Text(0), "/tmp/Zlty kon.txt");
    EXPECT_TRUE(list.Checked(0)) << "replacing the text keeps the state";
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(list.Text(1), legacy);

    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(CheckListData, ReplacingEveryTextManyTimesKeepsAllTextsAndBoundsTheWaste) {
    CheckListData list;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        list.Add("/data/Účty/" + std::to_string(i) + std::string(100, 'x'));
    }
    // Five rounds over 20000 items write 100000 new texts of nearly 115 bytes, more than 11 MB, of
    // which only the last round is still in use.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < n; ++i) {
            list.SetText(i, "/data/r" + std::to_string(round) + "/" + std::to_string(i) +
                                std::string(100, 'y'));
        }
    }
    for (int i = 0; i < n; i += 997) {
        EXPECT_EQ(list.Text(i), "/data/r4/" + std::to_string(i) + std::string(100, 'y'));
    }
    std::size_t live = 0;
    for (int i = 0; i < n; ++i) {
        live += list.Text(i).size();
    }
    // The texts in use come to about 2.3 MB, and 4 MiB more are allowed for waste. Keeping the
    // replaced texts as well would need over 13 MB, so the list must reclaim their room.
    EXPECT_LT(list.HeldBytes(), live + (std::size_t(4) << 20));
}

TEST(CheckListData, KeepsTheDirectoriesOfAScanOnce) {
    CheckListData list;
    const std::string dir = "/home/jana/Dokumenty/Účty a faktúry za rok 2024/";
    std::size_t textBytes = 0;
    for (int d = 0; d < 100; ++d) {
        for (int f = 0; f < 1000; ++f) {
            const std::string text =
                dir + "odberateľ " + std::to_string(d) + "/č. " + std::to_string(f) + ".pdf";
            textBytes += text.size();
            list.Add(text);
        }
    }
    // Items were added directory by directory, a thousand each, so index 54321 is file 321 of
    // directory 54.
    EXPECT_EQ(list.Text(54321), dir + "odberateľ 54/č. 321.pdf");
    // The last names (some ten bytes), the item (16) and the room of a block.
    EXPECT_LT(list.HeldBytes(), list.Count() * 28 + (std::size_t{1} << 20));
    // A path here averages almost 76 bytes, 62 of them before the directory's number. Half of the
    // total is about 3.8 MB for 100000 items, out of reach if each item kept its whole path.
    EXPECT_LT(list.HeldBytes(), textBytes / 2);
}

TEST(CheckListData, ATextLongerThanABlockIsKept) {
    CheckListData list;
    // The short texts on either side show that the oversized one, 3 MiB, disturbs neither what was
    // stored before it nor what comes after.
    const std::string huge(3u << 20, 'a');
    list.Add("/short");
    list.Add(huge);
    list.Add("/after");
    EXPECT_EQ(list.Text(0), "/short");
    EXPECT_EQ(list.Text(1), huge);
    EXPECT_EQ(list.Text(2), "/after");
}

TEST(CheckListData, TellsItsListenerOfEachChangeOrOnceAfterAnUpdate) {
    CheckListData list;
    Recorder recorder;
    list.SetListener(&recorder);
    list.Add("a");
    list.Add("b");
    list.SetChecked(1, true);
    list.SetChecked(1, true); // no change, nothing told
    list.SetText(0, "c");
    // Item 1 is checked already, yet the whole range is told, in a single call "change 0-1".
    list.CheckAll();
    list.Clear();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"append 0-0", "append 1-1", "change 1-1",
                                                        "change 0-0", "change 0-1", "reset"}));

    recorder.calls.clear();
    list.BeginUpdate();
    // Updates nest. The inner EndUpdate must stay silent and "y", added after it, still belongs to
    // the outer update, so both additions end in one "reset".
    list.BeginUpdate();
    list.Add("x");
    list.EndUpdate();
    list.Add("y");
    list.EndUpdate();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"reset"});

    recorder.calls.clear();
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_TRUE(recorder.calls.empty()) << "an update that changed nothing tells nothing";
    // The recorder is declared after the list and so destroyed before it; the list must not be
    // left with its address.
    list.SetListener(nullptr);
}

} // namespace
