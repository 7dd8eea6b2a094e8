// The main window on Windows as the program starts it, held to the form description:
// controls with their classes, parents, places, captions, hints and help contexts; the
// window itself; the tab order, F1, the Alt keys, quitting, the hints' settings, the
// non-visual components, and the layout at another DPI.

#include "WindowRig.h"

#include "app/FormDescription.h"
#include "win32ui/RzControls.h"

#include <objbase.h>

#include <map>

namespace plavun::test {
namespace {

using app::ControlKind;

const app::FormDescription& Description() {
    return app::Form1Description();
}

// Walks the tree with its own stack, beginning with the form itself, so controls inside group
// boxes are found as well. The result is a borrowed pointer, still owned by its parent, or null
// when no control has the name.
win32ui::Control* ByName(TForm1& form, std::string_view name) {
    std::vector<win32ui::Control*> todo{&form};
    while (!todo.empty()) {
        win32ui::Control* control = todo.back();
        todo.pop_back();
        if (control->Name() == name) {
            return control;
        }
        for (const auto& child : control->Controls()) {
            todo.push_back(child.get());
        }
    }
    return nullptr;
}

std::wstring ClassOf(HWND window) {
    // The zeroed buffer makes a failed call come back as an empty string, which then fails the
    // comparison with a readable message.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The hint the tooltip shows for a window.
std::string HintOf(HWND tooltip, HWND owner, HWND window) {
    wchar_t text[1024] = {};
    // A tooltip knows a tool by the pair of owner window and id. The id here is the handle of the
    // window the hint belongs to, so both must match what was registered.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = text;
    // The call returns false when the pair is not registered. The marker keeps that case apart
    // from a tool whose text is empty.
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return "<no tool>";
    }
    // The second message carries the buffer's size in characters, so the copy is bounded by 1024;
    // it must agree with the array above.
    SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return win32ui::Utf8(text);
}

using FormTest = WindowTest;

TEST_F(FormTest, ControlsAreWhereTheDescriptionPutsThem) {
    // The window class that must stand behind each kind of control. at() throws for a kind without
    // an entry, so a new kind in the description needs a line here.
    const std::map<ControlKind, std::wstring> classes{{ControlKind::GroupBox, L"TRzGroupBox"},
                                                      {ControlKind::ButtonEdit, L"Edit"},
                                                      {ControlKind::CheckBox, L"Button"},
                                                      {ControlKind::CheckList, L"SysListView32"},
                                                      {ControlKind::Button, L"Button"}};
    for (const app::ControlDescription& description : Description().Controls) {
        SCOPED_TRACE(std::string(description.Name));
        win32ui::Control* control = ByName(Form(), description.Name);
        // An assertion, since the lines below would use a null pointer if the description named a
        // control the form lacks.
        ASSERT_NE(control, nullptr);
        const HWND window = Window(control);
        EXPECT_EQ(ClassOf(window), classes.at(description.Kind));
        const HWND parent =
            description.Parent.empty() ? FormWindow() : Window(ByName(Form(), description.Parent));
        EXPECT_EQ(GetParent(window), parent);
        // The description's numbers are compared unscaled, so this holds for a window at 96 DPI;
        // at 192 the same bounds are doubled.
        const win32ui::Rect expected{description.Left, description.Top, description.Width,
                                     description.Height};
        EXPECT_EQ(control->Bounds(), expected);
        EXPECT_TRUE(IsWindowVisible(window));
    }
    // The members are the form's controls.
    TForm1& f = Form();
    // Compares pointers: the member and the control found by its name must be one object, not two
    // that look alike.
    EXPECT_EQ(f.RzButtonEdit1, ByName(f, "RzButtonEdit1"));
    EXPECT_EQ(f.RzCheckList1, ByName(f, "RzCheckList1"));
    EXPECT_EQ(f.RzButton3, ByName(f, "RzButton3"));
}

TEST_F(FormTest, CaptionsHintsAndHelpContexts) {
    const HWND tooltip = static_cast<HWND>(Form().RzBalloonHints1.Tooltip());
    for (const app::ControlDescription& description : Description().Controls) {
        SCOPED_TRACE(std::string(description.Name));
        win32ui::Control* control = ByName(Form(), description.Name);
        EXPECT_EQ(control->Caption(), description.Caption);
        EXPECT_EQ(control->HelpContext(), description.HelpContext);
        // A control can own more than one window, as the field does with its folder button, and
        // the tooltip needs a tool for each of them.
        for (void* window : control->HintWindows()) {
            const std::string hint = HintOf(tooltip, FormWindow(), static_cast<HWND>(window));
            // A control without a hint must have no tool at all; an empty text registered for it
            // would fail here.
            EXPECT_EQ(hint, description.Hint.empty() ? "<no tool>" : std::string(description.Hint));
        }
    }
    // The field's hint shows over its folder button too, with its four lines.
    const HWND button = static_cast<HWND>(Form().RzButtonEdit1->AltButton());
    EXPECT_EQ(HintOf(tooltip, FormWindow(), button),
              "Vyberte si kontrolovaný adresár.\r\nStlačením tlačidla s tromi bodkami\r\n"
              "(alebo stlačením klávesy F2)\r\nsi tento adresár môžete nalistovať.");
}

TEST_F(FormTest, WindowHasItsCaptionSizePlaceAndFont) {
    const HWND window = FormWindow();
    EXPECT_EQ(Form().Caption(), "Plavun 1.0");
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(client.right, 377);
    EXPECT_EQ(client.bottom, 385);
    RECT frame{};
    GetWindowRect(window, &frame);
    // The frame is in screen coordinates and includes the border and title bar, unlike the client
    // size above.
    EXPECT_EQ(frame.left, 338);
    EXPECT_EQ(frame.top, 139);
    // A fixed single border: no sizing frame, no maximise box; the close and minimise boxes.
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    // Tahoma 8 points (11 pixels at 96 DPI), Central European, on every control.
    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(Window(Form().RzButton1), WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    ASSERT_NE(GetObjectW(font, sizeof logical, &logical), 0);
    EXPECT_STREQ(logical.lfFaceName, L"Tahoma");
    // A negative height means the height of the characters without internal leading: 8 * 96 / 72
    // is 10.67, rounded to 11.
    EXPECT_EQ(logical.lfHeight, -11);
    EXPECT_EQ(logical.lfCharSet, EASTEUROPE_CHARSET);
    for (const app::ControlDescription& description : Description().Controls) {
        // Compares handles, not properties: the controls must share one font object, and an equal
        // second font would fail.
        EXPECT_EQ(SendMessageW(Window(ByName(Form(), description.Name)), WM_GETFONT, 0, 0),
                  reinterpret_cast<LRESULT>(font))
            << description.Name;
    }
    // The button face behind the controls.
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND),
              reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
}

TEST_F(FormTest, EveryRunStartsFromTheSameState) {
    TForm1& f = Form();
    EXPECT_EQ(f.RzButtonEdit1->Caption(), "");
    EXPECT_EQ(f.RzButtonEdit1->HostText(), "");
    EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(f.RzButtonEdit1->AltButton())));
    EXPECT_EQ(f.RzCheckList1->Items().Count(), 0u);
    // The items are kept both in the Items() object and in the list view, so the two counts are
    // checked separately. The check boxes below are checked on both sides for the same reason.
    EXPECT_EQ(ListView_GetItemCount(Window(f.RzCheckList1)), 0);
    EXPECT_EQ(f.RzCheckList1->ItemHeight(), 15);
    EXPECT_FALSE(f.RzCheckBox1->Checked());
    EXPECT_TRUE(f.RzCheckBox2->Checked());
    EXPECT_TRUE(f.RzCheckBox3->Checked());
    EXPECT_EQ(SendMessageW(Window(f.RzCheckBox1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(Window(f.RzCheckBox2), BM_GETCHECK, 0, 0), BST_CHECKED);
    for (const win32ui::Control* button : {f.RzButton1, f.RzButton2, f.RzButton3}) {
        EXPECT_TRUE(button->Enabled());
    }
    // The field has the focus.
    EXPECT_EQ(GetFocus(), Window(f.RzButtonEdit1));
}

// The folder button sits inside the field's frame at its right end, 17 pixels square,
// and the text keeps clear of it.
TEST_F(FormTest, TheFieldsTextNeverRunsUnderItsButton) {
    const HWND field = Window(Form().RzButtonEdit1);
    const HWND button = static_cast<HWND>(Form().RzButtonEdit1->AltButton());
    EXPECT_EQ(GetParent(button), field);
    RECT client{};
    GetClientRect(field, &client);
    RECT place{};
    GetWindowRect(button, &place);
    // Turns the button's screen rectangle into the field's client coordinates; a RECT is passed as
    // its two corner points, hence the 2.
    MapWindowPoints(nullptr, field, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.right - place.left, 17);
    EXPECT_EQ(place.bottom - place.top, 17);
    EXPECT_EQ(place.right, client.right - 1);
    // The edit control lays its text out between its margins: the right one reaches past
    // the button.
    const LRESULT margins = SendMessageW(field, EM_GETMARGINS, 0, 0);
    // The high word is the right margin. The button is 17 wide and ends 1 pixel before the edge,
    // so the margin must be at least 18 for the text to stop before it.
    EXPECT_LE(client.right - HIWORD(margins), place.left);
}

TEST_F(FormTest, TabVisitsTheControlsInOrder) {
    TForm1& f = Form();
    // The field stands at both ends of the list, so the last step checks that Tab wraps round from
    // the last button to the first control.
    const std::vector<win32ui::Control*> order{f.RzButtonEdit1, f.RzCheckBox1,  f.RzCheckBox2,
                                               f.RzCheckBox3,   f.RzCheckList1, f.RzButton1,
                                               f.RzButton2,     f.RzButton3,    f.RzButtonEdit1};
    f.RzButtonEdit1->SetFocus();
    for (std::size_t i = 1; i < order.size(); ++i) {
        Key(VK_TAB);
        EXPECT_EQ(GetFocus(), Window(order[i])) << "after " << order[i - 1]->Name();
    }
    // Shift+Tab goes back.
    const HeldKey shift(VK_SHIFT);
    // The loop has left the focus on the field, so one step back must wrap to the last button.
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Window(f.RzButton3));
}

struct HelpCase {
    const char* Control;
    int Context;
};

void PrintTo(const HelpCase& c, std::ostream* out) {
    *out << c.Control << " -> " << c.Context;
}

// WindowTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class FormHelpTest : public WindowTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(FormHelpTest, F1ShowsTheFocusedControlsTopic) {
    RecordingHelpEngine help;
    win32ui::Control* control = ByName(Form(), GetParam().Control);
    control->SetFocus();
    // Makes sure the focus really moved. Otherwise F1 could show the topic of the control focused
    // before, and several controls share one context.
    ASSERT_EQ(GetFocus(), Window(control));
    Key(VK_F1);
    // Exactly one topic must be shown; this also guards the index on the next line.
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0], std::make_pair(std::string("plavun.hlp"), GetParam().Context));
}

INSTANTIATE_TEST_SUITE_P(Controls, FormHelpTest,
                         ::testing::Values(HelpCase{"RzButtonEdit1", 20},
                                           HelpCase{"RzCheckBox1", 20}, HelpCase{"RzCheckBox2", 20},
                                           HelpCase{"RzCheckBox3", 20},
                                           HelpCase{"RzCheckList1", 30}, HelpCase{"RzButton1", 40},
                                           HelpCase{"RzButton2", 40}, HelpCase{"RzButton3", 40}),
                         [](const auto& info) { return std::string(info.param.Control); });

TEST_F(FormTest, F1WithShiftOrCtrlShowsNothing) {
    // The recorder spans both presses, so the single check at the end covers Shift and Ctrl.
    RecordingHelpEngine help;
    Form().RzCheckList1->SetFocus();
    {
        const HeldKey shift(VK_SHIFT);
        Key(VK_F1);
    }
    {
        const HeldKey ctrl(VK_CONTROL);
        Key(VK_F1);
    }
    EXPECT_TRUE(help.shown.empty());
}

TEST_F(FormTest, AltKeysPressTheirControls) {
    TForm1& f = Form();
    int checks = 0;
    int renames = 0;
    // Counters replace the handlers, so the keys can be counted without the form's own click
    // actions running.
    f.RzButton1->OnClick = [&checks] { ++checks; };
    f.RzButton2->OnClick = [&renames] { ++renames; };
    f.RzButtonEdit1->SetFocus();
    AltKey(L'p');
    // The boxes start as off, on, on, so one press each must leave them on, off, off. Box 1 is
    // therefore checked when Space toggles it at the end.
    EXPECT_TRUE(f.RzCheckBox1->Checked());
    AltKey(L'b');
    EXPECT_FALSE(f.RzCheckBox2->Checked());
    AltKey(L'a');
    EXPECT_FALSE(f.RzCheckBox3->Checked());
    AltKey(L's');
    EXPECT_EQ(checks, 1);
    AltKey(L'r');
    EXPECT_EQ(renames, 1);
    // Space presses the focused button and toggles the focused check box.
    f.RzButton1->SetFocus();
    Key(VK_SPACE);
    EXPECT_EQ(checks, 2);
    f.RzCheckBox1->SetFocus();
    Key(VK_SPACE);
    EXPECT_FALSE(f.RzCheckBox1->Checked());
}

// The quit button, Alt+U and the close box end the program at once, checked items or not.
class FormQuitTest : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FormQuitTest, QuittingEndsTheProgram) {
    TForm1& f = Form();
    // Checked items are put in first, since quitting must not depend on an empty list.
    f.RzCheckList1->Items().Add("C:\\Účty");
    f.RzCheckList1->Items().Add("C:\\Žltý kôň.txt");
    f.RzCheckList1->Items().CheckAll();
    const std::string how = GetParam();
    if (how == "button") {
        // Sent, not posted: the click is handled before the loop starts, so Run() must also end
        // when quitting was asked for beforehand. The other two ways are posted and handled inside
        // the loop.
        SendMessageW(Window(f.RzButton3), BM_CLICK, 0, 0);
    } else if (how == "AltU") {
        f.RzButtonEdit1->SetFocus();
        // The low bits give a repeat count of 1, and bit 29 says that Alt is held, which is how
        // Windows marks a character typed with Alt.
        PostMessageW(GetFocus(), WM_SYSCHAR, L'u', 1 | (1 << 29));
    } else {
        PostMessageW(FormWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // Should the window stay, the loop is ended with another code.
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    EXPECT_EQ(App().Run(f), 0);
    // A timer left running could post a quit message into a later test's loop.
    KillTimer(nullptr, timer);
    // An exit code of 0 is not enough: the window must be destroyed as well.
    EXPECT_EQ(f.Handle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, FormQuitTest, ::testing::Values("button", "AltU", "CloseBox"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(FormTest, HintsAreBalloonsWithTheirTimings) {
    const HWND tooltip = static_cast<HWND>(Form().RzBalloonHints1.Tooltip());
    ASSERT_NE(tooltip, nullptr);
    const LONG_PTR style = GetWindowLongPtrW(tooltip, GWL_STYLE);
    EXPECT_NE(style & TTS_BALLOON, 0);
    // Without this style the tooltip would treat an ampersand in a hint as an access key mark and
    // not show it.
    EXPECT_NE(style & TTS_NOPREFIX, 0);
    EXPECT_NE(GetWindowLongPtrW(tooltip, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 50);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
    // A tooltip breaks its text into lines only when it has a maximum width, so the hints of
    // several lines depend on this value.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), 250);
    // One tool for each window of the eight controls with a hint (the field has two).
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 9);
}

TEST_F(FormTest, ScannerAndBrowserTakeTheirSettingsFromTheDescription) {
    TForm1& f = Form();
    EXPECT_FALSE(f.ZarnDirScanner1.Recursive);
    EXPECT_TRUE(f.ZarnDirScanner1.OnFileFind != nullptr);
    EXPECT_TRUE(f.ZarnDirScanner1.OnDirFind != nullptr);
    EXPECT_EQ(f.RzBalloonHints1.HintPause, 500);
    EXPECT_EQ(f.RzBalloonHints1.CaptionWidth, 250);
    EXPECT_EQ(f.LMDBrowseDlg1.CaptionTitle, "Výber adresára");
    EXPECT_EQ(
        f.LMDBrowseDlg1.Caption,
        "Vyberte si prosím adresár, v ktorom budú\r\nvyhľadané súbory s diakritikou v názve.");
    EXPECT_EQ(f.LMDBrowseDlg1.StartFolder, bfoMyComputer);
    // Compares the whole value, so an additional flag fails as well as a missing one.
    EXPECT_EQ(f.LMDBrowseDlg1.Options, unsigned(doStatusText | doShowPath | doEnableOK));
}

TEST_F(FormTest, ComIsASingleThreadedApartment) {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // The call succeeds only on a thread where COM has been initialised, so this already fails if
    // the program's start left that out.
    ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
    // The first single-threaded apartment of a process is reported as the main one; either answer
    // means the same model.
    EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
}

// Every caption whole in its control, at 96 and at 192 DPI: the control shows as much ink
// (pixels darker than middle grey) where its text goes as the same text painted in its
// font with room to spare. Ink, not measures: Wine's Tahoma measures wider than it paints.
int InkOf(HDC dc, const RECT& area) {
    int ink = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // GetPixel gives CLR_INVALID for a point outside the clipping region. Its three parts
            // are 255 each, so such a point counts as light and adds no ink.
            const COLORREF colour = GetPixel(dc, x, y);
            if ((GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3 < 128) {
                ++ink;
            }
        }
    }
    return ink;
}

// The ink of a text painted alone in a font, with room to spare.
int FreeInk(const std::wstring& text, HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would have no colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 1200, 80);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    RECT all{0, 0, 1200, 80};
    // A new bitmap's contents are undefined, so without the white ground stray dark pixels could
    // count as ink.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
              DT_LEFT | DT_TOP | DT_SINGLELINE);
    const int ink = InkOf(dc, all);
    // The DC goes first: a bitmap still selected into a DC cannot be deleted. The font is only
    // borrowed from the control and is not deleted here.
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ink;
}

// The ink of the control's text area as it is on the screen.
int ShownInk(HWND window, const RECT& area) {
    // Reads the pixels really on the screen, so the window must have been painted and must not be
    // covered. The area is in the window's client coordinates.
    const HDC dc = GetDC(window);
    const int ink = InkOf(dc, area);
    ReleaseDC(window, dc);
    return ink;
}

TEST_F(FormTest, EveryCaptionIsShownWhole) {
    for (const UINT dpi : {96u, 192u}) {
        RECT frame{};
        GetWindowRect(FormWindow(), &frame);
        // Plays the message Windows sends when a window changes monitors: the DPI in both words
        // and a proposed frame, here simply the current one.
        SendMessageW(FormWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&frame));
        // The field has no caption and is skipped below, so the focus rests where a focus
        // rectangle cannot add dark pixels to a measured control.
        Form().RzButtonEdit1->SetFocus();
        // Paints at once instead of waiting for paint messages, so the pixels read below belong to
        // the new DPI.
        RedrawWindow(FormWindow(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        for (const app::ControlDescription& description : Description().Controls) {
            if (description.Caption.empty()) {
                continue;
            }
            win32ui::Control* control = ByName(Form(), description.Name);
            const HWND window = Window(control);
            RECT area{};
            GetClientRect(window, &area);
            // Cuts the area down to where the text goes, because the dark pixels of a box or frame
            // would otherwise make up for missing letters.
            switch (description.Kind) {
            case ControlKind::CheckBox:
                // The square, as large as the system draws it at the window's DPI.
                area.left += GetSystemMetricsForDpi(SM_CXMENUCHECK, GetDpiForWindow(window));
                break;
            case ControlKind::Button:
                InflateRect(&area, -1, -1); // the frame
                break;
            case ControlKind::GroupBox: {
                const win32ui::Rect caption = static_cast<TRzGroupBox*>(control)->CaptionRect();
                area = {caption.Left, caption.Top, caption.Left + caption.Width,
                        caption.Top + caption.Height};
                break;
            }
            default:
                break;
            }
            // The access key's underline shows only once the keyboard is used: the text
            // is painted without it, and so is the text it is held to.
            std::wstring text = win32ui::WindowText(window);
            // DrawTextW would take the mark as a prefix and underline the next letter, adding ink
            // that the control does not show.
            std::erase(text, L'&');
            const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
            // At least as much, not equal: other dark pixels in the area may add to the count,
            // while a cut caption loses ink.
            EXPECT_GE(ShownInk(window, area), FreeInk(text, font))
                << description.Name << " at " << dpi << " DPI";
        }
    }
}

// On a monitor of 192 DPI every place and size doubles, the font with them.
TEST_F(FormTest, AnotherDpiScalesEveryPlaceAndSize) {
    TForm1& f = Form();
    // The list needs a row, since the height of item 0 is measured further down.
    f.RzCheckList1->Items().Add("C:\\Účty");
    RECT frame{};
    GetWindowRect(FormWindow(), &frame);
    // The proposed frame is the old one, so a window that only adopted it would fail the size
    // checks below, which expect a client area of 2 * 377 by 2 * 385.
    SendMessageW(FormWindow(), WM_DPICHANGED, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&frame));
    Pump();
    for (const app::ControlDescription& description : Description().Controls) {
        const win32ui::Rect expected{2 * description.Left, 2 * description.Top,
                                     2 * description.Width, 2 * description.Height};
        EXPECT_EQ(ByName(f, description.Name)->Bounds(), expected) << description.Name;
    }
    // The frame of a client area of 754 x 770 at that DPI.
    RECT expectedFrame{0, 0, 754, 770};
    // Grows the rectangle outwards from the client area, so its left and top become negative. For
    // that reason only width and height are compared.
    AdjustWindowRectExForDpi(&expectedFrame,
                             static_cast<DWORD>(GetWindowLongPtrW(FormWindow(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(FormWindow(), GWL_EXSTYLE)), 192);
    RECT window{};
    GetWindowRect(FormWindow(), &window);
    EXPECT_EQ(window.right - window.left, expectedFrame.right - expectedFrame.left);
    EXPECT_EQ(window.bottom - window.top, expectedFrame.bottom - expectedFrame.top);
    LOGFONTW logical{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window(f.RzButton1), WM_GETFONT, 0, 0)),
               sizeof logical, &logical);
    // Twice the 11 pixels at 96 DPI. Working from 8 points again would give 8 * 192 / 72 = 21.33
    // and round to 21, so the doubling of the pixel height is what is held here.
    EXPECT_EQ(logical.lfHeight, -22);
    RECT item{};
    ListView_GetItemRect(Window(f.RzCheckList1), 0, &item, LVIR_BOUNDS);
    // Twice the item height of 15. The folder button's 34 and the hint width of 500 below are
    // likewise twice 17 and 250.
    EXPECT_EQ(item.bottom - item.top, 30);
    RECT button{};
    GetWindowRect(static_cast<HWND>(f.RzButtonEdit1->AltButton()), &button);
    EXPECT_EQ(button.right - button.left, 34);
    EXPECT_EQ(
        SendMessageW(static_cast<HWND>(f.RzBalloonHints1.Tooltip()), TTM_GETMAXTIPWIDTH, 0, 0),
        500);
}

// A picture of the window with a result, frame and all, into $PLAVUN_SNAPSHOT_DIR as
// plavun-windows.bmp.
TEST_F(FormTest, Snapshot) {
    char dir[MAX_PATH] = {};
    // The call returns 0 for an unset variable and for an empty one, so in both cases no picture
    // is made.
    if (GetEnvironmentVariableA("PLAVUN_SNAPSHOT_DIR", dir, MAX_PATH) == 0) {
        GTEST_SKIP() << "PLAVUN_SNAPSHOT_DIR is not set";
    }
    TForm1& f = Form();
    f.RzButtonEdit1->SetCaption("C:\\Users\\jana\\Dokumenty");
    f.RzCheckBox1->SetChecked(true);
    for (const char* path :
         {"C:\\Users\\jana\\Dokumenty\\Účty", "C:\\Users\\jana\\Dokumenty\\Účty\\Január.ods",
          "C:\\Users\\jana\\Dokumenty\\Žltý kôň.txt",
          "C:\\Users\\jana\\Dokumenty\\Fotky\\Výlet na Štrbské pleso.jpg"}) {
        f.RzCheckList1->Items().Add(path);
    }
    f.RzCheckList1->Items().CheckAll();
    // Unchecks the third path, so the picture shows both states of an item.
    f.RzCheckList1->Items().SetChecked(2, false);
    f.RzButtonEdit1->SetFocus();
    Pump();
    // RDW_FRAME repaints the title bar and border too; they are part of the picture.
    RedrawWindow(FormWindow(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    RECT frame{};
    GetWindowRect(FormWindow(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // A positive height makes the rows run from bottom to top, the usual order in a bitmap file,
    // so they can be written out unchanged.
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen at the frame's position, which brings in the title bar; whatever
    // covers the window would be in the picture too.
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    SelectObject(memory, old);
    // Rows in a bitmap are padded to a multiple of 4 bytes: a width of 383 pixels takes 1149
    // bytes, padded to 1152.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, because a 24-bit bitmap needs no colour table.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    const std::string path = std::string(dir) + "\\plavun-windows.bmp";
    const HANDLE out =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
    // The pixel memory belongs to the bitmap, so it must be written before the bitmap is deleted
    // below.
    WriteFile(out, bits, static_cast<DWORD>(stride * height), &written, nullptr);
    CloseHandle(out);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace plavun::test
