// The language of plavun-cli's messages: English in the C locale (ASCII only, names
// too), Slovak where LC_ALL, LANG or LANGUAGE ask for it.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace plavun::test {
namespace {

bool Ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(CliLanguage, TheCLocaleGetsAsciiEnglish) {
    TempTree tree;
    tree.File("č.txt");
    tree.File("c.txt");
    const CliResult r = RunCli({"--rename", "--no-journal", tree.Root()}, {}, {"LC_ALL=C"});
    EXPECT_EQ(r.Status, 1);
    if constexpr (!paths::kWindows) {
        // On Windows the output is UTF-8 (a console shows every letter), whatever LC_ALL.
        EXPECT_TRUE(Ascii(r.Err)) << r.Err;
    }
    EXPECT_NE(r.Err.find("plavun-cli: cannot rename the file "), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(": the target exists already (EEXIST)\n"), std::string::npos) << r.Err;
}

TEST(CliLanguage, SlovakComesFromTheLocaleOrLanguage) {
    const std::string missing = TempTree().Path("nie-je");
    const std::string slovak = "plavun-cli: adresár " + missing + " neexistuje\n";
    EXPECT_EQ(RunCli({missing}, {}, {}).Err, slovak);
    if constexpr (!paths::kWindows) {
        // LANGUAGE chooses among catalogues in any locale but C.
        EXPECT_EQ(RunCli({missing}, {}, {"LC_ALL=", "LANG=sk_SK.UTF-8"}).Err, slovak);
        EXPECT_EQ(RunCli({missing}, {}, {"LC_ALL=C.UTF-8", "LANGUAGE=sk"}).Err, slovak);
    }
    EXPECT_EQ(RunCli({missing}, {}, {"LC_ALL=C"}).Err,
              "plavun-cli: the directory " + missing + " does not exist\n");
}

TEST(CliLanguage, JsonKeepsItsCodeAndGivesTheReasonInTheLanguage) {
    TempTree tree;
    tree.File("č.txt");
    tree.File("c.txt");
    for (const auto& [locale, reason] :
         {std::pair<std::string, std::string>{"LC_ALL=C", "the target exists already"},
          {"LC_ALL=sk_SK.UTF-8", "cieľ už existuje"}}) {
        const CliResult r =
            RunCli({"--rename", "--json", "--no-journal", tree.Root()}, {}, {locale});
        auto records = JsonByOld(r.Out);
        EXPECT_EQ(records[tree.Path("č.txt")]["error"], "EEXIST") << locale;
        EXPECT_EQ(records[tree.Path("č.txt")]["reason"], reason) << locale;
    }
}

// `text` with each name below `root` (a run of bytes from the root, as it is or as a
// JSON string writes it, up to what ends a name in the records and messages: a space,
// a comma, a quote, a bracket or the end of a record; the fixture's names hold none of
// them) as "<name>".
std::string WithoutNames(std::string text, const std::string& root) {
    std::string json;
    for (const char c : root) {
        json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    for (const std::string& start : {json, root}) {
        std::string out;
        std::size_t at = 0;
        for (std::size_t found; (found = text.find(start, at)) != std::string::npos;) {
            out.append(text, at, found - at);
            out += "<name>";
            at = text.find_first_of(std::string(" ,\"])\n\0", 7), found);
            at = at == std::string::npos ? text.size() : at;
        }
        text = out + text.substr(at);
    }
    return text;
}

// LANG=C through every kind of run, its failures included: every byte plavun-cli writes
// that is not a name is ASCII (on standard error the names too, on POSIX systems, where
// the C locale's character set is ASCII; on Windows the console takes every letter).
TEST(CliLanguage, EveryPathSpeaksAsciiEnglishUnderLangC) {
    TempTree tree;
    TempTree journals;
    tree.File("č.txt");
    tree.File("c.txt");
    tree.File("š.txt");
    tree.File("ś.txt");
    tree.Dir("Účty/Kôň");
    tree.File("Účty/Kôň/ž.txt");
    tree.File("Účty/Ďalší.txt");
    if constexpr (!paths::kWindows) {
        std::filesystem::create_symlink(FsPath(tree.Path("Účty/Kôň/ž.txt")),
                                        FsPath(tree.Path("odkaz")));
    }
    const std::string root = tree.Root();
    const std::string journal = journals.Path("run.journal");
    const std::string undone = journals.Path("undo.journal");
    journals.File("bad.journal", "plavun-journal 7\n");
    struct Step {
        std::vector<std::string> args;
        std::string input = {};
    };
    const std::vector<Step> steps = {
        {{"--help"}},
        {{"--version"}},
        {{"--bogus", root}},
        {{"-j", "0", root}},
        {{"--undo", journal, root}},
        {{tree.Path("chýba")}},
        {{"--legacy-charset", "bogus", root}},
        {{"-r", root}},
        {{"-r", "--json", root}},
        {{"-r", "-n", root}},
        {{"-r", "-n", "--children-first", "--json", "--portable", root}},
        {{"-r", "--from-list", "-", root}, tree.Path("nie je") + "\n"},
        {{"-r", "--rename", "--journal", journal, root}},
        {{"--undo", journal, "-n"}},
        {{"--undo", journal, "--journal", undone}},
        {{"--undo", journal, "--no-journal", "--json"}},
        {{"--undo", journals.Path("bad.journal")}},
        {{"--undo", journals.Path("none.journal")}},
    };
    std::string everything;
    for (const Step& step : steps) {
        std::string line;
        for (const std::string& arg : step.args) {
            line += " " + arg;
        }
        SCOPED_TRACE(line);
        const CliResult r = RunCli(step.args, step.input, {"LC_ALL=", "LANGUAGE=", "LANG=C"});
        EXPECT_TRUE(Ascii(WithoutNames(r.Out, root))) << r.Out;
        EXPECT_TRUE(Ascii(WithoutNames(r.Err, root))) << r.Err;
        if constexpr (!paths::kWindows) {
            EXPECT_TRUE(Ascii(r.Err)) << r.Err;
        }
        everything += r.Out + r.Err;
    }
    // Each kind of text was there to be seen, in English.
    for (const char* english :
         {"Usage: plavun-cli [OPTIONS] DIRECTORY", "  -r, --recursive        search the",
          "unknown option '--bogus'", "Try 'plavun-cli --help'.", "option '-j' wants a number",
          "option '--undo' takes no DIRECTORY", "does not exist", "unknown code page \"bogus\"",
          "[fails: the target exists already]", "[fails: the same target as ",
          "which is renamed before it]", "\"reason\":\"no such entry\"",
          "the path is not among the entries found", ": the target exists already (EEXIST)",
          "which was renamed before it",
          "journal of the renames: ", "another run or --children-first",
          "unknown journal version: 7; nothing was undone", "cannot read the journal "}) {
        EXPECT_NE(everything.find(english), std::string::npos) << english;
    }
    if constexpr (!paths::kWindows) {
        EXPECT_NE(everything.find("will point at a path that does not exist"), std::string::npos);
    }
}

} // namespace
} // namespace plavun::test
