// The journal of a rename run: exact bytes through a round trip, a journal cut at any
// byte still telling its completed renames, and every kind of bad journal refused
// with the line named.

#include "rename/Journal.h"
#include "JournalRig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plavun::rename {
namespace {

using test::TempTree;

// Absolute on every platform (Windows paths begin with their drive).
const std::string kBase = paths::kWindows ? "C:/data/Ďalšie" : "/data/Ďalšie";

// Names no line-based text may break on: a newline, a carriage return, bytes that are
// not UTF-8, quotes and backslashes, a right-to-left override, a C1 control, DEL,
// and an escape that looks written already.
const std::vector<std::string> kHostile = {
    "riadok\nľ.txt",
    "návrat\r.txt",
    "\xe8"
    "ierny.txt",
    "q\"uote\\d \\x41.txt",
    "\xe2\x80\xae"
    "txt.exe",
    "\xc2\x85"
    "c1\x7f",
    "\xf0\x9f\x98\x80 smiley",
    "\xc3"
    "cut",
};

struct Written {
    std::string path;
    std::string bytes;
};

// Writes a run of one step per hostile name: done, done, failed, done...
Written WriteRun(const TempTree& t, bool end) {
    int error = 0;
    auto writer = JournalWriter::Create(t.Path("run.journal"), test::TestKey(), error);
    EXPECT_TRUE(writer) << error;
    EXPECT_TRUE(
        writer->Header(test::HeaderOf(kBase, kBase, "children-first", "2026-12-22T05:36:17Z")));
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        EXPECT_TRUE(writer->Intent(i + 1, i % 2 == 1, kBase + "/" + kHostile[i],
                                   kBase + "/plain" + std::to_string(i)));
        EXPECT_TRUE(i % 3 == 2 ? writer->Failed(i + 1, 17, "File exists") : writer->Done(i + 1));
    }
    if (end) {
        EXPECT_TRUE(writer->End(kHostile.size() - kHostile.size() / 3, kHostile.size() / 3, ""));
    }
    return {writer->Path(), TempTree::Read(t.Path("run.journal"))};
}

TEST(Journal, KeepsExactBytesOnePrintableLineARecord) {
    TempTree t;
    const Written run = WriteRun(t, true);
    // One line per record: 10 of the header (two of them comments), 2 per step, the end.
    EXPECT_EQ(std::count(run.bytes.begin(), run.bytes.end(), '\n'),
              std::ptrdiff_t(11 + 2 * kHostile.size()));
    EXPECT_EQ(run.bytes.find('\r'), std::string::npos);
    EXPECT_EQ(run.bytes.find("\xe2\x80\xae"), std::string::npos);
    EXPECT_NE(run.bytes.find("\"" + kBase + "/riadok\\x0aľ.txt\""), std::string::npos) << run.bytes;

    Journal journal;
    const auto error = ParseJournal(run.bytes, journal, test::Trusted());
    ASSERT_FALSE(error) << error->Line << ": " << English(error->Problem);
    EXPECT_TRUE(journal.Ended);
    EXPECT_FALSE(journal.CutShort);
    EXPECT_EQ(journal.Header.OldBase, kBase);
    EXPECT_EQ(journal.Header.Order, "children-first");
    ASSERT_EQ(journal.Steps.size(), kHostile.size());
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        const JournalStep& step = journal.Steps[i];
        EXPECT_EQ(step.Old, kBase + "/" + kHostile[i]) << i;
        EXPECT_EQ(step.New, kBase + "/plain" + std::to_string(i));
        EXPECT_EQ(step.Number, i + 1);
        EXPECT_EQ(step.Directory, i % 2 == 1);
        EXPECT_EQ(step.State, i % 3 == 2 ? StepState::Failed : StepState::Done);
        EXPECT_EQ(step.Error, i % 3 == 2 ? 17 : 0);
    }
}

TEST(Journal, CutAtAnyByteStillTellsEveryCompletedRename) {
    TempTree t;
    const Written run = WriteRun(t, true);
    const std::size_t headerEnd = run.bytes.find("\nintent") + 1;
    for (std::size_t cut = 0; cut <= run.bytes.size(); ++cut) {
        const std::string_view prefix = std::string_view(run.bytes).substr(0, cut);
        Journal journal;
        const auto error = ParseJournal(prefix, journal, test::Trusted());
        if (cut < headerEnd) {
            // Cut inside the header, which goes out with one write before any rename.
            continue;
        }
        ASSERT_FALSE(error) << "cut at " << cut << ", line " << error->Line << ": "
                            << English(error->Problem);
        // What the whole lines say: each intent and each outcome whose newline is in.
        std::vector<std::pair<std::size_t, StepState>> expected;
        std::size_t at = headerEnd;
        for (std::size_t end = prefix.find('\n', at); end != std::string_view::npos;
             at = end + 1, end = prefix.find('\n', at)) {
            const std::string_view line = prefix.substr(at, end - at - 34); // less its tag
            if (line.starts_with("intent")) {
                expected.push_back({expected.size() + 1, StepState::Pending});
            } else if (line.starts_with("done")) {
                expected.back().second = StepState::Done;
            } else if (line.starts_with("failed")) {
                expected.back().second = StepState::Failed;
            }
        }
        std::vector<std::pair<std::size_t, StepState>> got;
        for (const JournalStep& step : journal.Steps) {
            got.push_back({step.Number, step.State});
        }
        EXPECT_EQ(got, expected) << "cut at " << cut;
        EXPECT_EQ(journal.CutShort, cut > 0 && prefix.back() != '\n') << "cut at " << cut;
    }
}

struct BadCase {
    std::string name;
    std::string body; // after the first line; "@" stands for the header
    std::size_t line;
};

const std::string kHeader = "old-base \"/d\"\nnew-base \"/d\"\norder window\n";

class JournalBad : public testing::TestWithParam<BadCase> {};

TEST_P(JournalBad, IsRefusedWithItsLineNamed) {
    std::string text = GetParam().body;
    if (text.starts_with("@")) {
        text = std::string(kJournalMagicV1) + "\n" + kHeader + text.substr(1);
    }
    Journal journal;
    // Version 1, which has no tags, read as a foreign journal: all but the tags checked.
    rename::JournalTrust foreign;
    foreign.Foreign = true;
    const auto error = ParseJournal(test::Native(text), journal, foreign);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Line, GetParam().line) << English(error->Problem);
    EXPECT_FALSE(error->Problem.Text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalBad,
    testing::Values(
        BadCase{"Empty", "", 1}, BadCase{"FirstLineCut", "plavun-jour", 1},
        BadCase{"NotAJournal", "Účty/ž.txt\nÚčty/z.txt\n", 1},
        BadCase{"OtherVersion", "plavun-journal 3\n" + kHeader, 1},
        BadCase{"BinaryData",
                std::string("\x7f"
                            "ELF\x02\x01\x01\0\n",
                            9),
                1},
        BadCase{"HeaderIncomplete",
                std::string(kJournalMagicV1) +
                    "\nold-base \"/d\"\nintent 1 file \"/d/á\" \"/d/a\"\n",
                3},
        BadCase{"UnknownOrder", std::string(kJournalMagicV1) + "\norder sideways\n", 2},
        BadCase{"HeaderKeyTwice", "@old-base \"/e\"\n", 5},
        BadCase{"TableOfTwoWords", "@table de ascii\n", 5},
        BadCase{"TableTwice", "@table de\ntable ascii\n", 6},
        BadCase{"RootBase", std::string(kJournalMagicV1) + "\nold-base \"/\"\n", 2},
        BadCase{"RelativeBase", std::string(kJournalMagicV1) + "\nnew-base \"d\"\n", 2},
        BadCase{"EmptyBase", std::string(kJournalMagicV1) + "\nnew-base \"\"\n", 2},
        BadCase{"UnknownRecord", "@rename 1 \"/d/á\" \"/d/a\"\n", 5},
        BadCase{"IntentWithoutNumber", "@intent file \"/d/á\" \"/d/a\"\n", 5},
        BadCase{"IntentUnquoted", "@intent 1 file /d/á /d/a\n", 5},
        BadCase{"IntentBadKind", "@intent 1 link \"/d/á\" \"/d/a\"\n", 5},
        BadCase{"IntentBadEscape", "@intent 1 file \"/d/\\q\" \"/d/a\"\n", 5},
        BadCase{"IntentUnclosedQuote", "@intent 1 file \"/d/á\" \"/d/a\n", 5},
        BadCase{"IntentTrailingText", "@intent 1 file \"/d/á\" \"/d/a\" x\n", 5},
        BadCase{"OldPathOutsideTheBase", "@intent 1 file \"/etc/passwd\" \"/d/a\"\n", 5},
        BadCase{"NewPathOutsideTheBase", "@intent 1 file \"/d/á\" \"/d/../a\"\n", 5},
        BadCase{"TheBaseItself", "@intent 1 dir \"/d\" \"/d/a\"\n", 5},
        BadCase{"OutcomeWithoutIntent", "@done 1\n", 5},
        BadCase{"OutcomeOfAnotherStep", "@intent 1 file \"/d/á\" \"/d/a\"\ndone 2\n", 6},
        BadCase{"OneNumberIntendedTwice",
                "@intent 2 file \"/d/á\" \"/d/a\"\ndone 2\nintent 2 file \"/d/é\" \"/d/e\"\n", 7},
        BadCase{"TwoOutcomesOfOneStep",
                "@intent 1 file \"/d/á\" \"/d/a\"\nintent 2 file \"/d/é\" \"/d/e\"\ndone "
                "1\nfailed 1 17 EEXIST \"x\"\n",
                8},
        BadCase{"FailedWithoutErrno", "@intent 1 file \"/d/á\" \"/d/a\"\nfailed 1\n", 6},
        BadCase{"RecordAfterTheEnd", "@end renamed 0 failed 0\nintent 1 file \"/d/á\" \"/d/a\"\n",
                6},
        BadCase{"EndWithAnOpenIntent", "@intent 1 file \"/d/á\" \"/d/a\"\nend\n", 6},
        // Numbers far above the count of lines, which no run of this journal's size writes.
        BadCase{"AFarNumberIntendedTwice",
                "@intent 900000 file \"/d/á\" \"/d/a\"\ndone 900000\n"
                "intent 900000 file \"/d/é\" \"/d/e\"\n",
                7},
        BadCase{"TwoOutcomesOfAFarNumber",
                "@intent 900000 file \"/d/á\" \"/d/a\"\ndone 900000\ndone 900000\n", 7},
        BadCase{"EndWithAFarOpenIntent",
                "@intent 1 file \"/d/á\" \"/d/a\"\ndone 1\nintent 900000 file \"/d/é\" "
                "\"/d/e\"\nend\n",
                8}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Rename numbers are taken as they come, near or far, in any order, each step with
// its own outcome.
TEST(Journal, NumbersInAnyOrderAndOfAnySizeKeepTheirOutcomes) {
    const std::string text = std::string(kJournalMagicV1) + "\n" + kHeader +
                             "intent 5 file \"/d/á\" \"/d/a\"\n"
                             "intent 900000 file \"/d/é\" \"/d/e\"\n"
                             "failed 900000 17\n"
                             "intent 3 dir \"/d/í\" \"/d/i\"\n"
                             "done 3\n"
                             "done 5\n"
                             "intent 18446744073709551615 file \"/d/ó\" \"/d/o\"\n";
    rename::JournalTrust foreign;
    foreign.Foreign = true;
    Journal journal;
    ASSERT_FALSE(ParseJournal(test::Native(text), journal, foreign));
    std::vector<std::pair<std::size_t, StepState>> got;
    for (const JournalStep& step : journal.Steps) {
        got.push_back({step.Number, step.State});
    }
    const std::vector<std::pair<std::size_t, StepState>> expected = {
        {900000, StepState::Failed},
        {3, StepState::Done},
        {5, StepState::Done},
        {18446744073709551615u, StepState::Pending}};
    EXPECT_EQ(got, expected);
}

// A journal is trusted only as its key wrote it: a line changed, removed, added or
// moved, or a journal of another key, is refused as a whole at the first line whose
// tag does not match; read as foreign, only the tags go unchecked.
TEST(JournalAuthentication, AnyChangeOrAnotherKeyRefusesTheWholeJournal) {
    TempTree t;
    const Written run = WriteRun(t, true);
    std::vector<std::string> lines = test::SplitLines(run.bytes);
    const auto join = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts) {
            text += part + "\n";
        }
        return text;
    };
    const std::size_t intent = 10; // the first intent's line, counted from 0
    ASSERT_TRUE(lines[intent].starts_with("intent 1 ")) << lines[intent];
    struct Change {
        const char* name;
        std::string text;
        std::size_t line;
    };
    std::vector<Change> changes;
    {
        std::vector<std::string> edited = lines;
        edited[intent].replace(edited[intent].find("plain0"), 6, "plainX");
        changes.push_back({"APathEdited", join(edited), intent + 1});
    }
    {
        std::vector<std::string> removed = lines;
        removed.erase(removed.begin() + intent + 1); // the first step's outcome
        changes.push_back({"ALineRemoved", join(removed), intent + 2});
    }
    {
        std::vector<std::string> swapped = lines;
        std::swap(swapped[intent], swapped[intent + 2]);
        changes.push_back({"TwoLinesSwapped", join(swapped), intent + 1});
    }
    {
        std::vector<std::string> added = lines;
        added.insert(added.begin() + intent, "# a comment of someone else's");
        changes.push_back({"ALineAdded", join(added), intent + 1});
    }
    for (const Change& change : changes) {
        Journal journal;
        const auto error = ParseJournal(change.text, journal, test::Trusted());
        ASSERT_TRUE(error) << change.name;
        EXPECT_EQ(error->Line, change.line) << change.name << ": " << English(error->Problem);
    }

    const JournalKey other = JournalKey::FromSecret(std::string(32, '\x01'));
    JournalTrust theirs;
    theirs.Key = &other;
    Journal journal;
    const auto foreign = ParseJournal(run.bytes, journal, theirs);
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->Line, 2u);
    EXPECT_NE(English(foreign->Problem).find("another user"), std::string::npos)
        << English(foreign->Problem);
    JournalTrust knowingly;
    knowingly.Key = &other;
    knowingly.Foreign = true;
    EXPECT_FALSE(ParseJournal(run.bytes, journal, knowingly));
    EXPECT_EQ(journal.Steps.size(), kHostile.size());
    // Read as foreign, everything but the tags is still checked.
    EXPECT_TRUE(ParseJournal(changes[2].text, journal, knowingly));
    // Without a key of one's own a journal cannot be trusted either.
    EXPECT_TRUE(ParseJournal(run.bytes, journal, JournalTrust{}));
}

// A long journal's tags are checked side by side with its reading (on other threads,
// far apart lines at once); what it tells is still the first fault in line order, a
// changed tag before a bad record on the same line, as reading line by line tells it.
TEST(JournalAuthentication, ALongJournalTellsItsFirstFaultInLineOrder) {
    const std::string magic = std::string(kJournalMagic) + "\n";
    const std::string header = "key " + test::TestKey().Id +
                               "\nold-base \"/d\"\nold-base-id 5:7\nnew-base \"/d\"\n"
                               "new-base-id 5:7\norder children-first\nstarted t\n";
    constexpr std::size_t kSteps = 12000; // lines enough for several threads
    constexpr std::size_t kFirstStep = 9; // the first intent's line number
    std::vector<std::string> lines = test::SplitLines(test::Native(magic + header));
    for (std::size_t i = 1; i <= kSteps; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back(test::Native("intent " + n + " file \"/d/á" + n + "\" \"/d/a" + n + "\""));
        lines.push_back("done " + n);
    }
    lines.push_back("end");
    const auto signedText = [](const std::vector<std::string>& text) {
        std::string joined;
        for (const std::string& line : text) {
            joined += line + "\n";
        }
        return test::SplitLines(AuthenticateLines(joined, test::TestKey()));
    };
    const auto join = [](const std::vector<std::string>& text) {
        std::string joined;
        for (const std::string& line : text) {
            joined += line + "\n";
        }
        return joined;
    };
    // A tag's last digit changed, so that it matches nothing.
    const auto changeTag = [](std::string& line) { line.back() = line.back() == '0' ? '1' : '0'; };
    const std::vector<std::string> good = signedText(lines);
    ASSERT_EQ(good.size(), kFirstStep + 2 * kSteps);
    {
        Journal journal;
        ASSERT_FALSE(ParseJournal(join(good), journal, test::Trusted()));
        EXPECT_EQ(journal.Steps.size(), kSteps);
        EXPECT_TRUE(journal.Ended);
    }
    const std::size_t early = kFirstStep + 2 * 1500;  // an intent's line
    const std::size_t late = kFirstStep + 2 * 10000;  // another, far below
    const std::size_t last = kFirstStep + 2 * kSteps; // the end record
    std::vector<std::string> badEarly = lines;        // a bad record, tags right
    badEarly[early - 1] = "intent x";
    const std::vector<std::string> badEarlySigned = signedText(badEarly);
    const std::vector<std::string> badLateSigned = [&] {
        std::vector<std::string> bad = lines;
        bad[late - 1] = "intent x";
        return signedText(bad);
    }();
    struct Case {
        const char* name;
        std::vector<std::string> text;
        std::size_t line;
        const char* told; // words of the problem
    };
    std::vector<Case> cases;
    cases.push_back({"ATagChangedFarDown", good, late, "authentication code"});
    changeTag(cases.back().text[late - 1]);
    cases.push_back({"TheLastLinesTagChanged", good, last, "authentication code"});
    changeTag(cases.back().text[last - 1]);
    cases.push_back({"ALineRemoved", good, late, "authentication code"});
    cases.back().text.erase(cases.back().text.begin() + static_cast<std::ptrdiff_t>(late - 1));
    cases.push_back({"ABadRecordBeforeAChangedTag", badEarlySigned, early, "bad intent"});
    changeTag(cases.back().text[late - 1]);
    cases.push_back({"AChangedTagBeforeABadRecord", badLateSigned, early, "authentication code"});
    changeTag(cases.back().text[early - 1]);
    cases.push_back({"BothOnOneLine", badEarlySigned, early, "authentication code"});
    changeTag(cases.back().text[early - 1]);
    cases.push_back({"ALineWithoutItsTag", good, late, "lacks"});
    cases.back().text[late - 1] = lines[late - 1];
    // Records that are wrong with every tag right, far down.
    const auto signedWith = [&](std::size_t at, std::string record) {
        std::vector<std::string> changed = lines;
        changed[at - 1] = test::Native(std::move(record));
        return signedText(changed);
    };
    cases.push_back({"APathOutsideTheBase", signedWith(late, "intent 10001 file \"/e/á\" \"/d/a\""),
                     late, "does not lie"});
    cases.push_back({"ANumberIntendedTwice", signedWith(late, "intent 7 file \"/d/é\" \"/d/e\""),
                     late, "second time"});
    cases.push_back(
        {"AHeaderLineAmongTheRecords", signedWith(late, "old-base \"/e\""), late, "header"});
    cases.push_back({"ARecordAfterTheEnd", signedWith(early, "end"), early + 1, "after the end"});
    for (const Case& c : cases) {
        Journal journal;
        const auto error = ParseJournal(join(c.text), journal, test::Trusted());
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->Line, c.line) << c.name << ": " << English(error->Problem);
        EXPECT_NE(English(error->Problem).find(c.told), std::string::npos)
            << c.name << ": " << English(error->Problem);
    }
}

// The header of version 2 names its key and both bases' identities, each key once.
TEST(JournalAuthentication, TheHeaderHoldsTheKeyAndTheIdentitiesOnce) {
    const std::string body = "old-base \"/d\"\nold-base-id 5:7\nnew-base \"/d\"\n"
                             "new-base-id none\norder window\nstarted t\n";
    const std::string key = "key " + test::TestKey().Id + "\n";
    const std::string magic = std::string(kJournalMagic) + "\n";
    Journal journal;
    ASSERT_FALSE(ParseJournal(AuthenticateLines(test::Native(magic + key + body), test::TestKey()),
                              journal, test::Trusted()));
    ASSERT_TRUE(journal.Header.OldId);
    EXPECT_EQ(journal.Header.OldId->Volume, 5u);
    EXPECT_EQ(journal.Header.OldId->File, 7u);
    EXPECT_FALSE(journal.Header.NewId);
    EXPECT_EQ(journal.Header.OldIdLine, 4u);
    const struct {
        const char* name;
        std::string text;
        std::size_t line;
    } bad[] = {
        {"KeyTwice", magic + key + key + body, 3},
        {"IdentityTwice", magic + key + body + "old-base-id 5:8\n", 9},
        {"NoIdentity", magic + key + "old-base \"/d\"\nnew-base \"/d\"\norder window\nend\n", 6},
        {"BadIdentity", magic + key + "old-base-id 5\n", 3},
    };
    for (const auto& c : bad) {
        const auto error = ParseJournal(AuthenticateLines(test::Native(c.text), test::TestKey()),
                                        journal, test::Trusted());
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->Line, c.line) << c.name << ": " << English(error->Problem);
    }
}

TEST(JournalWriter, NeverTakesAnExistingFile) {
    TempTree t;
    t.File("taken", "keep");
    int error = 0;
    EXPECT_FALSE(JournalWriter::Create(t.Path("taken"), test::TestKey(), error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(TempTree::Read(t.Path("taken")), "keep");

    // Two runs started in the same microsecond get two files.
    const timespec start{1766381777, 123456000};
    auto first = JournalWriter::CreateIn(t.Path("state/plavun"), start, test::TestKey(), error);
    auto second = JournalWriter::CreateIn(t.Path("state/plavun"), start, test::TestKey(), error);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Path(), t.Path("state/plavun/20251222T053617.123456Z.journal"));
    EXPECT_NE(first->Path(), second->Path());
}

// The folder is made with its parents, letters in their names (UTF-16 ones on
// Windows), and the journal in it holds what was written.
TEST(JournalWriter, MakesItsFolderWithLettersInTheNames) {
    TempTree t;
    const std::string folder = t.Path("stav Účty/Привет/plavun");
    const timespec start{1766381777, 5000};
    int error = 0;
    auto writer = JournalWriter::CreateIn(folder, start, test::TestKey(), error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->Path(), folder + paths::kSeparator + "20251222T053617.000005Z.journal");
    ASSERT_TRUE(writer->Header(test::HeaderOf(kBase, kBase, "window", UtcTimeText(start))));
    ASSERT_TRUE(writer->End(0, 0, ""));
    const std::string bytes = TempTree::Read(writer->Path());
    EXPECT_TRUE(bytes.starts_with(std::string(kJournalMagic) + " ~")) << bytes;
    EXPECT_NE(bytes.find("\nstarted 2025-12-22T05:36:17Z ~"), std::string::npos) << bytes;

    // A folder that is a file cannot hold one.
    t.File("taken", "keep");
    EXPECT_FALSE(JournalWriter::CreateIn(t.Path("taken"), start, test::TestKey(), error));
    EXPECT_NE(error, 0);
    EXPECT_EQ(TempTree::Read(t.Path("taken")), "keep");
}

} // namespace
} // namespace plavun::rename
