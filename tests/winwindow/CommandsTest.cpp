// The check and rename commands driven through the real window on Windows: the field
// typed, the buttons pressed by their Alt keys, every error box read and answered; the
// list's items as the list view gives and paints them, toggled by Space and by a click.

#include "WindowRig.h"

#include "support/TempTree.h"

#include <stdexcept>

namespace plavun::test {
namespace {

// Each test gets a fresh fixture and so an empty tree. It puts files there, starts the commands
// with keys, then compares the list, the boxes and the files on disk.
class CommandsTest : public WindowTest {
protected:
    void TypeDirectory(const std::string& directory) {
        Form().RzButtonEdit1->SetFocus();
        // Selecting everything and deleting it makes the new text replace the old. The separate
        // Delete matters for an empty directory: typing nothing over a selection would leave the
        // old path standing. The messages go to GetFocus(), the window that really holds the focus
        // once the field is given it.
        SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
        Key(VK_DELETE);
        Type(win32ui::Wide(directory));
    }
    void Check(const std::string& directory, bool subdirectories = true) {
        TypeDirectory(directory);
        // Alt+P flips the subdirectories box, so it is pressed only when the state differs from
        // the wanted one. The other options stay as earlier key presses left them. Alt+S then
        // starts the check.
        if (Form().RzCheckBox1->Checked() != subdirectories) {
            AltKey(L'p');
        }
        AltKey(L's');
    }
    void Rename() { AltKey(L'r'); }
    // The marks come in item order, so index i here belongs to index i of ListTexts().
    std::vector<bool> Marks() {
        std::vector<bool> marks;
        for (std::size_t i = 0; i < Form().RzCheckList1->Items().Count(); ++i) {
            marks.push_back(Form().RzCheckList1->Items().Checked(i));
        }
        return marks;
    }
    TempTree tree_;
};

TEST_F(CommandsTest, CheckListsEveryNameWithDiacriticsInTheScannersOrder) {
    tree_.Dir("Účty");
    tree_.File("Účty/Január.ods");
    tree_.File("Účty/plain.txt");
    tree_.File("Žltý kôň.txt");
    tree_.File("ascii.txt");
    tree_.Dir("plain");
    tree_.File("plain/čaj.txt");
    Check(tree_.Root());
    // A directory's files come before its subdirectories, and each subdirectory is followed by its
    // contents. The folder plain is passed over but still searched, which finds čaj.txt.
    // Účty/plain.txt is listed although its own name is plain, while ascii.txt in the root is not:
    // the folder's diacritics count too.
    EXPECT_EQ(ListTexts(),
              (std::vector<std::string>{tree_.Path("Žltý kôň.txt"), tree_.Path("plain/čaj.txt"),
                                        tree_.Path("Účty"), tree_.Path("Účty/Január.ods"),
                                        tree_.Path("Účty/plain.txt")}));
    EXPECT_EQ(Marks(), std::vector<bool>(5, true));
}

TEST_F(CommandsTest, TheOptionsChooseWhatIsExamined) {
    tree_.Dir("Účty");
    tree_.File("Účty/Január.ods");
    tree_.File("Žltý kôň.txt");
    // Files only, this directory only.
    AltKey(L'a');
    // Účty is left out because directories are switched off, and Január.ods because it lies in a
    // subdirectory.
    Check(tree_.Root(), false);
    EXPECT_EQ(ListTexts(), std::vector<std::string>{tree_.Path("Žltý kôň.txt")});
    // Neither kind: the scan runs and the list ends empty.
    AltKey(L'b');
    // Directories are still off from the first half of the test, so with files off too nothing can
    // match, even with subdirectories searched again.
    Check(tree_.Root(), true);
    EXPECT_TRUE(ListTexts().empty());
}

TEST_F(CommandsTest, AMissingDirectoryIsToldAndTheListKeptButAllChecked) {
    tree_.File("čaj.txt");
    tree_.File("káva.txt");
    Check(tree_.Root());
    ASSERT_EQ(ListTexts().size(), 2u);
    // One mark is taken off so that the last check can tell "all checked again" from "left as it
    // was".
    Form().RzCheckList1->Items().SetChecked(1, false);
    // In place before the failing check, so that the box finds someone to answer it. It gathers
    // the boxes of the whole test, which is why the later counts run on.
    BoxAnswerer boxes;
    Check(tree_.Path("nie je tu"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const win32ui::BoxSeen& box = boxes.boxes[0];
    EXPECT_EQ(box.Title, "Error");
    EXPECT_EQ(WithoutDirectionMarks(box.Text), "Zadaný adresár neexistuje!");
    EXPECT_TRUE(box.StopIcon);
    EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    // In the middle of the screen.
    EXPECT_NEAR(box.Frame.Left + box.Frame.Width / 2, box.WorkArea.Left + box.WorkArea.Width / 2,
                1);
    // The tolerance of 1, here and for the width, covers the integer halving: a frame 301 wide
    // gives 150, not 150.5.
    EXPECT_NEAR(box.Frame.Top + box.Frame.Height / 2, box.WorkArea.Top + box.WorkArea.Height / 2,
                1);
    EXPECT_EQ(ListTexts().size(), 2u);
    EXPECT_EQ(Marks(), std::vector<bool>(2, true));
    // An empty field and a file are no directory either.
    Check("");
    Check(tree_.Path("čaj.txt"));
    // One box for the missing directory, one for the empty field and one for the file.
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST_F(CommandsTest, RenameRenamesTheCheckedAndReportsEachFailure) {
    tree_.File("čaj.txt", "tea");
    tree_.File("c.txt", "in the way");
    tree_.File("č.txt", "c with caron");
    tree_.File("káva.txt", "coffee");
    tree_.File("šálka.txt", "cup");
    Check(tree_.Root());
    // Five files but four items: c.txt has no diacritics. It is there to occupy the name that
    // č.txt would get.
    ASSERT_EQ(ListTexts().size(), 4u);
    // The user leaves one out.
    const std::vector<std::string> before = ListTexts();
    // The item is found by its text, so the test does not depend on the order in which the file
    // system returns the names.
    const auto cup =
        std::find(before.begin(), before.end(), tree_.Path("šálka.txt")) - before.begin();
    Form().RzCheckList1->Items().SetChecked(static_cast<std::size_t>(cup), false);
    BoxAnswerer boxes;
    Rename();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Title, "Error");
    EXPECT_EQ(WithoutDirectionMarks(boxes.boxes[0].Text),
              "Nemôžem premenovať súbor " + tree_.Path("č.txt") + "\rna " + tree_.Path("c.txt"));
    // The contents show which file ended up under which name. Had c.txt been overwritten by the
    // rename, it would read "c with caron".
    EXPECT_EQ(TempTree::Read(tree_.Path("caj.txt")), "tea");
    EXPECT_EQ(TempTree::Read(tree_.Path("kava.txt")), "coffee");
    EXPECT_EQ(TempTree::Read(tree_.Path("c.txt")), "in the way");
    EXPECT_EQ(TempTree::Read(tree_.Path("č.txt")), "c with caron");
    EXPECT_EQ(TempTree::Read(tree_.Path("šálka.txt")), "cup");
    // Renamed items show their new path, unchecked; the failed one is as it was.
    const std::vector<std::string> after = ListTexts();
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool renamed =
            after[i] == tree_.Path("caj.txt") || after[i] == tree_.Path("kava.txt");
        const bool failed = after[i] == tree_.Path("č.txt");
        // Checked must equal failed for each row: the renamed items lose their mark, šálka.txt had
        // lost it before, and č.txt keeps it. That is what limits the second press to one attempt
        // and one more box.
        EXPECT_EQ(Form().RzCheckList1->Items().Checked(i), failed) << after[i];
        EXPECT_TRUE(renamed || failed || after[i] == tree_.Path("šálka.txt")) << after[i];
    }
    // A second press tries only the failed one again.
    Rename();
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(CommandsTest, NamesShowInTheirDisplayFormPaintedLeftToRight) {
    tree_.File("\u05E9\u05DC\u05D5\u05DD \u010Daj.txt"); // Hebrew, then Slovak
    tree_.File("tab\u202Eexe.\u010D.txt");               // a right-to-left override
    Check(tree_.Root());
    const std::vector<std::string> texts = ListTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The override character is spelled out as visible text, so it can no longer turn round the
    // letters after it and disguise the file's ending.
    EXPECT_NE(std::find(texts.begin(), texts.end(), tree_.Path("tab‹U+202E›exe.č.txt")),
              texts.end());
    for (std::size_t row = 0; row < texts.size(); ++row) {
        std::vector<int> positions;
        const std::string painted = Form().RzCheckList1->PaintedText(row, &positions);
        // The whole text, or its two ends around "…" where the list is too narrow.
        if (painted != texts[row]) {
            const std::size_t dots = painted.find("…");
            ASSERT_NE(dots, std::string::npos) << painted;
            EXPECT_TRUE(texts[row].starts_with(painted.substr(0, dots))) << painted;
            // "…" takes three bytes in UTF-8, so the kept tail begins at dots + 3.
            EXPECT_TRUE(texts[row].ends_with(painted.substr(dots + 3))) << painted;
        }
        // Every character further right than the one stored before it: nothing reordered.
        ASSERT_FALSE(positions.empty());
        for (std::size_t i = 1; i < positions.size(); ++i) {
            EXPECT_GE(positions[i], positions[i - 1]) << painted << " at " << i;
        }
        // The loop lets equal positions pass, so a row of identical ones would get through it;
        // this check rules that out.
        EXPECT_GT(positions.back(), positions.front());
    }
}

TEST_F(CommandsTest, ALongNameIsShortenedInTheMiddleAndFits) {
    // 150 + 1 + 60 + 4 = 215 characters, within the 255 Windows allows for one name but too wide
    // for the list. The differing letters show which end a painted piece comes from.
    const std::string name = std::string(150, 'a') + "ž" + std::string(60, 'b') + ".txt";
    tree_.File(name);
    Check(tree_.Root());
    ASSERT_EQ(ListTexts().size(), 1u);
    const std::string painted = Form().RzCheckList1->PaintedText(0);
    EXPECT_NE(painted.find("…"), std::string::npos) << painted;
    const std::string full = tree_.Path(name);
    EXPECT_EQ(full.substr(0, 4), painted.substr(0, 4));
    EXPECT_TRUE(painted.ends_with("bb.txt")) << painted;
    // It fits the room the list gives the text.
    const HWND list = Window(Form().RzCheckList1);
    const HDC dc = GetDC(list);
    // A fresh device context has the system's default font. Without the list's own font the
    // measured width would not be that of the painted text.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const std::wstring wide = win32ui::Wide(painted);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    ReleaseDC(list, dc);
    RECT client{};
    GetClientRect(list, &client);
    const win32ui::Rect box = Form().RzCheckList1->CheckBoxRect(0);
    // The text may use what lies right of the check box. With a client width of 400 and a box at
    // 4, 16 wide, that would be 380 pixels.
    EXPECT_LE(size.cx, client.right - (box.Left + box.Width));
}

TEST_F(CommandsTest, SpaceAndAClickOnTheBoxToggleAnItem) {
    tree_.File("čaj.txt");
    tree_.File("káva.txt");
    Check(tree_.Root());
    TRzCheckList& list = *Form().RzCheckList1;
    list.SetFocus();
    // Space acts on the focused item, so row 0 is given the focus first.
    ListView_SetItemState(Window(&list), 0, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
    Key(VK_SPACE);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true}));
    Key(VK_SPACE);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));
    const win32ui::Rect box = list.CheckBoxRect(1);
    const LPARAM at = MAKELPARAM(box.Left + box.Width / 2, box.Top + box.Height / 2);
    // Press and release are both queued before Pump runs. A list view may wait inside its handling
    // of the press for the release, which a sent message would not yet have supplied.
    PostMessageW(Window(&list), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(Window(&list), WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    // The click also moved the focus, from row 0 set above to row 1.
    EXPECT_EQ(ListView_GetNextItem(Window(&list), -1, LVNI_FOCUSED), 1);
    // A click beside the box only selects.
    const LPARAM beside = MAKELPARAM(box.Left + box.Width + 40, box.Top + box.Height / 2);
    PostMessageW(Window(&list), WM_LBUTTONDOWN, MK_LBUTTON, beside);
    PostMessageW(Window(&list), WM_LBUTTONUP, 0, beside);
    Pump();
    // The same marks as after the click on the box: a second toggle would have turned row 1 back
    // on.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
}

TEST_F(CommandsTest, TheListHoldsAMillionItems) {
    plavun::checklist::CheckListData& items = Form().RzCheckList1->Items();
    // The additions and CheckAll all lie between BeginUpdate and EndUpdate; the window is asked
    // for its count after that.
    items.BeginUpdate();
    for (int i = 0; i < 1000000; ++i) {
        items.Add("C:\\Dáta\\súbor " + std::to_string(i) + ".txt");
    }
    items.CheckAll();
    items.EndUpdate();
    const HWND list = Window(Form().RzCheckList1);
    EXPECT_EQ(ListView_GetItemCount(list), 1000000);
    ListView_EnsureVisible(list, 999999, FALSE);
    UpdateWindow(list);
    // Row 999999 is the last, so a top row of 999980 or later means at most 20 rows in view, with
    // the list really scrolled to its end.
    EXPECT_GE(ListView_GetTopIndex(list), 999980);
    wchar_t text[256] = {};
    ListView_GetItemText(list, 999999, 0, text, 256);
    EXPECT_EQ(win32ui::Utf8(text), "C:\\Dáta\\súbor 999999.txt");
}

TEST_F(CommandsTest, AnExceptionInAHandlerGoesToTheDefaultBoxAndTheProgramGoesOn) {
    tree_.File("čaj.txt");
    // Takes the place of the form's own handler, so the scan throws at its first find, in the
    // middle of a command started by a key.
    Form().ZarnDirScanner1.OnFileFind = [](TZarnDirScanner*, const TFileDirInfo&) {
        throw std::runtime_error("Disk sa pokazil.");
    };
    BoxAnswerer boxes;
    Check(tree_.Root());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The title tells this box from those the commands show themselves, which are called "Error".
    EXPECT_EQ(boxes.boxes[0].Title, "Plavun");
    EXPECT_EQ(WithoutDirectionMarks(boxes.boxes[0].Text), "Disk sa pokazil.");
    EXPECT_TRUE(boxes.boxes[0].StopIcon);
    // The window still works.
    Form().ZarnDirScanner1.OnFileFind = [this](TZarnDirScanner* sender, const TFileDirInfo& info) {
        Form().ZarnDirScanner1FileFind(sender, info);
    };
    // The field still holds the directory, so pressing Alt+S is enough. The list must end with
    // exactly one item, with nothing left over from the broken run.
    AltKey(L's');
    EXPECT_EQ(ListTexts(), std::vector<std::string>{tree_.Path("čaj.txt")});
}

} // namespace
} // namespace plavun::test
