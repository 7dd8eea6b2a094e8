/*
 * These tests pin the exact output of plavun-cli's JSON and text records, byte for byte. They
 * start with the two encoders, string escaping and Base64, then go on to JsonObject, which uses
 * both when a name is not plain UTF-8. The last test takes one Record through several states and
 * compares its JSON line, its text line and its result code.
 */
#include "cli/Json.h"

#include "cli/Records.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace plavun::cli {
namespace {

// A character above U+FFFF must come out as a surrogate pair: U+E0041 less 0x10000 is 0xD0041,
// whose upper ten bits give d800 + 340 = db40 and lower ten dc00 + 41 = dc41.
TEST(Json, EscapesWhatAJsonStringCannotHold) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"", R"("")"},
        {"a/Čaj.txt", "\"a/Čaj.txt\""},
        {"q\"b\\", R"("q\"b\\")"},
        {"a\nb\rc\td\be\f", R"("a\nb\rc\td\be\f")"},
        {"\x01\x1f\x7f"s, R"("\u0001\u001f\u007f")"},
        // C1 controls, direction and other invisible characters: inert on a terminal,
        // the same characters (so the same bytes) when read back.
        {"\xc2\x9b"
         "31m",
         R"("\u009b31m")"},
        {"faktúra\u202egpj.exe", R"("faktúra\u202egpj.exe")"},
        {"\u200e\u2066\u2028\u200b\u00ad", R"("\u200e\u2066\u2028\u200b\u00ad")"},
        {"tag\U000E0041", R"("tag\udb40\udc41")"},
        {"ä\u00a0€", "\"ä\u00a0€\""}, // a no-break space is visible
    };
    for (const auto& c : cases) {
        // A fresh string for each case, since AppendJsonString adds to what is already there.
        std::string out;
        AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

// One byte left over gives two digits and "==", two give three and "=". The last case needs its s
// suffix, or the literal would end at the NUL.
TEST(Json, Base64OfTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00"s, "//4A"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64(bytes), text);
    }
}

TEST(Json, ANameThatIsNotUtf8ComesWithItsExactBytes) {
    JsonObject object;
    // The literal is split after \xe8 because the "a" that follows is a hex digit and would join
    // the escape.
    object.Name("old", "d/\xe8"
                       "aj\n");
    // This name is valid UTF-8, so its newline is merely escaped and no "new_bytes" follows.
    object.Name("new", "d/caj\n");
    EXPECT_EQ(object.Line(), "{\"old\":\"d/čaj‹U+000A›\",\"old_bytes\":\"ZC/oYWoK\","
                             "\"new\":\"d/caj\\n\"}\n");
}

// píšťala in Windows-1250 happens to be valid UTF-8 (with a Hangul syllable for "íšť"):
// it is shown as its writer meant it, with its exact bytes beside.
TEST(Json, ALegacyNameThatIsValidUtf8ComesWithItsExactBytes) {
    JsonObject object;
    object.Name("old", "d/p\xed\x9a\x9d"
                       "ala");
    EXPECT_EQ(object.Line(), "{\"old\":\"d/píšťala\",\"old_bytes\":\"ZC9w7ZqdYWxh\"}\n");
}

TEST(Json, RecordsCarryKindResultAndConflict) {
    Record record;
    record.Old = "d/š.txt";
    record.New = "d/s.txt";
    record.Kind = EntryKind::Directory;
    record.Result = RecordResult::Planned;
    // For a planned record the simulated outcome decides the result, hence "clash" rather than a
    // word for the plan.
    record.Outcome = SimOutcome::Clash;
    record.Conflict = "d/ś.txt";
    EXPECT_EQ(JsonRecord(record), "{\"old\":\"d/š.txt\",\"new\":\"d/s.txt\",\"kind\":\"dir\","
                                  "\"result\":\"clash\",\"conflict\":\"d/ś.txt\",\"plan\":true}\n");
    EXPECT_EQ(TextRecord(record, true), "d/š.txt -> d/s.txt  [zlyhá: rovnaký cieľ ako d/ś.txt]\0"s);
    record.Result = RecordResult::RenameFailed;
    EXPECT_EQ(TextRecord(record, false), "");
    EXPECT_EQ(ResultCode(record), "failed");
    // Outcome and Conflict still hold the clash, yet a record that was really renamed prints
    // without the bracketed note.
    record.Result = RecordResult::Renamed;
    EXPECT_EQ(TextRecord(record, false), "d/š.txt -> d/s.txt\n");
    record.New = record.Old;
    EXPECT_EQ(ResultCode(record), "unchanged");
    EXPECT_EQ(TextRecord(record, false), "");
}

} // namespace
} // namespace plavun::cli
