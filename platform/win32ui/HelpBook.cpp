// Reading the help book's HTML into paragraphs and runs for the help window.

#include "win32ui/HelpBook.h"

#include <unicode/ustring.h>

#include <cctype>
#include <cstdint>

namespace plavun::win32ui {

namespace {

// Turns a small set of HTML tags into one UTF-16 text with paragraphs, styled runs and anchors
// given as offsets into it. ParseHelpBook walks the bytes once: a tag changes the Builder's state,
// and the text between tags has its references decoded and goes to Builder::Text. The Builder
// collapses white space, opens a plain paragraph where text comes outside a block, and drops empty
// paragraphs. Bold, italic and link are set by the parser and read for each character added, so a
// tag must be handled before the text after it. Tags it does not know are skipped, but their text
// stays.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Converts in two passes: the first only measures, the second fills a string of exactly that size.
// Invalid bytes become U+FFFD.
std::u16string Utf16(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8WithSub(nullptr, 0, &units, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         nullptr, &status);
    std::u16string out(static_cast<std::size_t>(units), u'\0');
    // The measuring call leaves a buffer overflow error in status, and ICU functions do nothing
    // when given a failed status.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), units, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                         0xFFFD, nullptr, &status);
    return out;
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
    // Zero, lone surrogates and values past the last code point become U+FFFD, so a numeric
    // reference cannot put a null into the text.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) {
        cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
        cp -= 0x10000;
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
        // 0xDE00.
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// The text of an entity or character reference, without '&' and ';'.
std::u16string Entity(std::string_view name) {
    if (!name.empty() && name[0] == '#') {
        char32_t cp = 0;
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        for (char c : name.substr(hex ? 2 : 1)) {
            const int digit = std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : (hex && std::isxdigit(static_cast<unsigned char>(c))
                                         ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                         : -1);
            // Checking the value before each multiplication keeps it within 32 bits: at most
            // 0x10FFFF * 16 + 15. A last digit that takes it too far is caught in AppendCodePoint.
            if (digit < 0 || cp > 0x10FFFF) {
                return u"\uFFFD";
            }
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        std::u16string out;
        AppendCodePoint(out, cp);
        return out;
    }
    static const std::map<std::string, char16_t> kNamed = {
        {"amp", u'&'},         {"lt", u'<'},          {"gt", u'>'},         {"quot", u'"'},
        {"apos", u'\''},       {"nbsp", u'\u00A0'},   {"ndash", u'\u2013'}, {"mdash", u'\u2014'},
        {"hellip", u'\u2026'}, {"middot", u'\u00B7'}, {"copy", u'\u00A9'}};
    if (const auto found = kNamed.find(std::string(name)); found != kNamed.end()) {
        return std::u16string(1, found->second);
    }
    // An unknown name goes back into the text as it was written.
    return u"&" + Utf16(name) + u";";
}

// The value of an attribute in a tag's text ("a href=\"#ctx20\""), or empty.
std::string Attribute(std::string_view tag, std::string_view name) {
    // The search runs on a lower-case copy, so `name` must be given in lower case. The copy has
    // the same length, so offsets found in it also hold in the tag, from which the value is taken
    // with its case kept.
    const std::string lower = Lower(tag);
    std::size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // White space must come before the name, so looking for "name" does not stop at
        // "data-name".
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
        std::size_t next = at + name.size();
        while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) {
            ++next;
        }
        if (starts && next < tag.size() && tag[next] == '=') {
            ++next;
            while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) {
                ++next;
            }
            if (next < tag.size() && (tag[next] == '"' || tag[next] == '\'')) {
                const char quote = tag[next];
                // Without a closing quote the value is the rest of the tag.
                const std::size_t end = tag.find(quote, next + 1);
                return std::string(tag.substr(next + 1, end == std::string::npos ? std::string::npos
                                                                                 : end - next - 1));
            }
            std::size_t end = next;
            while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) {
                ++end;
            }
            return std::string(tag.substr(next, end - next));
        }
        at = next;
    }
    return {};
}

// Collects the document one paragraph at a time. Each finished paragraph is followed by a '\r'
// that lies outside its Begin and End; the open one starts at current_.Begin and runs to the end
// of the text.
class Builder {
public:
    HelpDocument Document;

    // Ends the open paragraph first, so blocks never nest. White space left over from before the
    // block is forgotten.
    void Block(HelpParagraph::Kind kind) {
        Close();
        open_ = true;
        pendingSpace_ = false;
        current_ = {kind, Document.Text.size(), Document.Text.size()};
        if (kind == HelpParagraph::Item) {
            // The bullet is text of its own: every font has it.
            Document.Text += u"\u2022\t";
            // Marks where an item's own text begins, so that Close and Text can tell a lone bullet
            // from an item with words.
            bulletEnd_ = Document.Text.size();
        }
    }

    void Close() {
        if (!open_) {
            return;
        }
        open_ = false;
        // Nothing is added, so the next paragraph begins at the same offset, and an anchor set in
        // the empty one points there.
        if (Document.Text.size() == current_.Begin) {
            return; // nothing in it
        }
        if (current_.Type == HelpParagraph::Item && Document.Text.size() == bulletEnd_) {
            Document.Text.resize(current_.Begin); // a bullet with nothing after it
            return;
        }
        current_.End = Document.Text.size();
        Document.Paragraphs.push_back(current_);
        Document.Text += u'\r';
    }

    // An item goes on as a plain paragraph, so it gets no second bullet. Two breaks in a row give
    // no blank line, because Close drops the empty paragraph between them; outside a paragraph a
    // break does nothing.
    void LineBreak() {
        if (open_) {
            // A line break inside a paragraph: a paragraph of the same kind goes on.
            const HelpParagraph::Kind kind =
                current_.Type == HelpParagraph::Item ? HelpParagraph::Plain : current_.Type;
            Close();
            Block(kind);
        }
    }

    void Text(std::u16string_view text) {
        for (const char16_t c : text) {
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
                // White space is only noted, and becomes one space when the next visible character
                // comes, even if that is in a later call after a tag. A no-break space is not in
                // the list and is kept as a character.
                pendingSpace_ = true;
                continue;
            }
            if (!open_) {
                Block(HelpParagraph::Plain);
            }
            // No space goes at the start of a paragraph or straight after the bullet. The space is
            // added without Put and so ends the current run: bold "one two" at offset 0 gives the
            // runs 0 to 3 and 4 to 7.
            if (pendingSpace_ && Document.Text.size() > current_.Begin &&
                !(current_.Type == HelpParagraph::Item && Document.Text.size() == bulletEnd_)) {
                // The space between words belongs to neither's style.
                Document.Text += u' ';
            }
            pendingSpace_ = false;
            Put(c);
        }
    }

    // Records the start of the paragraph, not the anchor's place within it.
    void Anchor(const std::string& name) {
        if (!open_) {
            Block(HelpParagraph::Plain);
        }
        Document.Anchors.emplace(name, current_.Begin);
    }

    int bold = 0;
    int italic = 0;
    std::string link;

private:
    // Adds one character and, if it has a style, either lengthens the last run or starts a new
    // one. Plain characters have no run.
    void Put(char16_t c) {
        const std::size_t at = Document.Text.size();
        Document.Text += c;
        if (bold == 0 && italic == 0 && link.empty()) {
            return;
        }
        if (!Document.Runs.empty()) {
            HelpRun& last = Document.Runs.back();
            // The last run is lengthened only if it ends exactly here with the same style and
            // link, so runs stay in text order and do not overlap.
            if (last.End == at && last.Bold == (bold > 0) && last.Italic == (italic > 0) &&
                last.Link == link) {
                last.End = at + 1;
                return;
            }
        }
        Document.Runs.push_back({at, at + 1, bold > 0, italic > 0, link});
    }

    bool open_ = false;
    bool pendingSpace_ = false;
    HelpParagraph current_;
    std::size_t bulletEnd_ = 0;
};

} // namespace

// Reads the tags in one pass without building a tree, so missing closing tags do no more than
// leave a state on or a paragraph open until the next block.
HelpDocument ParseHelpBook(std::string_view html) {
    Builder builder;
    bool inTitle = false;
    bool skipping = false; // inside <head>'s other parts, <style> or <script>
    std::u16string title;
    std::size_t at = 0;
    while (at < html.size()) {
        if (html[at] == '<') {
            const std::size_t end = html.find('>', at);
            // A '<' that is never closed ends the reading; what came before it is kept.
            if (end == std::string_view::npos) {
                break;
            }
            const std::string_view tag = html.substr(at + 1, end - at - 1);
            at = end + 1;
            if (tag.starts_with("!") || tag.starts_with("?")) {
                continue;
            }
            const bool closing = tag.starts_with("/");
            std::string name = Lower(tag.substr(closing ? 1 : 0));
            // Cuts the name at white space or a slash, so "br/" and "br /" both give "br".
            name = name.substr(0, name.find_first_of(" \t\r\n/"));
            if (name == "title") {
                inTitle = !closing;
            } else if (name == "style" || name == "script") {
                skipping = !closing;
            } else if (name == "h1") {
                closing ? builder.Close() : builder.Block(HelpParagraph::Heading1);
            } else if (name == "h2" || name == "h3") {
                closing ? builder.Close() : builder.Block(HelpParagraph::Heading2);
            } else if (name == "p" || name == "div" || name == "ul" || name == "ol") {
                // Opening and closing tags alike only end the paragraph; the next visible
                // character opens a plain one.
                builder.Close();
            } else if (name == "li") {
                closing ? builder.Close() : builder.Block(HelpParagraph::Item);
            } else if (name == "br") {
                builder.LineBreak();
            } else if (name == "b" || name == "strong") {
                // A count, not a flag: in nested <b> and <strong> the inner closing tag leaves the
                // text bold. A stray closing tag does not take it below zero.
                builder.bold += closing ? (builder.bold > 0 ? -1 : 0) : 1;
            } else if (name == "i" || name == "em") {
                builder.italic += closing ? (builder.italic > 0 ? -1 : 0) : 1;
            } else if (name == "a") {
                if (closing) {
                    builder.link.clear();
                } else {
                    if (const std::string anchor = Attribute(tag, "name"); !anchor.empty()) {
                        builder.Anchor(anchor);
                    }
                    if (const std::string anchor = Attribute(tag, "id"); !anchor.empty()) {
                        builder.Anchor(anchor);
                    }
                    // A tag without href sets an empty link, so a mere anchor does not style the
                    // text after it.
                    builder.link = Attribute(tag, "href");
                }
            }
            continue;
        }
        std::size_t end = html.find('<', at);
        if (end == std::string_view::npos) {
            end = html.size();
        }
        std::u16string text;
        std::string_view raw = html.substr(at, end - at);
        at = end;
        while (!raw.empty()) {
            const std::size_t amp = raw.find('&');
            text += Utf16(raw.substr(0, amp));
            if (amp == std::string_view::npos) {
                break;
            }
            const std::size_t semi = raw.find(';', amp);
            // A reference has at most 9 characters between '&' and ';', enough for "#x10FFFF".
            // Past that, or with no ';' at all, the '&' is plain text and reading goes on right
            // after it.
            if (semi == std::string_view::npos || semi - amp > 10) {
                text += u'&';
                raw.remove_prefix(amp + 1);
                continue;
            }
            text += Entity(raw.substr(amp + 1, semi - amp - 1));
            raw.remove_prefix(semi + 1);
        }
        if (inTitle) {
            title += text;
        } else if (!skipping) {
            builder.Text(text);
        }
    }
    // The last paragraph may have had no closing tag; without this call it would be missing from
    // Paragraphs.
    builder.Close();
    HelpDocument document = std::move(builder.Document);
    // The view ends its last paragraph itself.
    if (!document.Text.empty() && document.Text.back() == u'\r') {
        document.Text.pop_back();
    }
    // The title with its white space collapsed.
    std::u16string collapsed;
    for (const char16_t c : title) {
        const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (space) {
            // White space is dropped while the result is empty or already ends in a space, so at
            // most one trailing space is left to remove.
            if (!collapsed.empty() && collapsed.back() != u' ') {
                collapsed += u' ';
            }
        } else {
            collapsed += c;
        }
    }
    while (!collapsed.empty() && collapsed.back() == u' ') {
        collapsed.pop_back();
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t bytes = 0;
    // Measured first, then filled, with the status cleared in between as in Utf16.
    u_strToUTF8WithSub(nullptr, 0, &bytes, collapsed.data(), static_cast<int32_t>(collapsed.size()),
                       0xFFFD, nullptr, &status);
    document.Title.assign(static_cast<std::size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(document.Title.data(), bytes, nullptr, collapsed.data(),
                       static_cast<int32_t>(collapsed.size()), 0xFFFD, nullptr, &status);
    return document;
}

std::string BookFileName(std::string_view helpFile) {
    const std::size_t slash = helpFile.find_last_of("\\/");
    const std::size_t dot = helpFile.rfind('.');
    // A dot counts only after the last slash: "docs\book.hlp" gives "docs\book.html", while
    // "v1.2\book" keeps its folder name whole and gives "v1.2\book.html".
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return std::string(hasExtension ? helpFile.substr(0, dot) : helpFile) + ".html";
}

std::string TopicAnchor(int context) {
    // Context 20 gives "ctx20", without the '#' that a link to it in the book has.
    return "ctx" + std::to_string(context);
}

} // namespace plavun::win32ui
