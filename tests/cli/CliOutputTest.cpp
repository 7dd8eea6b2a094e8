// NUL-separated output and JSON lines carry a name with a newline and a name that is
// not valid UTF-8 through unharmed.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

class CliOutput : public testing::Test {
protected:
    void SetUp() override {
        PLAVUN_SKIP_ON_WINDOWS("names with a newline and names that are not UTF-8");
        // The contents differ so that, after a rename, a snapshot shows which file got which name.
        tree.File(kNewlineName, "n");
        tree.File(kLegacyName, "l");
        tree.File("q\"\\.txt\xc3\xa1", "q"); // quote and backslash, then "á"
    }
    TempTree tree;
};

TEST_F(CliOutput, NulRecordsAreTheExactBytes) {
    const CliResult r = RunCli({"-0", tree.Root()});
    EXPECT_EQ(r.Status, 0);
    std::vector<std::string> records = SplitRecords(r.Out, '\0');
    // Both lists are sorted because this test is about the bytes of the records and not their
    // order.
    std::sort(records.begin(), records.end());
    std::vector<std::string> expected = {tree.Path(kNewlineName), tree.Path(kLegacyName),
                                         tree.Path("q\"\\.txt\xc3\xa1")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(records, expected);

    const CliResult plan = RunCli({"-0", "-n", tree.Root()});
    records = SplitRecords(plan.Out, '\0');
    // A dry run prints "old -> new" as one record. The newline becomes a space and "ľ" becomes
    // "l", while the old name keeps its raw newline.
    EXPECT_NE(std::find(records.begin(), records.end(),
                        tree.Path(kNewlineName) + " -> " + tree.Path("riadok l.txt")),
              records.end());
}

TEST_F(CliOutput, JsonLinesEscapeNewlinesAndCarryLegacyBytes) {
    const CliResult r = RunCli({"--json", tree.Root()});
    EXPECT_EQ(r.Status, 0);
    // Three files give exactly three newlines; one left unescaped inside a name would make a
    // fourth.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 3) << r.Out;
    auto records = JsonByOld(r.Out);
    ASSERT_EQ(records.size(), 3u) << r.Out;

    auto& newline = records[tree.Path(kNewlineName)];
    // A name that is valid UTF-8 needs no second form, so old_bytes is left out altogether.
    EXPECT_EQ(newline.count("old_bytes"), 0u);
    EXPECT_EQ(newline["new"], tree.Path("riadok l.txt"));
    EXPECT_EQ(newline["kind"], "file");
    EXPECT_EQ(newline["result"], "listed");

    // The record is found by the raw bytes although its "old" holds readable text, so JsonByOld
    // must key such a record by old_bytes.
    auto& legacy = records[tree.Path(kLegacyName)];
    EXPECT_EQ(legacy["old"], tree.Path("čierny.txt")); // the display form
    EXPECT_EQ(DecodeBase64(legacy["old_bytes"]), tree.Path(kLegacyName));
    EXPECT_EQ(legacy["new"], tree.Path("cierny.txt"));

    // Only "á" changes; the quote and the backslash survive being escaped and read back.
    EXPECT_EQ(records[tree.Path("q\"\\.txt\xc3\xa1")]["new"], tree.Path("q\"\\.txta"));
}

// A C1 control and a direction character stand in a JSON line as escapes, never as
// their bytes, and read back as the very same bytes.
TEST(CliJsonInert, ControlAndDirectionCharactersAreEscapedAndReadBackExact) {
    PLAVUN_SKIP_ON_WINDOWS("a name with a C1 control");
    TempTree tree;
    // The literal is cut after \x9b because the digits of "31m" would otherwise be read as part of
    // the hex escape.
    const std::string name = "\xc2\x9b"
                             "31mfaktúra\xe2\x80\xae"
                             "gpj.exe";
    tree.File(name);
    const CliResult r = RunCli({"--json", tree.Root()});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.find("\xc2\x9b"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("\xe2\x80\xae"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(R"(\u009b31mfaktúra\u202egpj.exe)"), std::string::npos) << r.Out;
    auto records = JsonByOld(r.Out);
    ASSERT_EQ(records.count(tree.Path(name)), 1u) << r.Out;
    EXPECT_EQ(records[tree.Path(name)].count("old_bytes"), 0u);
}

TEST_F(CliOutput, RenamesThemAndSaysSoInJson) {
    const CliResult r = RunCli({"--rename", "--json", tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    auto records = JsonByOld(r.Out);
    EXPECT_EQ(records[tree.Path(kNewlineName)]["result"], "renamed");
    EXPECT_EQ(records[tree.Path(kLegacyName)]["result"], "renamed");
    // Comparing the contents too shows that no file took another's name.
    EXPECT_EQ(Snapshot(tree.Root()),
              (std::map<std::string, std::string>{
                  {"riadok l.txt", "n"}, {"cierny.txt", "l"}, {"q\"\\.txta", "q"}}));
}

TEST(CliOutputMessages, AFailureNamingANewlineStaysOnItsLine) {
    PLAVUN_SKIP_ON_WINDOWS("names with a newline");
    TempTree tree;
    tree.File(kNewlineName);
    // This is the very name the first file would get, so its rename must fail and not overwrite
    // the file.
    tree.File("riadok l.txt");
    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()});
    EXPECT_EQ(r.Status, 1);
    // Comparing the whole of standard error shows that there is one line only, with the newline in
    // the old name shown as ‹U+000A›.
    EXPECT_EQ(r.Err, "plavun-cli: nemôžem premenovať súbor " + tree.Path("riadok‹U+000A›ľ.txt") +
                         " na " + tree.Path("riadok l.txt") + ": cieľ už existuje (EEXIST)\n");
}

} // namespace
} // namespace plavun::test
