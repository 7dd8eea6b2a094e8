/*
 * Renames real files in a temporary tree through a command rig and checks three places after a
 * run: the disk, the list and the collected error boxes. A test creates files, fills the rig's
 * list by a check of the tree or by hand, then calls the rename, whose result is compared with the
 * number of failures. An item that succeeds takes its new path and loses its check mark, while one
 * that fails keeps both. The list must therefore be filled before the rename, and the errors
 * cleared before a second round is judged by them.
 */
#include "CommandFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plavun::test {
namespace {

// Builds the whole box text, with a carriage return between the paths, so a test can compare a
// message exactly.
std::string RenameMessage(const std::string& from, const std::string& to) {
    return "Nemôžem premenovať súbor " + from + "\rna " + to;
}

TEST(RenameCommand, RenamesCheckedItemsOnlyAndUnchecksThem) {
    TempTree t;
    t.File("Žltý kôň.txt", "kon");
    t.File("Čaj.txt", "caj");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    ASSERT_EQ(rig.list.Count(), 2u);
    // The order of the two items is left open: with "Čaj.txt" at index 1, keep is 1 and the other
    // item is 1 - keep = 0.
    const std::size_t keep = rig.list.Text(0) == t.Path("Čaj.txt") ? 0 : 1;
    // This name would change too if it were checked, so finding it untouched later shows that the
    // mark decides.
    rig.list.SetChecked(keep, false);

    EXPECT_EQ(rig.Rename(), 0u);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(TempTree::Read(t.Path("Zlty kon.txt")), "kon");
    EXPECT_EQ(TempTree::Read(t.Path("Čaj.txt")), "caj");
    EXPECT_FALSE(TempTree::Exists(t.Path("Žltý kôň.txt")));
    EXPECT_EQ(rig.list.Text(1 - keep), t.Path("Zlty kon.txt"));
    EXPECT_EQ(rig.list.Text(keep), t.Path("Čaj.txt"));
    EXPECT_EQ(rig.States(), (std::vector<bool>{false, false}));

    // A second press has nothing checked to do.
    EXPECT_EQ(rig.Rename(), 0u);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(TempTree::Read(t.Path("Čaj.txt")), "caj");
}

TEST(RenameCommand, NeverReplacesAnExistingFile) {
    TempTree t;
    t.File("č.txt", "with caron");
    t.File("c.txt", "plain");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    // "c.txt" is already plain and is not listed, but it occupies the name that "č.txt" would get.
    ASSERT_EQ(rig.Texts(), std::vector<std::string>{t.Path("č.txt")});

    EXPECT_EQ(rig.Rename(), 1u);
    EXPECT_EQ(rig.errors,
              std::vector<std::string>{RenameMessage(t.Path("č.txt"), t.Path("c.txt"))});
    EXPECT_EQ(TempTree::Read(t.Path("č.txt")), "with caron");
    EXPECT_EQ(TempTree::Read(t.Path("c.txt")), "plain");
    EXPECT_EQ(rig.Texts(), std::vector<std::string>{t.Path("č.txt")});
    EXPECT_EQ(rig.States(), std::vector<bool>{true});
}

// Once "Účty" has become "Ucty", the two listed paths below it lead nowhere, which gives the two
// failures. "plain.txt" is listed at first because its directory's name is not ASCII, so the
// second check finds just "Žltý.txt".
TEST(RenameCommand, ADirectoryGoesFirstItsEntriesFailAndASecondRoundFinishesThem) {
    TempTree t;
    t.Dir("Účty");
    t.File("Účty/Žltý.txt", "z");
    t.File("Účty/plain.txt", "p");
    CommandRig rig;
    rig.searchSubdirs = true;
    ASSERT_TRUE(rig.Check(t.Root()));
    ASSERT_EQ(rig.list.Count(), 3u);
    EXPECT_EQ(rig.list.Text(0), t.Path("Účty"));

    EXPECT_EQ(rig.Rename(), 2u);
    EXPECT_EQ(rig.errors.size(), 2u);
    EXPECT_EQ(rig.list.Text(0), t.Path("Ucty"));
    EXPECT_EQ(rig.States()[0], false);
    EXPECT_EQ(rig.States()[1], true);
    EXPECT_EQ(rig.States()[2], true);
    // A search fixed at position 0 is a test for a prefix; it stops before the entry's name
    // because the order of the two entries is left open.
    EXPECT_EQ(rig.errors[0].rfind("Nemôžem premenovať súbor " + t.Path("Účty/"), 0), 0u);

    rig.errors.clear();
    ASSERT_TRUE(rig.Check(t.Root()));
    EXPECT_EQ(rig.Texts(), std::vector<std::string>{t.Path("Ucty/Žltý.txt")});
    EXPECT_EQ(rig.Rename(), 0u);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(TempTree::Read(t.Path("Ucty/Zlty.txt")), "z");
    EXPECT_EQ(TempTree::Read(t.Path("Ucty/plain.txt")), "p");
}

TEST(RenameCommand, AVanishedEntryFailsWithItsBoxAndNothingElseChanges) {
    TempTree t;
    t.File("Čaj.txt");
    t.File("Káva.txt", "kava");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    // Removed after the check, so the list still holds a path that no longer exists.
    std::filesystem::remove(FsPath(t.Path("Čaj.txt")));

    EXPECT_EQ(rig.Rename(), 1u);
    EXPECT_EQ(rig.errors,
              std::vector<std::string>{RenameMessage(t.Path("Čaj.txt"), t.Path("Caj.txt"))});
    // The failure does not end the run: the other checked file is still renamed.
    EXPECT_EQ(TempTree::Read(t.Path("Kava.txt")), "kava");
    EXPECT_FALSE(TempTree::Exists(t.Path("Caj.txt")));
}

TEST(RenameCommand, ADirectorySwappedForALinkWhileABoxIsShownFailsTheRenamesBelowIt) {
    if constexpr (paths::kWindows) {
        GTEST_SKIP() << "a directory link on Windows needs a privilege the tests do not have";
    }
    // The box is modal: the user may take long over it, and the directory of the next
    // renames may be swapped for a link meanwhile. Those renames must fail, the link's
    // target and the moved directory untouched.
    TempTree t;
    t.Dir("x");
    t.File("x/á.txt", "a");
    t.File("x/č.txt", "c with caron");
    t.File("x/c.txt", "c");
    t.File("x/ž.txt", "z");
    t.Dir("victim");
    t.File("victim/ž.txt", "victim");
    CommandRig rig;
    rig.scanner.Directory = t.Root();
    // Added by hand to fix the order: "á" succeeds, "č" clashes with "c.txt" and raises the first
    // box, and "ž" comes after the swap.
    for (const char* name : {"x/á.txt", "x/č.txt", "x/ž.txt"}) {
        rig.list.Add(t.Path(name));
    }
    rig.list.CheckAll();
    rig.sink = [&](const std::string& message) {
        rig.errors.push_back(message);
        // The swap must happen once, because the box for "ž" reaches this sink as well.
        if (rig.errors.size() == 1) {
            std::filesystem::rename(t.Path("x"), t.Path("moved"));
            std::filesystem::create_directory_symlink(t.Path("victim"), t.Path("x"));
        }
    };

    EXPECT_EQ(rig.Rename(), 2u);
    ASSERT_EQ(rig.errors.size(), 2u);
    EXPECT_EQ(rig.errors[1], RenameMessage(t.Path("x/ž.txt"), t.Path("x/z.txt")));
    EXPECT_EQ(TempTree::Read(t.Path("victim/ž.txt")), "victim");
    EXPECT_FALSE(TempTree::Exists(t.Path("victim/z.txt")));
    // "á.txt" was renamed before the swap, so its new name moved along with the directory.
    EXPECT_EQ(TempTree::Read(t.Path("moved/a.txt")), "a");
    EXPECT_EQ(TempTree::Read(t.Path("moved/ž.txt")), "z");
    EXPECT_EQ(rig.States(), (std::vector<bool>{false, true, true}));
}

TEST(RenameCommand, AnItemAlreadyInPlainAsciiIsUncheckedWithoutABox) {
    TempTree t;
    t.File("Čaj.txt", "caj");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    ASSERT_EQ(rig.Rename(), 0u);
    // A check of a missing directory checks every item again, the renamed one too.
    EXPECT_FALSE(rig.Check(t.Path("missing")));
    rig.errors.clear();
    EXPECT_EQ(rig.States(), std::vector<bool>{true});

    // The item's path is already its plain form, so there is nothing to move and nothing counts as
    // failed.
    EXPECT_EQ(rig.Rename(), 0u);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(rig.Texts(), std::vector<std::string>{t.Path("Caj.txt")});
    EXPECT_EQ(rig.States(), std::vector<bool>{false});
    EXPECT_EQ(TempTree::Read(t.Path("Caj.txt")), "caj");
}

TEST(RenameCommand, ALegacyNameIsRenamedFromItsExactBytesAndShownDecoded) {
    if constexpr (paths::kWindows) {
        GTEST_SKIP() << "names on Windows are UTF-16: a name that is not UTF-8 cannot be made";
    }
    TempTree t;
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // escape.
    const std::string legacy = "\xC8"
                               "aj.txt"; // Čaj.txt written in Windows-1250
    t.File(legacy, "old archive");
    // Takes the plain name, so the rename fails and its message shows how the old name is decoded.
    t.File("Caj.txt", "taken");
    t.File("\xE8"
           "aj2.txt",
           "second");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    ASSERT_EQ(rig.list.Count(), 2u);

    EXPECT_EQ(rig.Rename(), 1u);
    EXPECT_EQ(rig.errors,
              std::vector<std::string>{RenameMessage(t.Path("Čaj.txt"), t.Path("Caj.txt"))});
    // Read back by the original bytes, not by the UTF-8 spelling used in the message.
    EXPECT_EQ(TempTree::Read(t.Path(legacy)), "old archive");
    EXPECT_EQ(TempTree::Read(t.Path("Caj.txt")), "taken");
    EXPECT_EQ(TempTree::Read(t.Path("caj2.txt")), "second");
}

} // namespace
} // namespace plavun::test
