// Help on Windows: the help book read into paragraphs, runs and anchors; the help window
// of the program's own opened at a context's topic, as F1 asks for it; a missing book
// told in a box.

#include "WindowRig.h"

#include "win32ui/HelpBook.h"

#include <algorithm>

namespace plavun::test {
namespace {

using win32ui::HelpParagraph;

// Begin and End are offsets into the UTF-16 Text with End exclusive, while substr takes a length:
// "Účty" lies at 13 to 17, so four units are cut.
std::u16string Part(const win32ui::HelpDocument& document, std::size_t begin, std::size_t end) {
    return document.Text.substr(begin, end - begin);
}

TEST(HelpBookTest, ReadsParagraphsRunsAndAnchors) {
    // The input puts line breaks and double spaces where a browser would show one space, has
    // entities by name and by number, and a style element whose content must not reach the text.
    const win32ui::HelpDocument document = win32ui::ParseHelpBook(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Plavun &ndash;\n pomocník"
        "</title><style>p { x }</style></head><body>\n"
        "<h1>Plavun</h1>\n<p>Nájde <i>Účty</i>  a\n   <b>premenuje</b> &amp; viac.</p>\n"
        "<p>Témy: <a href=\"#ctx20\">Nastavenia</a></p>\n"
        "<h2><a name=\"ctx20\">Nastavenia</a></h2>\n<ul>\n<li>Prvá</li>\n<li>Druhá "
        "&#269;</li>\n</ul>\n"
        "</body></html>");
    EXPECT_EQ(document.Title, "Plavun – pomocník");
    // Paragraphs are joined by \r with none after the last, a list item starts with a bullet and a
    // tab, and "</i>  a\n   <b>" shrinks to " a ".
    EXPECT_EQ(document.Text, u"Plavun\rNájde Účty a premenuje & viac.\rTémy: Nastavenia\r"
                             u"Nastavenia\r\u2022\tPrvá\r\u2022\tDruhá č");
    // The sizes are asserted, not expected, because the lines below index into the vectors and
    // would read past the end of a shorter one.
    ASSERT_EQ(document.Paragraphs.size(), 6u);
    EXPECT_EQ(document.Paragraphs[0].Type, HelpParagraph::Heading1);
    EXPECT_EQ(document.Paragraphs[1].Type, HelpParagraph::Plain);
    EXPECT_EQ(document.Paragraphs[3].Type, HelpParagraph::Heading2);
    EXPECT_EQ(document.Paragraphs[4].Type, HelpParagraph::Item);
    EXPECT_EQ(document.Paragraphs[5].Type, HelpParagraph::Item);
    // Only the i, the b and the a with an href make runs; neither the headings nor the a with just
    // a name adds one.
    ASSERT_EQ(document.Runs.size(), 3u);
    EXPECT_TRUE(document.Runs[0].Italic);
    EXPECT_EQ(Part(document, document.Runs[0].Begin, document.Runs[0].End), u"Účty");
    EXPECT_TRUE(document.Runs[1].Bold);
    EXPECT_EQ(Part(document, document.Runs[1].Begin, document.Runs[1].End), u"premenuje");
    EXPECT_EQ(document.Runs[2].Link, "#ctx20");
    EXPECT_EQ(Part(document, document.Runs[2].Begin, document.Runs[2].End), u"Nastavenia");
    ASSERT_EQ(document.Anchors.count("ctx20"), 1u);
    // An anchor is an offset into Text too. The paragraphs before this heading take 7, 31 and 17
    // units with their \r, so its text starts at 55.
    EXPECT_EQ(document.Anchors.at("ctx20"), document.Paragraphs[3].Begin);
}

TEST(HelpBookTest, TheBookOfAHelpFileAndTheAnchorOfAContext) {
    // Only the extension changes: a directory stays in front, and a name without an extension
    // gains one.
    EXPECT_EQ(win32ui::BookFileName("plavun.hlp"), "plavun.html");
    EXPECT_EQ(win32ui::BookFileName("C:\\Pomoc\\plavun.hlp"), "C:\\Pomoc\\plavun.html");
    EXPECT_EQ(win32ui::BookFileName("plavun"), "plavun.html");
    EXPECT_EQ(win32ui::TopicAnchor(30), "ctx30");
}

// The real help window over the book next to the test program (the same book the
// program ships).
class HelpWindowTest : public ::testing::Test {
protected:
    // Pumping after Quit handles the messages still waiting while engine_ exists, so that none is
    // left over for the next test.
    void TearDown() override {
        engine_.Quit();
        Pump();
    }
    win32ui::BookHelpEngine engine_;
};

struct TopicCase {
    int Context;
    const char* Heading;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const TopicCase& c, std::ostream* out) {
    *out << c.Context;
}

// WithParamInterface adds GetParam() without a second Test base, which TestWithParam would bring
// in beside the one from HelpWindowTest.
class HelpTopicTest : public HelpWindowTest, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(HelpTopicTest, OpensAtTheContextsTopic) {
    engine_.ShowContext("plavun.hlp", GetParam().Context);
    Pump();
    ASSERT_NE(engine_.Window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(engine_.Window())));
    EXPECT_EQ(engine_.Title(), "Plavun – pomocník");
    // The topic's heading in view: at the top, or as near it as the end of the book
    // lets it go.
    const std::vector<std::string> lines = engine_.VisibleLines();
    // An empty list has to stop the test here, since the failure message below calls front().
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().Heading), lines.end())
        << lines.front();
}

// Stricter than HelpTopicTest, which takes the heading on any visible line: here it must be the
// first one.
TEST_F(HelpWindowTest, TheFirstTopicOpensAtItsHeading) {
    engine_.ShowContext("plavun.hlp", 20);
    Pump();
    const std::vector<std::string> lines = engine_.VisibleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Nastavenia");
}

INSTANTIATE_TEST_SUITE_P(Contexts, HelpTopicTest,
                         ::testing::Values(TopicCase{20, "Nastavenia"}, TopicCase{30, "Výsledok"},
                                           TopicCase{40, "Tlačidlá"}),
                         [](const auto& info) {
                             // The suffix must be unique and made of letters, digits or
                             // underscores; context 20 gives "ctx20".
                             return "ctx" + std::to_string(info.param.Context);
                         });

TEST_F(HelpWindowTest, EscClosesItAndTheNextTopicOpensItAgain) {
    engine_.ShowContext("plavun.hlp", 20);
    Pump();
    ASSERT_NE(engine_.Window(), nullptr);
    // Key() posts to the window with the focus and pumps by itself, so the close can be checked on
    // the next line.
    Key(VK_ESCAPE);
    EXPECT_EQ(engine_.Window(), nullptr);
    engine_.ShowContext("plavun.hlp", 40);
    Pump();
    ASSERT_NE(engine_.Window(), nullptr);
    const std::vector<std::string> lines = engine_.VisibleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Tlačidlá"), lines.end());
}

TEST_F(HelpWindowTest, AMissingBookIsToldInABox) {
    // Has to exist before ShowContext, which brings the box up within the call; no Pump() stands
    // between the call and the check.
    BoxAnswerer boxes;
    engine_.ShowContext("nieje.hlp", 20);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Title, "Pomocník");
    // The box names the .hlp file that was asked for, not the .html book derived from it.
    EXPECT_EQ(WithoutDirectionMarks(boxes.boxes[0].Text), "Súbor pomocníka nieje.hlp sa nenašiel.");
    EXPECT_EQ(engine_.Window(), nullptr);
}

} // namespace
} // namespace plavun::test
