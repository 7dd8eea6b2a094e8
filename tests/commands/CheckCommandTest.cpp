/*
 * These tests run the check command over real temporary directories and look at the result list it
 * fills. Each one builds a tree, sets the options on a CommandRig, calls Check and reads back the
 * paths, the check marks and the collected error messages. They cover the option combinations, a
 * start directory that itself has diacritics, a directory that cannot be scanned, and a handler
 * that throws during the scan.
 */
#include "CommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace plavun::test {
namespace {

// root/
//   Čaj.txt  plain.txt  .skrytý.txt
//   Účty/      (files: list.txt, Žltý.txt; dir: Kôň/ with a.txt)
//   docs/      (file: návod.txt)
//   .skrytá/   (file: tajný.txt)
void BuildTree(const TempTree& t) {
    t.File("Čaj.txt", "caj");
    t.File("plain.txt");
    t.File(".skrytý.txt");
    t.Dir("Účty/Kôň");
    t.File("Účty/list.txt");
    t.File("Účty/Žltý.txt");
    t.File("Účty/Kôň/a.txt");
    t.Dir("docs");
    t.File("docs/návod.txt");
    // A hidden directory is neither listed nor entered, so tajný.txt appears in no expected list,
    // while the hidden file .skrytý.txt does.
    t.Dir(".skrytá");
    t.File(".skrytá/tajný.txt");
}

// The three flags go straight into the rig, and the paths are those Check must then list from
// BuildTree's tree.
struct OptionCase {
    bool subdirs, files, dirs;
    std::vector<std::string> listed; // relative to the root, in the scanner's order
};

// "RecursiveFilesDirs", "TopLevelFiles", "TopLevelNothing"...
std::string NameOf(const OptionCase& c) {
    // GoogleTest takes only letters, digits and underscores in these names and wants each one
    // once; the eight flag combinations give eight different names.
    std::string name = c.subdirs ? "Recursive" : "TopLevel";
    name += c.files ? "Files" : "";
    name += c.dirs ? "Dirs" : "";
    return c.files || c.dirs ? name : name + "Nothing";
}
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << NameOf(c);
}

class CheckOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CheckOptions, ListsWhatTheOptionsExamineInScannerOrderAllChecked) {
    const OptionCase& c = GetParam();
    TempTree t;
    BuildTree(t);
    CommandRig rig;
    rig.searchSubdirs = c.subdirs;
    rig.checkFiles = c.files;
    rig.checkDirs = c.dirs;
    ASSERT_TRUE(rig.Check(t.Root()));
    EXPECT_TRUE(rig.errors.empty());

    // Files come first in each directory, in the order the file system gives them, so
    // compare the order of directories and their contents, not of siblings.
    std::vector<std::string> got = rig.Texts();
    std::vector<std::string> expected;
    for (const std::string& r : c.listed) {
        expected.push_back(t.Path(r));
    }
    // Only copies are sorted, because the loop below needs got in the order the scan gave it.
    std::vector<std::string> gotSorted = got, expectedSorted = expected;
    std::sort(gotSorted.begin(), gotSorted.end());
    std::sort(expectedSorted.begin(), expectedSorted.end());
    EXPECT_EQ(gotSorted, expectedSorted);
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t j = i + 1; j < got.size(); ++j) {
            // A result of 0 would mean that got[i] lies below got[j], a directory listed after its
            // own contents, such as Účty/list.txt before Účty. The added slash keeps a sibling
            // like Účty2 from counting as something below Účty.
            EXPECT_NE(got[i].rfind(got[j] + "/", 0), 0u) << got[j] << " must precede " << got[i];
        }
    }
    EXPECT_EQ(rig.States(), std::vector<bool>(got.size(), true));
}

INSTANTIATE_TEST_SUITE_P(
    AllCombinations, CheckOptions,
    ::testing::Values(OptionCase{false, true, true, {"Čaj.txt", ".skrytý.txt", "Účty"}},
                      OptionCase{false, true, false, {"Čaj.txt", ".skrytý.txt"}},
                      OptionCase{false, false, true, {"Účty"}}, OptionCase{false, false, false, {}},
                      OptionCase{true,
                                 true,
                                 true,
                                 {"Čaj.txt", ".skrytý.txt", "Účty", "Účty/list.txt",
                                  "Účty/Žltý.txt", "Účty/Kôň", "Účty/Kôň/a.txt", "docs/návod.txt"}},
                      OptionCase{true,
                                 true,
                                 false,
                                 {"Čaj.txt", ".skrytý.txt", "Účty/list.txt", "Účty/Žltý.txt",
                                  "Účty/Kôň/a.txt", "docs/návod.txt"}},
                      OptionCase{true, false, true, {"Účty", "Účty/Kôň"}},
                      OptionCase{true, false, false, {}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return NameOf(info.param); });

TEST(CheckCommand, ADirectoryWithDiacriticsListsEverythingBelowIt) {
    TempTree t;
    t.Dir("Šanón/sub");
    t.File("Šanón/a.txt");
    t.File("Šanón/sub/b.txt");
    CommandRig rig;
    rig.searchSubdirs = true;
    ASSERT_TRUE(rig.Check(t.Path("Šanón") + "/"));
    // The order can be compared exactly here, as no directory holds two files or two
    // subdirectories and files come before directories. The start directory itself is not listed,
    // and its trailing slash is not doubled in the paths.
    EXPECT_EQ(rig.Texts(), (std::vector<std::string>{t.Path("Šanón/a.txt"), t.Path("Šanón/sub"),
                                                     t.Path("Šanón/sub/b.txt")}));
}

TEST(CheckCommand, AMissingDirectoryShowsTheBoxKeepsTheItemsAndChecksThemAll) {
    TempTree t;
    t.File("Čaj.txt");
    t.File("Káva.txt");
    // Its plain name keeps it out of the list, hence two items; it serves below as a path that
    // exists but is no directory.
    t.File("notadir");
    CommandRig rig;
    ASSERT_TRUE(rig.Check(t.Root()));
    const auto before = rig.Texts();
    ASSERT_EQ(before.size(), 2u);
    // Both marks are taken off so that the first failed check has something to put back.
    rig.list.SetChecked(0, false);
    rig.list.SetChecked(1, false);

    for (const std::string& bad : {t.Path("missing"), t.Path("notadir"), std::string()}) {
        SCOPED_TRACE(bad);
        // Cleared each round, so the comparison shows exactly one message for each bad path.
        rig.errors.clear();
        EXPECT_FALSE(rig.Check(bad));
        EXPECT_EQ(rig.errors, std::vector<std::string>{"Zadaný adresár neexistuje!"});
        EXPECT_EQ(rig.Texts(), before);
        EXPECT_EQ(rig.States(), (std::vector<bool>{true, true}));
    }
}

TEST(CheckCommand, AHandlerThatThrowsLeavesTheListTellingItsViewAgain) {
    struct Resets : checklist::CheckListData::Listener {
        int resets = 0;
        void ItemsReset() override { ++resets; }
        void ItemsAppended(std::size_t, std::size_t) override {}
        void ItemsChanged(std::size_t, std::size_t) override {}
    } view;
    TempTree t;
    // The scan must find something, or the handler would not be called and nothing would be
    // thrown.
    t.File("Čaj.txt");
    CommandRig rig;
    rig.list.SetListener(&view);
    // This replaces the handler the rig installed, so the exception leaves from the middle of the
    // scan, while RunCheck has the list in an update.
    rig.scanner.OnFileFind = [](TZarnDirScanner*, const TFileDirInfo&) {
        throw std::runtime_error("out of memory");
    };
    EXPECT_THROW(rig.Check(t.Root()), std::runtime_error);
    // The update is closed even as the exception passes through, and the view hears of it as a
    // single reset.
    EXPECT_EQ(view.resets, 1);
    rig.list.Add("/x");
    EXPECT_EQ(view.resets, 1) << "the list is out of its update and tells each change again";
    rig.list.SetListener(nullptr);
}

} // namespace
} // namespace plavun::test
