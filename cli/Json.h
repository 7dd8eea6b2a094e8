#pragma once
// JSON lines for plavun-cli's --json output.
//
// A name that reads as UTF-8 (translit::ReadsAsUtf8) is written as a JSON string of
// exactly its characters. A name that does not (a legacy 8-bit name) either cannot be a
// JSON string or would read as other letters than its writer's, so its field holds
// the name's display form (legacy components read in the code page of
// --legacy-charset, Windows-1250 unless told; invisible and control characters as
// their codes, "‹U+000A›") and a second field, the field's name with "_bytes"
// appended, holds the exact bytes in base64 (RFC 4648, with padding). A reader that
// finds "old_bytes" uses it in place of "old".

#include "translit/LegacyCharset.h"

#include <string>
#include <string_view>

namespace plavun::cli {

// Appends `text`, valid UTF-8, as a quoted JSON string: the control characters, and
// every character the display form shows as its code (C1 controls, direction
// controls, zero-width and other invisible characters), as \uXXXX escapes (a pair of
// them past U+FFFF), so that the line is inert on a terminal and reads back as
// exactly `text`.
void AppendJsonString(std::string& out, std::string_view text);

std::string Base64(std::string_view bytes);

// One JSON object built field by field, in the order added.
class JsonObject {
public:
    JsonObject() = default;
    // Legacy names shown in `charset`.
    explicit JsonObject(const translit::LegacyCharset& charset) : charset_(charset) {}

    // A plain text field (the text is valid UTF-8).
    JsonObject& Text(std::string_view name, std::string_view value);
    // A file name field, written as the header above says.
    JsonObject& Name(std::string_view name, std::string_view bytes);
    // A true or false field.
    JsonObject& Flag(std::string_view name, bool value);
    // The object with a closing brace and a newline.
    std::string Line() const;

private:
    translit::LegacyCharset charset_ = translit::LegacyCharset::Windows1250();
    std::string body_;
};

} // namespace plavun::cli
