// The rules Windows puts on new names, and how it compares names.

#include "translit/WindowsNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plavun::translit::FoldCase;
using plavun::translit::NameFault;
using plavun::translit::NameFaultText;
using plavun::translit::WindowsNameFault;

// Checks which fault, if any, Windows would find in a new name, the text that goes with each
// fault, and the case folding used to compare names. The name rows share one fixture and are
// grouped by the fault they expect, so a failure shows at once which rule is concerned. A name
// yields a single fault even when it breaks several rules, which makes the order of the checks
// part of what is tested.
struct FaultCase {
    const char* name;
    std::string newName;
    NameFault fault;
};

// Declared beside FaultCase so that GoogleTest finds it; failures then show a short name and not
// the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsNameFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(WindowsNameFaults, TellWhatWindowsWouldRefuseOrChange) {
    const FaultCase& c = GetParam();
    // The name is added to the message because the printed parameter is just the row's label.
    EXPECT_EQ(WindowsNameFault(c.newName), c.fault) << c.newName;
}

// Several suites use this fixture, and the first argument keeps them apart, so it must differ for
// each; row names need to be unique within one suite only. These rows stay just outside a rule:
// "COM10" has one digit too many for a port, and 0x7F is accepted although it is a control
// character.
INSTANTIATE_TEST_SUITE_P(
    Accepted, WindowsNameFaults,
    testing::Values(FaultCase{"Plain", "Ucty.txt", NameFault::None},
                    FaultCase{"LeadingSpace", " a", NameFault::None},
                    FaultCase{"LeadingDot", ".profile", NameFault::None},
                    FaultCase{"DotInside", "a.b.c", NameFault::None},
                    FaultCase{"StartsLikeADevice", "CONSOLE.txt", NameFault::None},
                    FaultCase{"DeviceInside", "xnul.txt", NameFault::None},
                    FaultCase{"PortTooLong", "COM10", NameFault::None},
                    FaultCase{"PortableDevice", "con_.txt", NameFault::None},
                    FaultCase{"Delete", "a\x7F", NameFault::None},
                    FaultCase{"OtherPunctuation", "a'b[c]{d}~e!f", NameFault::None}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The last character decides, so "a. " and ".." both belong here, while a dot at the start or
// inside a name is accepted above.
INSTANTIATE_TEST_SUITE_P(
    TrailingSpaceOrDot, WindowsNameFaults,
    testing::Values(FaultCase{"Dot", "Dalsi.", NameFault::TrailingSpaceOrDot},
                    FaultCase{"Dots", "Dalsi...", NameFault::TrailingSpaceOrDot},
                    FaultCase{"Space", "Dalsi ", NameFault::TrailingSpaceOrDot},
                    FaultCase{"DotSpace", "a. ", NameFault::TrailingSpaceOrDot},
                    FaultCase{"DotDot", "..", NameFault::TrailingSpaceOrDot}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// An extension does not free a device name: "Com1.tar.gz" is cut at its first dot to "Com1",
// compared without regard to case. Spaces before that dot are ignored too, so "CON .txt" is still
// the device.
INSTANTIATE_TEST_SUITE_P(
    ReservedDevice, WindowsNameFaults,
    testing::Values(FaultCase{"Con", "CON", NameFault::ReservedDevice},
                    FaultCase{"Prn", "prn", NameFault::ReservedDevice},
                    FaultCase{"Aux", "Aux", NameFault::ReservedDevice},
                    FaultCase{"NulWithExtension", "nul.txt", NameFault::ReservedDevice},
                    FaultCase{"PortTwoExtensions", "Com1.tar.gz", NameFault::ReservedDevice},
                    FaultCase{"Com9", "COM9", NameFault::ReservedDevice},
                    FaultCase{"Lpt1", "lpt1.log", NameFault::ReservedDevice},
                    FaultCase{"Lpt9", "LpT9", NameFault::ReservedDevice},
                    FaultCase{"SpaceBeforeExtension", "CON .txt", NameFault::ReservedDevice}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Each character Windows refuses in a name.
INSTANTIATE_TEST_SUITE_P(
    RefusedCharacter, WindowsNameFaults,
    testing::Values(FaultCase{"Quote", "\"Sprava\".txt", NameFault::RefusedCharacter},
                    FaultCase{"Less", "a<b", NameFault::RefusedCharacter},
                    FaultCase{"Greater", "a>b", NameFault::RefusedCharacter},
                    FaultCase{"Colon", "a:b", NameFault::RefusedCharacter},
                    FaultCase{"Bar", "a|b", NameFault::RefusedCharacter},
                    FaultCase{"Question", "a?", NameFault::RefusedCharacter},
                    FaultCase{"Star", "*", NameFault::RefusedCharacter},
                    FaultCase{"Control01", "a\x01", NameFault::RefusedCharacter},
                    FaultCase{"Tab", "a\tb", NameFault::RefusedCharacter},
                    FaultCase{"Control1F",
                              "\x1F"
                              "b",
                              NameFault::RefusedCharacter},
                    // The character comes first: Windows would refuse it before it stripped.
                    FaultCase{"BeforeTheTrailingDot", "nul?.", NameFault::RefusedCharacter}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(WindowsNameFaults, EachHasAText) {
    // No fault gives an empty text, so emptiness tells the two outcomes apart.
    EXPECT_TRUE(NameFaultText(NameFault::None).empty());
    // A fault added to the enumeration has to be added to this list as well, or its text goes
    // unchecked.
    for (const NameFault fault :
         {NameFault::RefusedCharacter, NameFault::TrailingSpaceOrDot, NameFault::ReservedDevice}) {
        EXPECT_FALSE(NameFaultText(fault).empty());
        // The texts share their opening words, so they can be used in the same place in a message.
        EXPECT_TRUE(NameFaultText(fault).starts_with("the new name"));
    }
}

// Folded names are meant for comparison: two names are the same when their folded forms are equal.
// Folding gives small letters, and it works beyond ASCII for valid UTF-8.
TEST(FoldCase, GivesOneSpellingToNamesWindowsTakesForOne) {
    EXPECT_EQ(FoldCase("UCTY"), FoldCase("ucty"));
    EXPECT_EQ(FoldCase("Ucty.TXT"), "ucty.txt");
    EXPECT_EQ(FoldCase("ÚČTY"), FoldCase("účty"));
    // Small sigma has two forms, and the one at the end of "σας" must fold like the others, since
    // both have the same capital. Lowering the capitals alone would leave the two names different.
    EXPECT_EQ(FoldCase("ΣΑΣ"), FoldCase("σας"));
    EXPECT_EQ(FoldCase("ПРИВЕТ"), "привет");
    // One character for one, as Windows maps case.
    EXPECT_NE(FoldCase("Straße"), FoldCase("STRASSE"));
    // Case is all that is folded; letters that differ by a diacritic remain different names.
    EXPECT_NE(FoldCase("ucty"), FoldCase("účty"));
    // Bytes that are not UTF-8 stay as they are.
    EXPECT_EQ(FoldCase("AB\xFF\xC8"
                       "C\xED\xA0\x80"),
              "ab\xFF\xC8"
              "c\xED\xA0\x80");
    EXPECT_EQ(FoldCase(""), "");
}

} // namespace
