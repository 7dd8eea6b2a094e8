// What plavun-cli tells besides its records: directories it could not read, lists it
// will not take, and the name rules chosen on the command line.

#include "CliFixture.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// Runs plavun-cli on small temporary trees and compares exit status, messages and resulting names
// with exact expectations. The unreadable-directory cases share one parameterized test, which runs
// the program as a user bound by permissions; their expected output holds "@" because the root is
// known only once the tree exists. The other tests stand alone: lists refused with status 2, and
// names followed from the listing through the plan to the renames on disk.
struct UnreadableCase {
    std::string name;
    std::string locked;    // the directory made unreadable
    std::string directory; // the one given to the program
    std::string out;       // expected standard output, "@" the root
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUnreadable : public testing::TestWithParam<UnreadableCase> {};

// With the root /tmp/t, "@/open/á.txt\n" becomes "/tmp/t/open/á.txt\n"; a text without "@" comes
// back as it was.
std::string AtRoot(std::string text, const TempTree& tree) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
        text.replace(at, 1, tree.Root());
    }
    return text;
}

// Like find: told on standard error, the rest done, exit 1.
TEST_P(CliUnreadable, IsToldAndTheRestIsListed) {
    PLAVUN_SKIP_ON_WINDOWS("chmod and a user without the right to bypass permissions");
    if (!CliRunsUnprivileged()) {
        GTEST_SKIP() << "the unprivileged user cannot reach plavun-cli in this build tree";
    }
    const UnreadableCase& c = GetParam();
    TempTree tree;
    tree.Dir("open");
    tree.Dir("locked");
    tree.File("open/á.txt");
    tree.File("locked/é.txt");
    TempTree::SetMode(tree.Root(), 0777);
    TempTree::SetMode(tree.Path("open"), 0777);
    // Mode 0 comes last, after the file inside is made; the root and "open" admit everyone, so
    // only this directory stops the other user.
    TempTree::SetMode(tree.Path(c.locked), 0);
    StateHome();
    CliResult r;
    // The callback folds status, message and listing into 0 or 1. An empty result skips the test,
    // while a 1 fails it.
    const auto code = RunUnprivileged([&] {
        r = RunCli({"-r", AtRoot(c.directory, tree)});
        const std::string err = "plavun-cli: nemôžem čítať adresár " + tree.Path(c.locked) +
                                ": nedostatočné oprávnenia\n";
        return r.Status == 1 && r.Err == err && r.Out == AtRoot(c.out, tree) ? 0 : 1;
    });
    TempTree::SetMode(tree.Path(c.locked), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0);
}

// A locked subdirectory costs only its own entries; given as the directory to list, it leaves no
// output, yet status and message stay the same.
INSTANTIATE_TEST_SUITE_P(
    Directories, CliUnreadable,
    testing::Values(UnreadableCase{"Subdirectory", "locked", "@", "@/open/á.txt\n"},
                    UnreadableCase{"TheChosenOne", "locked", "@/locked", ""}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST(CliListLimits, AListPastTheLimitIsRefusedBeforeAnything) {
    TempTree tree;
    tree.File("á.txt");
    if constexpr (!paths::kWindows) { // no endless file to read there
        // /dev/zero never ends and holds no line feed, so the run can finish only by giving up at
        // a limit.
        const CliResult zero = RunCli({"--rename", "--from-list", "/dev/zero", tree.Root()});
        EXPECT_EQ(zero.Status, 2);
        EXPECT_EQ(zero.Err,
                  "plavun-cli: zoznam /dev/zero je väčší ako 64 MiB; nič sa nepremenovalo\n");
    }

    // The second path has 4096 bytes, one too many. The first is good, so á.txt surviving shows
    // that nothing is renamed before the whole list is accepted.
    tree.File("list", tree.Path("á.txt") + "\n" + std::string(4096, 'x') + "\n");
    const CliResult line = RunCli({"--rename", "--from-list", tree.Path("list"), tree.Root()});
    EXPECT_EQ(line.Status, 2);
    EXPECT_EQ(line.Err, "plavun-cli: zoznam " + tree.Path("list") +
                            ", cesta č. 2 je dlhšia ako 4095 bajtov; nič sa nepremenovalo\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("á.txt")));
}

TEST(CliNameRules, PortableNamesInTheListingThePlanAndTheRenames) {
    PLAVUN_SKIP_ON_WINDOWS("names with '?' and '*', which Windows refuses");
    TempTree tree;
    tree.Dir("d");
    tree.File("d/„úvod“.txt", "1");
    tree.File("d/Łódź", "2");
    tree.File("d/čon.txt", "3");
    tree.File("d/ž?.txt", "4");
    tree.File("d/ž*.txt", "5");
    const std::string d = tree.Path("d");
    auto listing = JsonByOld(RunCli({"--portable", "--json", d}).Out);
    EXPECT_EQ(listing[d + "/„úvod“.txt"]["new"], d + "/_uvod_.txt"); // „ and “ give '"', then '_'
    // The default table makes Ł a blank, giving " odz"; the portable name drops that leading
    // blank.
    EXPECT_EQ(listing[d + "/Łódź"]["new"], d + "/odz");
    // Windows reserves CON in either case, even with an extension, hence the underscore before
    // ".txt".
    EXPECT_EQ(listing[d + "/čon.txt"]["new"], d + "/con_.txt");

    const CliResult plan = RunCli({"--portable", "-n", "--json", d});
    EXPECT_EQ(plan.Status, 1); // the two that both become z_.txt
    auto planned = JsonByOld(plan.Out);
    EXPECT_EQ(planned[d + "/ž?.txt"]["new"], d + "/z_.txt");
    EXPECT_EQ(planned[d + "/ž?.txt"]["result"] == "clash" ||
                  planned[d + "/ž*.txt"]["result"] == "clash",
              true);

    const auto before = Snapshot(d);
    const std::string journal = tree.Path("journal");
    const CliResult r = RunCli({"--portable", "--rename", "--journal", journal, d});
    EXPECT_EQ(r.Status, 1);
    const auto after = Snapshot(d);
    // Each count is 0 or 1, so 4 means that all four names exist; the second z_.txt is the rename
    // that fails.
    EXPECT_EQ(after.count("_uvod_.txt") + after.count("odz") + after.count("con_.txt") +
                  after.count("z_.txt"),
              4u);
    EXPECT_EQ(RunCli({"--undo", journal, "--no-journal"}).Status, 0);
    EXPECT_EQ(Snapshot(d), before);
}

TEST(CliNameRules, LegacyNamesReadInTheChosenCodePage) {
    PLAVUN_SKIP_ON_WINDOWS("names that are not UTF-8");
    TempTree tree;
    // Split because a hex escape takes every hex digit after it: "\xb5ad" would be one escape, not
    // 0xB5 and "ad".
    const std::string latin2 = "Ko\xb9"
                               "ice \xbe"
                               "ivot \xb5"
                               "ad.txt"; // "Košice život ľad.txt" in ISO-8859-2
    tree.File(latin2, "x");
    auto records = JsonByOld(RunCli({"--legacy-charset", "iso-8859-2", "--json", tree.Root()}).Out);
    EXPECT_EQ(records[tree.Path(latin2)]["new"], tree.Path("Kosice zivot lad.txt"));
    EXPECT_EQ(RunCli({"--legacy-charset=latin2", "-n", tree.Root()}).Out,
              tree.Path(latin2) + " -> " + tree.Path("Kosice zivot lad.txt") + "\n");
    EXPECT_EQ(
        RunCli({"--legacy-charset", "iso-8859-2", "--rename", "--no-journal", tree.Root()}).Status,
        0);
    EXPECT_EQ(Snapshot(tree.Root()),
              (std::map<std::string, std::string>{{"Kosice zivot lad.txt", "x"}}));
}

} // namespace
} // namespace plavun::test
