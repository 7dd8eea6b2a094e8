#pragma once
// The help book (HTML) as the help window shows it: its text in paragraphs, each plain,
// a heading or a list item, runs of bold, italic and links, and where each anchor
// (<a name="ctx20">) lies. Only what a help book uses is read: title, h1 to h3, p, ul, ol,
// li, br, b, strong, i, em, a; white space as HTML has it, the common entities and
// numeric character references. Everything else is left out (its text kept).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plavun::win32ui {

struct HelpParagraph {
    // A list item's text begins with a bullet and a tab.
    enum Kind { Plain, Heading1, Heading2, Item } Type = Plain;
    std::size_t Begin = 0; // in Text, UTF-16 units
    std::size_t End = 0;   // the paragraph's CR not included
};

struct HelpRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool Bold = false;
    bool Italic = false;
    std::string Link; // the href, for a link
};

struct HelpDocument {
    std::string Title;
    std::u16string Text; // paragraphs separated by CR
    std::vector<HelpParagraph> Paragraphs;
    std::vector<HelpRun> Runs; // only runs with some style, in order
    std::map<std::string, std::size_t> Anchors;
};

HelpDocument ParseHelpBook(std::string_view html);

// The book of a help file: its name with the extension ".html" ("plavun.hlp" gives
// "plavun.html"), and the anchor of a context's topic ("ctx20" for 20).
std::string BookFileName(std::string_view helpFile);
std::string TopicAnchor(int context);

} // namespace plavun::win32ui
