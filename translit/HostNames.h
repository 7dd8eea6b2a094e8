#pragma once
// Names as the host gives them: byte strings, UTF-8 by convention, legacy 8-bit names
// (read in a legacy code page, Windows-1250 unless told) where a component is not
// valid UTF-8, or where its UTF-8 reading mixes scripts as no name does while the code
// page reads it as a word (ReadsAsLegacy). On Windows names come as UTF-16 and are kept
// as UTF-8, so every component is valid UTF-8 there; paths may begin with a root
// ("C:\", "\\server\share\") that is never renamed.

#include "core/Paths.h"
#include "translit/LegacyCharset.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace plavun::translit {

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// True when a name component is read as UTF-8: it is valid UTF-8 and does not read as a
// legacy name all the same (ReadsAsLegacy). Every other component is a legacy name,
// read in `charset`, by the new name and the display form alike. Given a path, true
// when every component of it is read as UTF-8.
bool ReadsAsUtf8(std::string_view hostPath, const LegacyCharset& charset);

// Where a renamed component's letters and signs go, character by character.
enum class Table {
    // The window's table: each character Windows-1250 has through its byte and
    // DiacriticsTable, every other one through ICU's "Any-Latin; Latin-ASCII". A name
    // keeps its length in characters (L with stroke and sharp s become spaces).
    Cp1250,
    // Every character through ICU's "Any-Latin; Latin-ASCII": each Latin letter to its
    // base letter or letters (Łódź to Lodz, ß to ss, Æ to AE), signs to their ASCII
    // forms ("«" to "<<", "©" to "(C)").
    Ascii,
    // German conventions first (the rules of ICU's "de-ASCII": ä to ae, ö to oe, ü to
    // ue, Ä to Ae before a small letter and AE otherwise), then as Ascii (ß to ss).
    German,
};

// The tables' names on the command line and in a journal, in the order of Table.
inline constexpr std::string_view kTableNames[] = {"cp1250", "ascii", "de"};

// The table's name: "cp1250", "ascii", "de".
std::string_view TableName(Table table);
// The table of a name TableName gives; false for any other.
bool TableNamed(std::string_view name, Table& table);

// How new names are made.
struct NameRules {
    // The code page of names that are not valid UTF-8.
    LegacyCharset charset = LegacyCharset::Windows1250();
    // Renamed components that Windows, SMB shares, FAT and ISO 9660/Joliet accept,
    // made from the plain form: each of " < > : | ? * \\ becomes kPortableReplacement;
    // a run of spaces in which the transliteration made a space (for a character
    // without a letter, or a control character) becomes one space, while a run of the
    // name's own spaces stays; leading spaces, trailing spaces and trailing dots go; a
    // reserved device name (IsReservedDeviceName) gets kPortableReplacement after its
    // device part (CON.txt gives CON_.txt); a name longer than kPortableNameMax bytes is
    // cut to it, keeping an extension of up to 16 bytes; a name left empty is
    // kPortableReplacement. A component of ASCII only is not renamed and stays as it
    // is, in this mode too.
    bool portable = false;
    // How paths are spelled: which characters delimit names, and the roots kept as
    // they are. On Windows a renamed component never holds a '\' either (it would
    // split the name): the transliteration writes it as a space, as it does '/'.
    paths::Style style = paths::kNativeStyle;
    // Where the letters of a renamed component go.
    Table table = Table::Cp1250;
};

// The character put in place of one that Windows refuses in a name, in portable names.
inline constexpr char kPortableReplacement = '_';
// The longest component a portable name has, in bytes (all ASCII).
inline constexpr std::size_t kPortableNameMax = 255;

// The plain-ASCII form of one path component (no separator inside). A component of ASCII
// only is returned as it is: it is not renamed. Any other component is renamed: one that
// reads as UTF-8 (ReadsAsUtf8) is NFC-normalised, any other is read in rules.charset,
// and its characters go through rules.table. With Table::Cp1250 each character goes
// through its Windows-1250 byte and DiacriticsTable (a legacy Windows-1250 name byte for
// byte), or through ICU's "Any-Latin; Latin-ASCII" where Windows-1250 lacks it; the
// other tables hand each run of characters between ASCII signs, digits and spaces to
// ICU whole, ASCII letters included, so that a rule sees the letters around it. In a renamed
// component each control character (C0, DEL, C1) becomes a space, like every character that has no
// letter, so the result is printable ASCII without a separator of rules.style; a component that is
// not "", "." or ".." never becomes one of them. With rules.portable the result is then
// made portable (NameRules::portable).
std::string HostRemoveDiacriticsComponent(std::string_view component);
std::string HostRemoveDiacriticsComponent(std::string_view component, const NameRules& rules);

// The plain-ASCII form of a whole host path, component by component: the root
// (paths::RootLength in rules.style: "/", "C:\", "C:", "\\server\share\", "\\?\C:\" ...)
// stays exactly as it is, in the portable form too, and so does every delimiter.
std::string HostRemoveDiacritics(std::string_view hostPath);
std::string HostRemoveDiacritics(std::string_view hostPath, const NameRules& rules);

// UTF-8 text to show a host path to the user, the one display form of every window and
// terminal: components that read as UTF-8 (ReadsAsUtf8) as they are, a legacy component
// decoded in `charset`; every character that is invisible, steers the text's direction or breaks
// the line shows as its code in angle quotes, "‹U+202E›": the control
// characters (C0, DEL, C1), the format characters (general category Cf: the
// bidirectional controls, zero-width spaces and joiners, the soft hyphen, the byte order
// mark, tag characters...), the line and paragraph separators, and the other default
// ignorable characters (Hangul fillers, the combining grapheme joiner...) except the
// variation selectors. A byte the code page has no character for shows as
// "‹" "0x81›". The result is valid UTF-8 and holds none of those characters,
// so a name can neither reorder the text around it nor break its line. What is left to
// a window is letters of right-to-left scripts: the widgets paint names inside a
// LEFT-TO-RIGHT OVERRIDE, so every character shows in the order it is stored.
// Each of the platform's delimiters stays as it is.
std::string DisplayUtf8(std::string_view hostPath);
std::string DisplayUtf8(std::string_view hostPath, const LegacyCharset& charset);

// True for a character that the display form shows as its code.
bool IsShownAsCode(char32_t cp);

// The display form for a terminal. With utf8Terminal it is DisplayUtf8 itself: no byte
// of it below 0x20, no DEL, and bytes 0x80..0x9F only inside UTF-8 sequences, so a
// name never sends a control to the terminal. Otherwise each character of the display
// form that is not ASCII shows as '?', as ls and find show them.
std::string TerminalText(std::string_view hostPath, const LegacyCharset& charset,
                         bool utf8Terminal);

// True for a name that Windows takes as a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM0..COM9 or LPT0..LPT9 in any case, alone or before a '.', trailing spaces before
// the '.' ignored ("nul", "Com1.txt", "CON .tar.gz").
bool IsReservedDeviceName(std::string_view name);

} // namespace plavun::translit
