// --from-list: only the listed paths are renamed, the list in the form the listing
// prints (newline or NUL), from a file or from standard input.

#include "CliFixture.h"
#include "core/Utf16.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

struct ListForm {
    std::string name;
    bool nul;           // the list is NUL-separated
    bool nulOption;     // -0 is given
    bool standardInput; // the list comes as "-"
};

void PrintTo(const ListForm& c, std::ostream* os) {
    *os << c.name;
}

class CliFromList : public testing::TestWithParam<ListForm> {};

TEST_P(CliFromList, RenamesOnlyWhatItLists) {
    const ListForm& form = GetParam();
    TempTree tree;
    tree.Dir("data");
    tree.File("data/á.txt", "1");
    tree.File("data/é.txt", "2");
    tree.File("data/í.txt", "3");
    // A name no line of a list can hold; on Windows, whose names hold no newline, one
    // that lines can.
    const std::string special = paths::kWindows ? "riadok ľ.txt" : kNewlineName;
    tree.File("data/" + special, "4");
    const std::string data = tree.Path("data");

    // The list is what the listing printed, with some entries taken out.
    std::vector<std::string> listArgs = {data};
    if (form.nul) {
        listArgs.push_back("-0");
    }
    const CliResult listing = RunCli(listArgs);
    ASSERT_EQ(listing.Status, 0);
    std::string list;
    const char separator = form.nul ? '\0' : '\n';
    for (const std::string& path : SplitRecords(listing.Out, separator)) {
        const bool keep = path == tree.Path("data/á.txt") || path == tree.Path("data/" + special);
        if (keep && (form.nul || path.find('\n') == std::string::npos)) {
            list += path + separator;
        }
    }
    tree.File("list", list);

    std::vector<std::string> args = {"--rename", "--no-journal", "--from-list",
                                     form.standardInput ? "-" : tree.Path("list"), data};
    if (form.nulOption) {
        args.push_back("-0");
    }
    const CliResult r = RunCli(args, form.standardInput ? list : std::string());
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");

    std::map<std::string, std::string> expected = {
        {"a.txt", "1"},
        {"é.txt", "2"},
        {"í.txt", "3"},
        {form.nul || paths::kWindows ? "riadok l.txt" : kNewlineName, "4"}};
    EXPECT_EQ(Snapshot(data), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, CliFromList,
                         testing::Values(ListForm{"Lines", false, false, false},
                                         ListForm{"LinesFromStandardInput", false, false, true},
                                         ListForm{"Nul", true, true, false},
                                         ListForm{"NulWithoutTheOption", true, false, false},
                                         ListForm{"NulFromStandardInput", true, true, true}),
                         [](const testing::TestParamInfo<ListForm>& info) {
                             return info.param.name;
                         });

TEST(CliFromListPaths, APathTheCheckDidNotListIsToldAndTheRestIsDone) {
    TempTree tree;
    tree.File("á.txt", "1");
    tree.File("é.txt", "2");
    tree.File("plain.txt", "3");
    tree.File("list", tree.Path("á.txt") + "\n" + tree.Path("plain.txt") + "\n" +
                          tree.Path("gone.txt") + "\n");
    const CliResult r =
        RunCli({"--rename", "--no-journal", "--from-list=" + tree.Path("list"), tree.Root()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              "plavun-cli: cesta nie je medzi nájdenými položkami: " + tree.Path("plain.txt") +
                  "\nplavun-cli: cesta nie je medzi nájdenými položkami: " + tree.Path("gone.txt") +
                  "\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("a.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("plain.txt")));
}

TEST(CliFromListPaths, FiltersTheListingAndThePlanToo) {
    TempTree tree;
    tree.File("á.txt");
    tree.File("é.txt");
    tree.File("list", tree.Path("é.txt") + "\n");
    const std::string from = "--from-list=" + tree.Path("list");
    EXPECT_EQ(RunCli({from, tree.Root()}).Out, tree.Path("é.txt") + "\n");
    EXPECT_EQ(RunCli({"-n", from, tree.Root()}).Out,
              tree.Path("é.txt") + " -> " + tree.Path("e.txt") + "\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
}

// A list as a Windows tool writes it (Notepad, PowerShell's Out-File, a .NET program):
// UTF-8 with a byte order mark or UTF-16 with one, lines ended by CR LF. Its paths are
// the listing's own, and only they are renamed.
struct WindowsListCase {
    std::string name;
    std::string encoding; // "utf-8", "utf-16le" or "utf-16be", each with its mark
};

void PrintTo(const WindowsListCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFromWindowsList : public testing::TestWithParam<WindowsListCase> {};

// `text` (UTF-8) in `encoding`, with its byte order mark.
std::string Encoded(const std::string& text, const std::string& encoding) {
    if (encoding == "utf-8") {
        return "\xEF\xBB\xBF" + text;
    }
    const bool bigEndian = encoding == "utf-16be";
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const std::u16string units = utf16::FromUtf8(text).value_or(std::u16string());
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_P(CliFromWindowsList, RenamesWhatItListsAndTellsABadLine) {
    const WindowsListCase& c = GetParam();
    TempTree tree;
    tree.File("á.txt", "1");
    tree.File("é.txt", "2");
    tree.File("Účty ž.txt", "3");
    tree.File("list",
              Encoded(tree.Path("á.txt") + "\r\n" + tree.Path("Účty ž.txt") + "\r\n", c.encoding));
    const CliResult r =
        RunCli({"--rename", "--no-journal", "--from-list", tree.Path("list"), tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(TempTree::Exists(tree.Path("a.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("Ucty z.txt")));

    // A path too long on its third line, the second being empty.
    tree.File("long",
              Encoded(tree.Path("é.txt") + "\r\n\r\n" + std::string(4096, 'x'), c.encoding));
    const CliResult bad =
        RunCli({"--rename", "--no-journal", "--from-list", tree.Path("long"), tree.Root()});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Err, "plavun-cli: zoznam " + tree.Path("long") +
                           ", cesta č. 3 je dlhšia ako 4095 bajtov; nič sa nepremenovalo\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("é.txt")));
}

INSTANTIATE_TEST_SUITE_P(Encodings, CliFromWindowsList,
                         testing::Values(WindowsListCase{"Utf8WithMark", "utf-8"},
                                         WindowsListCase{"Utf16LittleEndian", "utf-16le"},
                                         WindowsListCase{"Utf16BigEndian", "utf-16be"}),
                         [](const testing::TestParamInfo<WindowsListCase>& info) {
                             return info.param.name;
                         });

// A UTF-16 line that is no text (an unpaired surrogate, which no listed path holds) is
// named by its number, and nothing is renamed.
TEST(CliFromListPaths, AUtf16LineThatIsNoTextIsNamed) {
    TempTree tree;
    tree.File("á.txt");
    std::string list = Encoded(tree.Path("á.txt") + "\r\n", "utf-16le");
    list += std::string("\x00\xD8\r\x00\n\x00", 6); // U+D800 alone, then CR LF
    tree.File("list", list);
    const CliResult r =
        RunCli({"--rename", "--no-journal", "--from-list", tree.Path("list"), tree.Root()});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "plavun-cli: zoznam " + tree.Path("list") +
                         ", riadok 2 nie je platný text UTF-16 (osamotená náhradná jednotka alebo "
                         "neúplný znak); nič sa nepremenovalo\n");
    EXPECT_TRUE(TempTree::Exists(tree.Path("á.txt")));
}

} // namespace
} // namespace plavun::test
