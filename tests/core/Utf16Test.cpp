#include "core/Utf16.h"

#include <gtest/gtest.h>

namespace plavun::utf16 {
namespace {

TEST(Utf16, RoundTripsTextOutsideTheBasicPlane) {
    // Two-byte, three-byte and four-byte UTF-8 (the last a surrogate pair in UTF-16).
    const std::string text = "\xC5\xBDlt\xC3\xBD k\xC3\xB4\xC5\x88 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::optional<std::u16string> units = FromUtf8(text);
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(*units, u"\u017Dlt\u00FD k\u00F4\u0148 \u20AC \U0001F600");
    EXPECT_EQ(ToUtf8(*units), text);
    EXPECT_EQ(FromUtf8(""), std::u16string());
    // Counted without converting, as many units as the conversion gives.
    EXPECT_EQ(Units(text), units->size());
    EXPECT_EQ(Units(""), 0u);
}

TEST(Utf16, RefusesWhatHasNoFaithfulImage) {
    // Bytes that are not UTF-8: a lone continuation byte, a truncated sequence, an
    // overlong form of '/', an encoded surrogate.
    for (const std::string_view bad : {"\x80", "a\xC5", "\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_FALSE(FromUtf8(bad).has_value()) << testing::PrintToString(std::string(bad));
    }
    // Unpaired surrogates, as a Windows name may hold them.
    const char16_t high[] = {u'a', 0xD800, u'b'};
    const char16_t low[] = {0xDC00};
    EXPECT_FALSE(ToUtf8({high, 3}).has_value());
    EXPECT_FALSE(ToUtf8({low, 1}).has_value());
}

} // namespace
} // namespace plavun::utf16
