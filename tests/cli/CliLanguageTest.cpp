// The language of plavun-cli's messages: English in the C locale (ASCII only, names
// too), Slovak where LC_ALL, LANG or LANGUAGE ask for it.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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

} // namespace
} // namespace plavun::test
