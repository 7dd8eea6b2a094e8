// Folder selection on Windows: the field's folder button and F2 open the shell's folder
// browser with its title, prompt, status line and preselection; OK puts the chosen folder
// into the field, Cancel leaves it. The status line's shortening and the browser's place
// are tested on their own too.

#include "WindowRig.h"

#include "support/TempTree.h"
#include "win32ui/FolderBrowser.h"
#include "win32ui/ShellPathText.h"

#include <functional>

namespace plavun::test {
namespace {

// Watches every browser while it lives: records what it saw at each step and does what
// `next` says (Cancel unless told otherwise).
class BrowserDriver {
public:
    using Next =
        std::function<win32ui::BrowserStep(win32ui::BrowserEvent, const win32ui::BrowserSeen&)>;
    // The watcher captures `this`, so the driver must stay at one address and must exist before
    // the key or click that opens the browser.
    explicit BrowserDriver(Next next) : next_(std::move(next)) {
        win32ui::SetBrowserWatcher(
            [this](win32ui::BrowserEvent event, const win32ui::BrowserSeen& seen) {
                // The state is stored before `next_` decides, so the record that led to the last
                // step can be read too. An event adds one entry to both vectors.
                seen_.push_back(seen);
                events_.push_back(event);
                return next_(event, seen);
            });
    }
    // Left in place, the watcher would call into a destroyed driver as soon as a later test opened
    // the browser.
    ~BrowserDriver() { win32ui::SetBrowserWatcher({}); }
    BrowserDriver(const BrowserDriver&) = delete;
    BrowserDriver& operator=(const BrowserDriver&) = delete;

    const std::vector<win32ui::BrowserSeen>& Seen() const { return seen_; }
    bool Opened() const { return !events_.empty(); }
    // What the browser showed when it had opened and its first selection was made.
    const win32ui::BrowserSeen& AtOpening() const { return seen_.back(); }

private:
    Next next_;
    std::vector<win32ui::BrowserSeen> seen_;
    std::vector<win32ui::BrowserEvent> events_;
};

win32ui::BrowserStep Cancel() {
    return {win32ui::BrowserStep::Cancel, {}};
}

// Selects `folder` once the browser has opened, then presses OK as soon as it is selected.
BrowserDriver::Next ChooseFolder(const std::string& folder) {
    // The folder is captured by value: the function is called after ChooseFolder has returned, and
    // the argument may be a temporary, as it is for the drive.
    return [folder](win32ui::BrowserEvent event, const win32ui::BrowserSeen& seen) {
        if (event == win32ui::BrowserEvent::Opened) {
            return win32ui::BrowserStep{win32ui::BrowserStep::Select, folder};
        }
        // The comparison is exact, so `folder` must be spelled as the browser reports it: a drive
        // with its backslash, another folder without one.
        if (seen.Selected == folder) {
            return win32ui::BrowserStep{win32ui::BrowserStep::Ok, {}};
        }
        return win32ui::BrowserStep{};
    };
}

using FolderTest = WindowTest;

TEST_F(FolderTest, F2OpensTheBrowserWithItsSettings) {
    BrowserDriver browser([](win32ui::BrowserEvent event, const win32ui::BrowserSeen&) {
        return event == win32ui::BrowserEvent::Opened ? Cancel() : win32ui::BrowserStep{};
    });
    Form().RzButtonEdit1->SetFocus();
    Key(VK_F2);
    ASSERT_TRUE(browser.Opened());
    const win32ui::BrowserSeen& seen = browser.Seen().front();
    EXPECT_EQ(seen.Title, "Výber adresára");
    EXPECT_EQ(
        seen.Prompt,
        "Vyberte si prosím adresár, v ktorom budú\r\nvyhľadané súbory s diakritikou v názve.");
    EXPECT_TRUE(seen.OkEnabled);
    // Nothing preselected the first time: the root, My Computer, has no path.
    EXPECT_EQ(browser.AtOpening().Selected, "");
    EXPECT_EQ(browser.AtOpening().Status, "");
    EXPECT_EQ(Form().RzButtonEdit1->Caption(), "");
}

TEST_F(FolderTest, OkPutsTheFolderIntoTheFieldAndTheNextOpeningPreselectsIt) {
    TempTree tree;
    tree.Dir("Účty/Došlé");
    const std::string folder = tree.Path("Účty/Došlé");
    {
        // The block ends this driver, and with it its watcher, before `again` installs its own.
        BrowserDriver browser(ChooseFolder(folder));
        Form().RzButtonEdit1->SetFocus();
        Key(VK_F2);
        ASSERT_TRUE(browser.Opened());
    }
    EXPECT_EQ(Form().RzButtonEdit1->Caption(), folder);
    // A field that names no directory opens the browser at the folder chosen before.
    Form().RzButtonEdit1->SetCaption("nie je");
    BrowserDriver again(
        [](win32ui::BrowserEvent, const win32ui::BrowserSeen&) { return Cancel(); });
    // The focus is not set again here. F2 opens the browser only from the field, so this also
    // needs the focus to be back there once the first browser has closed.
    Key(VK_F2);
    ASSERT_TRUE(again.Opened());
    EXPECT_EQ(again.AtOpening().Selected, folder);
    EXPECT_EQ(Form().RzButtonEdit1->Caption(), "nie je");
}

TEST_F(FolderTest, TheFieldsDirectoryIsPreselectedAndCancelChangesNothing) {
    TempTree tree;
    tree.Dir("Žltý kôň");
    const std::string folder = tree.Path("Žltý kôň");
    // The trailing backslash tells the two texts apart: the browser reports the folder without it,
    // while Cancel must leave it in the field.
    Form().RzButtonEdit1->SetCaption(folder + "\\");
    BrowserDriver browser(
        [](win32ui::BrowserEvent, const win32ui::BrowserSeen&) { return Cancel(); });
    Form().RzButtonEdit1->SetFocus();
    Key(VK_F2);
    ASSERT_TRUE(browser.Opened());
    EXPECT_EQ(browser.AtOpening().Selected, folder);
    EXPECT_EQ(browser.AtOpening().Status, win32ui::ShortenPath(folder, 40));
    EXPECT_EQ(Form().RzButtonEdit1->Caption(), folder + "\\");
}

TEST_F(FolderTest, TheStatusLineShowsTheSelectionShortenedTo40Characters) {
    TempTree tree;
    // These names and their separators make 39 characters, and "C:\" alone brings them to 42, so
    // the path is over the limit of 40 wherever the temporary tree lies on that drive.
    const std::string relative = "Listy/Zákazníci/Odoslané/Január/Štvrtok";
    tree.Dir(relative);
    const std::string folder = tree.Path(relative);
    BrowserDriver browser(ChooseFolder(folder));
    Form().RzButtonEdit1->SetFocus();
    Key(VK_F2);
    ASSERT_TRUE(browser.Opened());
    const win32ui::BrowserSeen& seen = browser.Seen().back();
    EXPECT_EQ(seen.Selected, folder);
    EXPECT_EQ(seen.Status, win32ui::ShortenPath(folder, 40));
    // The limit counts letters. An accented letter takes two bytes in UTF-8, so size() could
    // exceed 40 for a status line that fits.
    EXPECT_LE(win32ui::VisibleLength(seen.Status), 40);
    EXPECT_TRUE(seen.Status.starts_with("C:\\...\\")) << seen.Status;
    EXPECT_TRUE(seen.Status.ends_with("\\Štvrtok")) << seen.Status;
}

TEST_F(FolderTest, ADriveIsChosenWithItsDelimiter) {
    BrowserDriver browser(ChooseFolder("C:\\"));
    Form().RzButtonEdit1->SetFocus();
    Key(VK_F2);
    ASSERT_TRUE(browser.Opened());
    EXPECT_EQ(Form().RzButtonEdit1->Caption(), "C:\\");
}

TEST_F(FolderTest, TheFolderButtonOpensTheBrowserAndSelectsTheFieldsText) {
    Form().RzButtonEdit1->SetCaption("C:\\windows");
    Form().RzCheckList1->SetFocus();
    BrowserDriver browser(
        [](win32ui::BrowserEvent, const win32ui::BrowserSeen&) { return Cancel(); });
    const HWND button = static_cast<HWND>(Form().RzButtonEdit1->AltButton());
    // The messages are posted, so nothing happens until Pump() runs. Press and release are pumped
    // apart to see the state between them; the point (5, 5) lies inside the button's 17 pixels.
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump();
    // Pressed: the field has the focus and its whole text is selected; nothing opens yet.
    EXPECT_EQ(GetFocus(), Window(Form().RzButtonEdit1));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Window(Form().RzButtonEdit1), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 10u);
    EXPECT_FALSE(browser.Opened());
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Pump();
    EXPECT_TRUE(browser.Opened());
}

TEST_F(FolderTest, F2ElsewhereOrWithShiftOpensNothing) {
    // One driver watches all four key presses, so the single check at the end covers them
    // together.
    BrowserDriver browser(
        [](win32ui::BrowserEvent, const win32ui::BrowserSeen&) { return Cancel(); });
    Form().RzCheckList1->SetFocus();
    Key(VK_F2);
    Form().RzButton1->SetFocus();
    Key(VK_F2);
    Form().RzButtonEdit1->SetFocus();
    {
        const HeldKey shift(VK_SHIFT);
        Key(VK_F2);
    }
    {
        const HeldKey ctrl(VK_CONTROL);
        Key(VK_F2);
    }
    EXPECT_FALSE(browser.Opened());
}

TEST_F(FolderTest, TheBrowserOpensCentredOverTheWindow) {
    BrowserDriver browser(
        [](win32ui::BrowserEvent, const win32ui::BrowserSeen&) { return Cancel(); });
    Form().RzButtonEdit1->SetFocus();
    Key(VK_F2);
    ASSERT_TRUE(browser.Opened());
    const win32ui::Rect frame = browser.Seen().front().Frame;
    RECT owner{};
    GetWindowRect(FormWindow(), &owner);
    // Halving an odd width or height drops half a pixel on either side of the comparison, hence
    // the tolerance of 1.
    EXPECT_NEAR(frame.Left + frame.Width / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR(frame.Top + frame.Height / 2, (owner.top + owner.bottom) / 2, 1);
}

struct PlaceCase {
    const char* Name;
    int Width, Height;
    win32ui::Rect Owner;
    win32ui::Point Expected;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.Name;
}

class PlaceBrowserTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBrowserTest, FollowsTheRules) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(win32ui::PlaceBrowser(c.Width, c.Height, c.Owner, {0, 0, 1024, 768}), c.Expected);
}

// The rectangles are left, top, width and height. Centred: 338 + (383 - 300) / 2 = 379 and 139 +
// (414 - 350) / 2 = 171. Past the right edge: centring gives 750, and 750 + 300 is beyond 1024, so
// the right edges meet at 800 + 200 - 300 = 700. Past the bottom: 500 + 350 is beyond 768, so the
// top is 600 + 150 - 350 = 400. The last case centres at -250 and -375, and both become 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBrowserTest,
    ::testing::Values(
        PlaceCase{"CentredOverTheOwner", 300, 350, {338, 139, 383, 414}, {379, 171}},
        PlaceCase{"PastTheRightEdgeAlignsRightEdges", 300, 350, {800, 100, 200, 400}, {700, 125}},
        PlaceCase{"PastTheBottomAlignsBottomEdges", 300, 350, {100, 600, 400, 150}, {150, 400}},
        PlaceCase{"NegativeBecomesZero", 300, 350, {-200, -300, 200, 200}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ShortenCase {
    const char* Name;
    const char* Path;
    const char* Shown;
};

void PrintTo(const ShortenCase& c, std::ostream* out) {
    *out << c.Path;
}

class ShortenPathTest : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenPathTest, KeepsTheRootAndTheLastNames) {
    EXPECT_EQ(win32ui::ShortenPath(GetParam().Path, 40), GetParam().Shown);
}

// The path with names dropped has 44 characters; losing "Documents" for the ellipsis leaves 38. A
// last name of 36 makes 43 with "C:\...\" and exactly 40 with "...\", so only the drive goes. A
// last name of 45 stays whole, so the result can exceed the limit. The accented path has 39
// letters in 50 bytes and is left alone. The share keeps its 14 characters of root; with
// "Customers" it would still have 42, without it 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortenPathTest,
    ::testing::Values(
        ShortenCase{"FitsAsItIs", "C:\\Dokumenty\\Listy", "C:\\Dokumenty\\Listy"},
        ShortenCase{"DriveRoot", "C:\\", "C:\\"},
        ShortenCase{"NamesDroppedFromTheLeft", "C:\\Documents\\Letters\\Customers\\Outgoing\\2024",
                    "C:\\...\\Letters\\Customers\\Outgoing\\2024"},
        ShortenCase{"ThenTheDrive", "C:\\Documents\\Letters\\Zoznam všetkých odoslaných listov 24",
                    "...\\Zoznam všetkých odoslaných listov 24"},
        ShortenCase{"ThenTheEllipsis", "C:\\Dáta\\Veľmi dlhý názov priečinka, ktorý sa nezmestí",
                    "Veľmi dlhý názov priečinka, ktorý sa nezmestí"},
        ShortenCase{"LettersNotBytesAreCounted", "C:\\Účty\\Čučoriedky\\Žltý kôň\\Šťastné dni",
                    "C:\\Účty\\Čučoriedky\\Žltý kôň\\Šťastné dni"},
        ShortenCase{"UncShareKept", "\\\\server\\share\\Letters\\Customers\\Outgoing\\2024",
                    "\\\\server\\share\\...\\Outgoing\\2024"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace plavun::test
