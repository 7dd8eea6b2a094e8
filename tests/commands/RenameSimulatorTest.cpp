#include "rename/RenameSimulator.h"

#include "TreeSnapshot.h"
#include "support/Entries.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"
#include "translit/HostNames.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace plavun::rename {
namespace {

struct Step {
    std::string from, to; // relative to the fixture's root
    SimOutcome outcome;
    std::size_t conflict = kNoStep;
};

struct SimCase {
    std::string name;
    std::vector<std::string> files, dirs;
    std::vector<Step> steps;
};

void PrintTo(const SimCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorCase : public testing::TestWithParam<SimCase> {};

TEST_P(RenameSimulatorCase, PlaysTheRenamesAndLeavesTheDiskAlone) {
    const SimCase& c = GetParam();
    plavun::test::TempTree tree;
    for (const std::string& d : c.dirs) {
        tree.Dir(d);
    }
    for (const std::string& f : c.files) {
        if (f.find('/') != std::string::npos) {
            tree.Dir(f.substr(0, f.rfind('/')));
        }
        tree.File(f, f);
    }
    const auto before = plavun::test::Snapshot(tree.Root());
    RenameSimulator simulator;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        const SimResult result = simulator.Rename(tree.Path(step.from), tree.Path(step.to), s);
        EXPECT_EQ(result.Outcome, step.outcome) << "step " << s << ": " << step.from;
        EXPECT_EQ(result.Conflict, step.conflict) << "step " << s << ": " << step.from;
    }
    EXPECT_EQ(plavun::test::Snapshot(tree.Root()), before);
}

using O = SimOutcome;

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameSimulatorCase,
    testing::Values(
        SimCase{"TargetOnDisk", {"č", "c"}, {}, {{"č", "c", O::Exists}}},
        SimCase{
            "TwoEntriesOneTarget", {"ś", "š"}, {}, {{"ś", "s", O::Ok}, {"š", "s", O::Clash, 0}}},
        SimCase{"BelowARenamedDirectory",
                {"Ú/ž", "Ú/Ď/ň"},
                {"Ú/Ď"},
                {{"Ú", "U", O::Ok},
                 {"Ú/ž", "U/z", O::BelowRenamed, 0},
                 {"Ú/Ď/ň", "U/D/n", O::BelowRenamed, 0}}},
        SimCase{"AMovedDirectoryKeepsItsEntries",
                {"Ú/ž"},
                {"Ú"},
                {{"Ú", "U", O::Ok}, {"U/ž", "U/z", O::Ok}, {"U/ž", "U/x", O::Missing, 1}}},
        SimCase{
            "ATargetFreedEarlierIsFree", {"a", "b"}, {}, {{"a", "c", O::Ok}, {"b", "a", O::Ok}}},
        SimCase{"ChildrenFirstRenamesAWholeTree",
                {"Ú/Ď/ň", "Ú/ž"},
                {"Ú/Ď"},
                {{"Ú/Ď/ň", "Ú/Ď/n", O::Ok},
                 {"Ú/ž", "Ú/z", O::Ok},
                 {"Ú/Ď", "Ú/D", O::Ok},
                 {"Ú", "U", O::Ok},
                 {"U/D/n", "U/D/m", O::Ok}}},
        SimCase{"NoTargetDirectory", {"Č/a"}, {}, {{"Č/a", "C/a", O::NoTargetDir}}},
        SimCase{"MovesIntoAnExistingDirectory", {"Č/a"}, {"C"}, {{"Č/a", "C/a", O::Ok}}},
        SimCase{"TargetDirectoryMovedAway",
                {"f"},
                {"D"},
                {{"D", "E", O::Ok}, {"f", "D/f", O::NoTargetDir, 0}}},
        SimCase{"EntryMissing", {}, {}, {{"ž", "z", O::Missing}, {"ž", "ž", O::Missing}}},
        SimCase{
            "ThroughAFile", {"f"}, {}, {{"f/ž", "f/z", O::Missing}, {"f", "f/x", O::NoTargetDir}}},
        SimCase{"Unchanged", {"a"}, {}, {{"a", "a", O::Unchanged}}},
        SimCase{"IntoItself", {}, {"d"}, {{"d", "d/x", O::NoTargetDir}}},
        // On Windows ".." ends in a dot, which Windows' name rules refuse first.
        SimCase{"DotNames",
                {"a"},
                {"d"},
                {{"a", "d/..", paths::kWindows ? O::RefusedName : O::Exists},
                 {"a", "d/.", O::Exists}}}),
    [](const testing::TestParamInfo<SimCase>& info) { return info.param.name; });

// A symbolic link on POSIX systems, a junction on Windows.
TEST(RenameSimulator, GoesThroughALinkToADirectory) {
    plavun::test::TempTree tree;
    tree.Dir("real");
    tree.File("real/ž");
    if (!plavun::test::MakeDirectoryLink(tree.Path("link"), tree.Path("real"))) {
        ASSERT_TRUE(paths::kWindows) << "no symbolic link";
        GTEST_SKIP() << plavun::test::kNoDirectoryLink;
    }
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("link/ž"), tree.Path("link/z"), 0).Outcome, O::Ok);
    EXPECT_EQ(simulator.Rename(tree.Path("link/z"), tree.Path("real/q"), 1).Outcome, O::Ok);
}

TEST(RenameSimulator, RelativePaths) {
    plavun::test::TempTree tree;
    tree.File("č");
    tree.File("c");
    tree.File("ž");
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(plavun::test::FsPath(tree.Root()));
    RenameSimulator simulator;
    const O first = simulator.Rename("č", "c", 0).Outcome;
    const O second = simulator.Rename("./ž", "./z", 1).Outcome;
    const O third = simulator.Rename("z", "y", 2).Outcome;
    std::filesystem::current_path(cwd);
    EXPECT_EQ(first, O::Exists);
    EXPECT_EQ(second, O::Ok);
    EXPECT_EQ(third, O::Ok);
}

// What the system refuses, predicted before anything is renamed.

TEST(RenameSimulatorRefusals, ANewNamePastTheFileSystemsNameLimit) {
    plavun::test::TempTree tree;
    std::string name;
    for (int i = 0; i < 85; ++i) {
        name += "\xef\xb7\xba"; // U+FDFA, 3 bytes, 18 letters in its plain form
    }
    tree.File(name);
    const std::string plain = translit::HostRemoveDiacriticsComponent(name);
    ASSERT_GT(plain.size(), 255u);
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path(name), tree.Path(plain), 0).Outcome, O::NameTooLong);
    EXPECT_EQ(simulator.Rename(tree.Path(name), tree.Path(plain.substr(0, 255)), 1).Outcome, O::Ok);
}

struct PermissionCase {
    std::string name;
    std::string from, to;
    O outcome;
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorPermissions : public testing::TestWithParam<PermissionCase> {};

// "locked" may be read and searched but not written, "hidden" read and written but
// not searched; run without the right to bypass
// permissions.
TEST_P(RenameSimulatorPermissions, ArePredictedForTheEffectiveUser) {
    if constexpr (paths::kWindows) {
        GTEST_SKIP() << "chmod(2) and fork(2) are POSIX; on Windows rights are access control "
                        "lists";
    }
    using plavun::test::TempTree;
    const PermissionCase& c = GetParam();
    TempTree tree;
    tree.Dir("locked");
    tree.Dir("open");
    tree.File("locked/ž");
    tree.File("open/ž");
    TempTree::SetMode(tree.Root(), 0777);
    TempTree::SetMode(tree.Path("open"), 0777);
    TempTree::SetMode(tree.Path("locked"), 0555);
    tree.Dir("hidden");
    tree.File("hidden/ž");
    TempTree::SetMode(tree.Path("hidden"), 0666);
    const auto code = plavun::test::RunUnprivileged([&] {
        RenameSimulator simulator;
        return static_cast<int>(simulator.Rename(tree.Path(c.from), tree.Path(c.to), 0).Outcome);
    });
    TempTree::SetMode(tree.Path("locked"), 0755);
    TempTree::SetMode(tree.Path("hidden"), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, static_cast<int>(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Directories, RenameSimulatorPermissions,
    testing::Values(PermissionCase{"SourceNotWritable", "locked/ž", "locked/z", O::NoPermission},
                    PermissionCase{"SourceNotSearchable", "hidden/ž", "hidden/z", O::NoPermission},
                    PermissionCase{"TargetNotWritable", "open/ž", "locked/z", O::NoPermission},
                    PermissionCase{"BothWritable", "open/ž", "open/z", O::Ok}),
    [](const testing::TestParamInfo<PermissionCase>& info) { return info.param.name; });

// Windows' name rules, played with the Windows style: on Windows itself, and on any other
// system as well (the disk is then looked at the host's way). Each step has what the
// POSIX style gives and what the Windows style gives.
struct Expect {
    O outcome;
    std::size_t conflict = kNoStep;
    translit::NameFault fault = translit::NameFault::None;
};

struct RuleStep {
    std::string from, to;
    Expect posix, windows;
};

struct RuleCase {
    std::string name;
    std::vector<std::string> files, dirs;
    std::vector<RuleStep> steps;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class RenameSimulatorWindowsRules : public testing::TestWithParam<RuleCase> {};

TEST_P(RenameSimulatorWindowsRules, AreKeptByTheWindowsStyleOnly) {
    const RuleCase& c = GetParam();
    plavun::test::TempTree tree;
    for (const std::string& d : c.dirs) {
        tree.Dir(d);
    }
    for (const std::string& f : c.files) {
        tree.File(f, f);
    }
    const auto before = plavun::test::Snapshot(tree.Root());
    std::vector<paths::Style> styles = {paths::Style::Windows};
    if constexpr (!paths::kWindows) {
        styles.push_back(paths::Style::Posix); // the POSIX style is no Windows' file system's
    }
    for (const paths::Style style : styles) {
        const bool windows = style == paths::Style::Windows;
        SCOPED_TRACE(windows ? "Windows style" : "POSIX style");
        RenameSimulator simulator(style);
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const RuleStep& step = c.steps[s];
            const Expect& expect = windows ? step.windows : step.posix;
            const SimResult result = simulator.Rename(tree.Path(step.from), tree.Path(step.to), s);
            EXPECT_EQ(result.Outcome, expect.outcome) << "step " << s << ": " << step.to;
            EXPECT_EQ(result.Conflict, expect.conflict) << "step " << s << ": " << step.to;
            EXPECT_EQ(result.Fault, expect.fault) << "step " << s << ": " << step.to;
        }
    }
    EXPECT_EQ(plavun::test::Snapshot(tree.Root()), before);
}

using F = translit::NameFault;

// A step whose new name Windows refuses: fine for POSIX.
RuleStep RefusedStep(const std::string& from, const std::string& to, F fault) {
    return {from, to, {O::Ok}, {O::RefusedName, kNoStep, fault}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameSimulatorWindowsRules,
    testing::Values(
        RuleCase{"TwoNewNamesEqualButForCase",
                 {"účty", "Úcty"},
                 {},
                 {{"účty", "ucty", {O::Ok}, {O::Ok}}, {"Úcty", "Ucty", {O::Ok}, {O::Clash, 0}}}},
        // A case-only change of the entry itself is a rename, and the entry keeps its place
        // under any spelling.
        RuleCase{"TheEntrysOwnCaseOnlyChange",
                 {"Ucty", "ž"},
                 {},
                 {{"Ucty", "ucty", {O::Ok}, {O::Ok}},
                  {"ž", "UCTY", {O::Ok}, {O::Clash, 0}},
                  {"Ucty", "x", {O::Missing, 0}, {O::Ok}}}},
        RuleCase{"UnchangedInAnotherSpelling",
                 {"Ú/ž"},
                 {"Ú"},
                 {{"Ú/ž", "Ú\\ž", {O::Ok}, {O::Unchanged}}}},
        RuleCase{"BothDelimiters",
                 {"Ú/ž"},
                 {"Ú"},
                 {{"Ú\\ž", "Ú/z", {O::Missing}, {O::Ok}}, {"Ú/z", "Ú\\y", {O::Missing}, {O::Ok}}}},
        RuleCase{"TrailingSpaceOrDot",
                 {"ž1", "ž2", "ž3"},
                 {},
                 {RefusedStep("ž1", "z.", F::TrailingSpaceOrDot),
                  RefusedStep("ž2", "z ", F::TrailingSpaceOrDot),
                  RefusedStep("ž3", "z. .", F::TrailingSpaceOrDot)}},
        RuleCase{"ReservedDevices",
                 {"ž1", "ž2", "ž3", "ž4", "ž5", "ž6", "ž7", "ž8"},
                 {},
                 {RefusedStep("ž1", "CON", F::ReservedDevice),
                  RefusedStep("ž2", "nul.txt", F::ReservedDevice),
                  RefusedStep("ž3", "Com1.tar.gz", F::ReservedDevice),
                  RefusedStep("ž4", "lpt9", F::ReservedDevice),
                  RefusedStep("ž5", "aUx.c", F::ReservedDevice),
                  RefusedStep("ž6", "prn", F::ReservedDevice),
                  {"ž7", "CONSOLE.txt", {O::Ok}, {O::Ok}},
                  {"ž8", "COM10", {O::Ok}, {O::Ok}}}},
        RuleCase{"RefusedCharacters",
                 {"ž1", "ž2", "ž3", "ž4", "ž5", "ž6", "ž7", "ž8", "ž9"},
                 {},
                 {RefusedStep("ž1", "\"Sprava\"", F::RefusedCharacter),
                  RefusedStep("ž2", "a<b", F::RefusedCharacter),
                  RefusedStep("ž3", "a>b", F::RefusedCharacter),
                  RefusedStep("ž4", "a:b", F::RefusedCharacter),
                  RefusedStep("ž5", "a|b", F::RefusedCharacter),
                  RefusedStep("ž6", "a?", F::RefusedCharacter),
                  RefusedStep("ž7", "*", F::RefusedCharacter),
                  RefusedStep("ž8", "a\x01", F::RefusedCharacter),
                  RefusedStep("ž9", "a\x1F", F::RefusedCharacter)}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Windows finds an entry under any case of its name; a POSIX file system does not, so this
// holds where the disk itself compares names without case (on Windows, and under Wine).
TEST(RenameSimulatorWindowsDisk, ANewNameEqualToAnExistingEntryButForCaseExists) {
    if constexpr (!paths::kWindows) {
        GTEST_SKIP() << "needs a file system that finds names in any case, as Windows does";
    }
    plavun::test::TempTree tree;
    tree.File("UCTY");
    tree.File("účty");
    tree.File("Ucty.txt");
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("účty"), tree.Path("ucty"), 0).Outcome, O::Exists);
    // The entry's own case-only change is no clash with itself.
    EXPECT_EQ(simulator.Rename(tree.Path("Ucty.txt"), tree.Path("UCTY.TXT"), 1).Outcome, O::Ok);
}

// A path past MAX_PATH on Windows (the dry run gives it the long-path prefix), past
// PATH_MAX elsewhere (followed piece by piece).
TEST(RenameSimulator, APathLongerThanTheSystemsLimit) {
    plavun::test::TempTree tree;
    const std::string name(paths::kWindows ? 40 : 250, 'd');
    std::string relative = name;
    for (int i = 0; i < (paths::kWindows ? 8 : 20); ++i) {
        relative += "/" + name;
    }
    const std::string deep = tree.Path(relative);
    ASSERT_GT(deep.size(), paths::kWindows ? 300U : 4200U);
    if constexpr (paths::kWindows) {
        // Made with the long-path prefix, past which the system takes no limit.
        const std::string made = "\\\\?\\" + deep;
        std::filesystem::create_directories(plavun::test::FsPath(made));
        std::ofstream(plavun::test::FsPath(made + paths::kSeparator + "ž")) << "z";
    } else {
        // Made one directory at a time from the one above it.
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(plavun::test::FsPath(tree.Root()));
        for (int i = 0; i < 21; ++i) {
            std::filesystem::create_directory(name);
            std::filesystem::current_path(name);
        }
        std::ofstream(plavun::test::FsPath("ž")) << "z";
        std::filesystem::current_path(cwd);
    }
    RenameSimulator simulator;
    const std::string sep(1, paths::kSeparator);
    EXPECT_EQ(simulator.Rename(deep + sep + "ž", deep + sep + "z", 0).Outcome, O::Ok);
    EXPECT_EQ(simulator.Rename(deep + sep + "x", deep + sep + "y", 1).Outcome, O::Missing);
    if constexpr (paths::kWindows) {
        // The fixture's own removal keeps to MAX_PATH.
        std::error_code ec;
        std::filesystem::remove_all(plavun::test::FsPath("\\\\?\\" + tree.Path(name)), ec);
    }
}

// However deep its entry lies, a rename looks at its path as a whole and at its target's;
// a path that is not there has its directories looked at by halving the way.
TEST(RenameSimulator, ADeepEntryTakesAFewLooks) {
    plavun::test::TempTree tree;
    // (Wine makes no path past some 2,000 characters.)
    const int depth = paths::kWindows ? 100 : 1000;
    std::string relative = "d";
    for (int i = 0; i < depth; ++i) {
        relative += paths::kSeparator + std::string("d");
    }
    const std::string deep = tree.Path(relative);
    if constexpr (paths::kWindows) {
        const std::string made = "\\\\?\\" + deep;
        std::filesystem::create_directories(plavun::test::FsPath(made));
        std::ofstream(plavun::test::FsPath(made + paths::kSeparator + "ž")) << "z";
    } else {
        // Made one directory at a time from the one above it.
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(plavun::test::FsPath(tree.Root()));
        for (int i = 0; i <= depth; ++i) {
            std::filesystem::create_directory("d");
            std::filesystem::current_path("d");
        }
        std::ofstream(plavun::test::FsPath("ž")) << "z";
        std::filesystem::current_path(cwd);
    }
    const std::string sep(1, paths::kSeparator);

    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(deep + sep + "ž", deep + sep + "z", 0).Outcome, O::Ok);
    EXPECT_LE(simulator.Looks(), 2U);
    EXPECT_EQ(simulator.Rename(deep + sep + "x", deep + sep + "y", 1).Outcome, O::Missing);
    EXPECT_LE(simulator.Looks(), 3U);

    RenameSimulator fresh;
    const std::string gone =
        tree.Path("d" + sep + "d" + sep + "gone") + deep.substr(tree.Path("d" + sep + "d").size());
    EXPECT_EQ(fresh.Rename(gone + sep + "ž", gone + sep + "z", 0).Outcome, O::Missing);
    EXPECT_LE(fresh.Looks(), 13U); // the whole path, then halves of its 1,000 and more nodes
    if constexpr (paths::kWindows) {
        std::error_code ec;
        std::filesystem::remove_all(plavun::test::FsPath("\\\\?\\" + tree.Path("d")), ec);
    }
}

// On Windows the read-only attribute of a directory keeps nothing from being made in it
// (Explorer marks special folders with it): the dry run does not take it for a refusal.
TEST(RenameSimulatorWindowsDisk, ADirectorysReadOnlyAttributeRefusesNothing) {
    if constexpr (!paths::kWindows) {
        GTEST_SKIP() << "the read-only attribute is Windows'";
    }
    plavun::test::TempTree tree;
    tree.Dir("Ú");
    tree.File("Ú/ž");
    ASSERT_TRUE(plavun::test::MarkReadOnly(tree.Path("Ú")));
    RenameSimulator simulator;
    const O outcome = simulator.Rename(tree.Path("Ú/ž"), tree.Path("Ú/z"), 0).Outcome;
    plavun::test::MarkReadOnly(tree.Path("Ú"), false);
    EXPECT_EQ(outcome, O::Ok);
}

// The roots Windows has: the fixture's drive, and the same paths with the long-path
// prefix.
TEST(RenameSimulatorWindowsDisk, DriveAndLongPathRoots) {
    if constexpr (!paths::kWindows) {
        GTEST_SKIP() << "drive roots exist on Windows only";
    }
    plavun::test::TempTree tree;
    tree.File("ž");
    tree.File("č");
    ASSERT_EQ(paths::RootLength(tree.Root()), 3U) << tree.Root();
    RenameSimulator simulator;
    EXPECT_EQ(simulator.Rename(tree.Path("ž"), tree.Path("z"), 0).Outcome, O::Ok);
    const std::string prefixed = "\\\\?\\" + tree.Root() + "\\";
    EXPECT_EQ(simulator.Rename(prefixed + "č", prefixed + "c", 1).Outcome, O::Ok);
    EXPECT_EQ(simulator.Rename(prefixed + "z", prefixed + "y", 2).Outcome, O::Ok);
    // Every spelling of the drive is the one root: "č" went at step 1.
    std::string other = tree.Root();
    other[0] = static_cast<char>(other[0] ^ 0x20); // the letter in the other case
    other[2] = '/';
    const SimResult gone = simulator.Rename(other + "/č", other + "/x", 3);
    EXPECT_EQ(gone.Outcome, O::Missing);
    EXPECT_EQ(gone.Conflict, 1U);
}

} // namespace
} // namespace plavun::rename
