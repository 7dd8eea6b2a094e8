// The .mo reader: translations and plural forms found as gettext finds them, and bytes
// that are no catalogue, or a catalogue cut short or damaged, read without reading past
// them: whatever it gives is a NUL-terminated text inside the bytes.

#include "core/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace plavun {
namespace {

constexpr const char* kSlovakHeader =
    "Content-Type: text/plain; charset=UTF-8\n"
    "Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n";

struct Entry {
    std::string Original;    // "singular\0plural" for a message with plural forms
    std::string Translation; // the forms NUL-separated
};

// A .mo file as msgfmt writes it: the header words, the two tables, then each string
// followed by a NUL that its length leaves out; in either byte order.
std::string MoFile(const std::vector<Entry>& entries, bool bigEndian = false) {
    std::string out;
    const auto word = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t at = translations + 8 * count;
    word(0x950412DEu);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0); // no hash table
    word(0);
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;
    for (const bool translated : {false, true}) {
        for (const Entry& entry : entries) {
            const std::string& text = translated ? entry.Translation : entry.Original;
            placed.emplace_back(static_cast<std::uint32_t>(text.size()), at);
            strings += text;
            strings.push_back('\0');
            at += static_cast<std::uint32_t>(text.size() + 1);
        }
    }
    for (const auto& [length, offset] : placed) {
        word(length);
        word(offset);
    }
    return out + strings;
}

std::string Slovak() {
    return MoFile({{"", kSlovakHeader},
                   {"no such entry", "položka neexistuje"},
                   {"untranslated", ""},
                   {std::string("%1 entry\0%1 entries", 19),
                    std::string("%1 položka\0%1 položky\0%1 položiek", 36)}});
}

// Whether `text` is a NUL-terminated text that lies wholly inside `bytes`.
bool Inside(const char* text, std::string_view bytes) {
    if (text == nullptr) {
        return true;
    }
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    return text >= begin && text < end &&
           std::memchr(text, '\0', static_cast<std::size_t>(end - text)) != nullptr;
}

TEST(MessageCatalogue, FindsEachTranslationByItsOriginal) {
    for (const bool bigEndian : {false, true}) {
        const std::string bytes = MoFile(
            {{"", kSlovakHeader}, {"no such entry", "položka neexistuje"}, {"untranslated", ""}},
            bigEndian);
        const MessageCatalogue catalogue(bytes);
        ASSERT_FALSE(catalogue.Empty()) << bigEndian;
        EXPECT_STREQ(catalogue.Find("no such entry"), "položka neexistuje") << bigEndian;
        // Missing, untranslated and the header itself: the caller keeps its English.
        EXPECT_EQ(catalogue.Find("no such entries"), nullptr);
        EXPECT_EQ(catalogue.Find("no such"), nullptr);
        EXPECT_EQ(catalogue.Find("untranslated"), nullptr);
        EXPECT_EQ(catalogue.Find(""), nullptr);
    }
}

TEST(MessageCatalogue, PluralFormsFollowTheCataloguesRule) {
    const std::string bytes = Slovak();
    const MessageCatalogue catalogue(bytes);
    for (const auto& [n, form] :
         std::vector<std::pair<unsigned long, const char*>>{{0, "%1 položiek"},
                                                            {1, "%1 položka"},
                                                            {2, "%1 položky"},
                                                            {4, "%1 položky"},
                                                            {5, "%1 položiek"},
                                                            {21, "%1 položiek"},
                                                            {1000000, "%1 položiek"}}) {
        EXPECT_STREQ(catalogue.FindPlural("%1 entry", n), form) << n;
    }
    EXPECT_EQ(catalogue.FindPlural("%1 file", 2), nullptr);
}

// Without a rule, English's: one form for 1, the other for every other count; a
// translation that lacks the form asked for is no translation.
TEST(MessageCatalogue, WithoutARuleCountsAsEnglishDoes) {
    const std::string bytes =
        MoFile({{std::string("%1 entry\0%1 entries", 19), std::string("one\0many", 8)},
                {std::string("%1 file\0%1 files", 16), "only one form"}});
    const MessageCatalogue catalogue(bytes);
    EXPECT_EQ(catalogue.PluralIndex(1), 0u);
    EXPECT_EQ(catalogue.PluralIndex(0), 1u);
    EXPECT_EQ(catalogue.PluralIndex(7), 1u);
    EXPECT_STREQ(catalogue.FindPlural("%1 entry", 1), "one");
    EXPECT_STREQ(catalogue.FindPlural("%1 entry", 3), "many");
    EXPECT_STREQ(catalogue.FindPlural("%1 file", 1), "only one form");
    EXPECT_EQ(catalogue.FindPlural("%1 file", 2), nullptr);
}

struct RuleCase {
    const char* name;
    std::string forms;                                            // what follows "Plural-Forms: "
    std::vector<std::pair<unsigned long, unsigned long>> indices; // n and its form
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageCatalogueRules : public testing::TestWithParam<RuleCase> {};

TEST_P(MessageCatalogueRules, GiveTheFormOfEachCount) {
    const std::string header = "Plural-Forms: " + GetParam().forms + "\n";
    const std::string bytes = MoFile({{"", header}});
    const MessageCatalogue catalogue(bytes);
    for (const auto& [n, index] : GetParam().indices) {
        EXPECT_EQ(catalogue.PluralIndex(n), index) << "n = " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MessageCatalogueRules,
    testing::Values(
        RuleCase{"Slovak",
                 "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
                 {{0, 2}, {1, 0}, {3, 1}, {5, 2}}},
        RuleCase{"Polish",
                 "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
                 "? 1 : 2);",
                 {{1, 0}, {2, 1}, {12, 2}, {22, 1}, {25, 2}, {112, 2}}},
        RuleCase{"Russian",
                 "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                 "(n%100<10 || n%100>=20) ? 1 : 2);",
                 {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}}},
        RuleCase{"OneForm", "nplurals=1; plural=0;", {{0, 0}, {1, 0}, {9, 0}}},
        RuleCase{"French", "nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
        RuleCase{"Negation", "nplurals=2; plural=!(n == 1);", {{1, 0}, {2, 1}}},
        RuleCase{"Precedence", "nplurals=4; plural=1 + 2 * n % 3 - 1;", {{1, 2}, {2, 1}}},
        // A form past nplurals, and a division by zero, give the first form.
        RuleCase{"PastTheForms", "nplurals=2; plural=n+5;", {{0, 0}, {1, 0}}},
        RuleCase{"DivisionByZero", "nplurals=2; plural=n/0 + n%0 + 1;", {{1, 1}, {4, 1}}},
        // A rule that does not parse, or no rule: English's.
        RuleCase{"Unfinished", "nplurals=3; plural=(n==1 ?;", {{1, 0}, {2, 1}}},
        RuleCase{"UnknownWord", "nplurals=2; plural=count != 1;", {{1, 0}, {2, 1}}},
        RuleCase{"NoPluralsCount", "plural=n != 1;", {{1, 0}, {2, 1}}},
        RuleCase{"NoForms", "nplurals=0; plural=0;", {{1, 0}, {2, 1}}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A rule nested or chained far beyond any language's is refused, not followed down the
// stack.
TEST(MessageCatalogue, AnEndlessRuleIsRefused) {
    for (const std::string& rule : {std::string(200000, '(') + "n" + std::string(200000, ')'),
                                    std::string(200000, '!') + "n", [] {
                                        std::string chain = "n";
                                        for (int i = 0; i < 100000; ++i) {
                                            chain += "+n";
                                        }
                                        return chain;
                                    }()}) {
        const std::string bytes =
            MoFile({{"", "Plural-Forms: nplurals=2; plural=" + rule + ";\n"}});
        const MessageCatalogue catalogue(bytes);
        EXPECT_EQ(catalogue.PluralIndex(1), 0u);
        EXPECT_EQ(catalogue.PluralIndex(2), 1u);
    }
}

TEST(MessageCatalogue, BytesThatAreNoCatalogueGiveNone) {
    for (const std::string& bytes :
         {std::string(), std::string("\xDE\x12\x04", 3),
          std::string("not a catalogue at all, no magic"), std::string(28, '\0')}) {
        const MessageCatalogue catalogue(bytes);
        EXPECT_TRUE(catalogue.Empty());
        EXPECT_EQ(catalogue.Find("no such entry"), nullptr);
        EXPECT_EQ(catalogue.PluralIndex(2), 1u);
    }
}

// Every prefix of a catalogue, and the catalogue with each byte in turn changed, read
// without a text that runs past the bytes.
TEST(MessageCatalogue, ACatalogueCutShortOrDamagedNeverReadsPastItsBytes) {
    const std::string whole = Slovak();
    const auto check = [](const std::string& bytes, const std::string& what) {
        const MessageCatalogue catalogue(bytes);
        EXPECT_TRUE(Inside(catalogue.Find("no such entry"), bytes)) << what;
        for (const unsigned long n : {1ul, 2ul, 5ul}) {
            EXPECT_TRUE(Inside(catalogue.FindPlural("%1 entry", n), bytes)) << what;
        }
    };
    for (std::size_t size = 0; size < whole.size(); ++size) {
        check(whole.substr(0, size), "cut to " + std::to_string(size) + " bytes");
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const unsigned char value : {0x00, 0x7F, 0xFF}) {
            std::string damaged = whole;
            damaged[at] = static_cast<char>(value);
            check(damaged, "byte " + std::to_string(at) + " set to " + std::to_string(value));
        }
    }
}

} // namespace
} // namespace plavun
