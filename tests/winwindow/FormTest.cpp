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
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The hint the tooltip shows for a window.
std::string HintOf(HWND tooltip, HWND owner, HWND window) {
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = text;
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return "<no tool>";
    }
    SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return win32ui::Utf8(text);
}

using FormTest = WindowTest;

TEST_F(FormTest, ControlsAreWhereTheDescriptionPutsThem) {
    const std::map<ControlKind, std::wstring> classes{{ControlKind::GroupBox, L"TRzGroupBox"},
                                                      {ControlKind::ButtonEdit, L"Edit"},
                                                      {ControlKind::CheckBox, L"Button"},
                                                      {ControlKind::CheckList, L"SysListView32"},
                                                      {ControlKind::Button, L"Button"}};
    for (const app::ControlDescription& description : Description().Controls) {
        SCOPED_TRACE(std::string(description.Name));
        win32ui::Control* control = ByName(Form(), description.Name);
        ASSERT_NE(control, nullptr);
        const HWND window = Window(control);
        EXPECT_EQ(ClassOf(window), classes.at(description.Kind));
        const HWND parent =
            description.Parent.empty() ? FormWindow() : Window(ByName(Form(), description.Parent));
        EXPECT_EQ(GetParent(window), parent);
        const win32ui::Rect expected{description.Left, description.Top, description.Width,
                                     description.Height};
        EXPECT_EQ(control->Bounds(), expected);
        EXPECT_TRUE(IsWindowVisible(window));
    }
    // The members are the form's controls.
    TForm1& f = Form();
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
        for (void* window : control->HintWindows()) {
            const std::string hint = HintOf(tooltip, FormWindow(), static_cast<HWND>(window));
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
    EXPECT_EQ(client.right, 377);
    EXPECT_EQ(client.bottom, 385);
    RECT frame{};
    GetWindowRect(window, &frame);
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
    EXPECT_EQ(logical.lfHeight, -11);
    EXPECT_EQ(logical.lfCharSet, EASTEUROPE_CHARSET);
    for (const app::ControlDescription& description : Description().Controls) {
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

TEST_F(FormTest, TabVisitsTheControlsInOrder) {
    TForm1& f = Form();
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

class FormHelpTest : public WindowTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(FormHelpTest, F1ShowsTheFocusedControlsTopic) {
    RecordingHelpEngine help;
    win32ui::Control* control = ByName(Form(), GetParam().Control);
    control->SetFocus();
    ASSERT_EQ(GetFocus(), Window(control));
    Key(VK_F1);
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
    f.RzButton1->OnClick = [&checks] { ++checks; };
    f.RzButton2->OnClick = [&renames] { ++renames; };
    f.RzButtonEdit1->SetFocus();
    AltKey(L'p');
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
    f.RzCheckList1->Items().Add("C:\\Účty");
    f.RzCheckList1->Items().Add("C:\\Žltý kôň.txt");
    f.RzCheckList1->Items().CheckAll();
    const std::string how = GetParam();
    if (how == "button") {
        SendMessageW(Window(f.RzButton3), BM_CLICK, 0, 0);
    } else if (how == "AltU") {
        f.RzButtonEdit1->SetFocus();
        PostMessageW(GetFocus(), WM_SYSCHAR, L'u', 1 | (1 << 29));
    } else {
        PostMessageW(FormWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // Should the window stay, the loop is ended with another code.
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    EXPECT_EQ(App().Run(f), 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(f.Handle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, FormQuitTest, ::testing::Values("button", "AltU", "CloseBox"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(FormTest, HintsAreBalloonsWithTheirTimings) {
    const HWND tooltip = static_cast<HWND>(Form().RzBalloonHints1.Tooltip());
    ASSERT_NE(tooltip, nullptr);
    const LONG_PTR style = GetWindowLongPtrW(tooltip, GWL_STYLE);
    EXPECT_NE(style & TTS_BALLOON, 0);
    EXPECT_NE(style & TTS_NOPREFIX, 0);
    EXPECT_NE(GetWindowLongPtrW(tooltip, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 50);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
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
    EXPECT_EQ(f.LMDBrowseDlg1.Options, unsigned(doStatusText | doShowPath | doEnableOK));
}

TEST_F(FormTest, ComIsASingleThreadedApartment) {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
    EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
}

// On a monitor of 192 DPI every place and size doubles, the font with them.
TEST_F(FormTest, AnotherDpiScalesEveryPlaceAndSize) {
    TForm1& f = Form();
    f.RzCheckList1->Items().Add("C:\\Účty");
    RECT frame{};
    GetWindowRect(FormWindow(), &frame);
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
    EXPECT_EQ(logical.lfHeight, -22);
    RECT item{};
    ListView_GetItemRect(Window(f.RzCheckList1), 0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.bottom - item.top, 30);
    RECT button{};
    GetWindowRect(static_cast<HWND>(f.RzButtonEdit1->AltButton()), &button);
    EXPECT_EQ(button.right - button.left, 34);
    EXPECT_EQ(
        SendMessageW(static_cast<HWND>(f.RzBalloonHints1.Tooltip()), TTM_GETMAXTIPWIDTH, 0, 0),
        500);
}

} // namespace
} // namespace plavun::test
