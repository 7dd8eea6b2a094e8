// The main window on Windows: the form built from its description, the settings of its
// non-visual components, the wiring of the handlers, and the quit button.

#include "app/Unit1Win.h"

#include "app/FormDescription.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using plavun::app::ControlDescription;
using plavun::app::ControlKind;
using plavun::win32ui::Control;

// Makes the controls whose parent is `parent` (named `parentName`, empty for the
// form), each before the ones it holds, in tab order: the order they are made in is the
// order Tab visits them.
void MakeControls(Control& parent, std::string_view parentName,
                  const plavun::app::FormDescription& form) {
    std::vector<const ControlDescription*> children;
    // Every call scans the whole table, so a row may stand before or after its parent's row.
    for (const ControlDescription& control : form.Controls) {
        if (control.Parent == parentName) {
            children.push_back(&control);
        }
    }
    // Tab order decides, not the place in the table; the stable sort keeps table order between
    // equal numbers.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto* a, const auto* b) { return a->TabOrder < b->TabOrder; });
    for (const ControlDescription* description : children) {
        const std::string name(description->Name);
        Control* made = nullptr;
        // Each case must set made, which is dereferenced right after the switch, so a new
        // ControlKind needs its own case here.
        switch (description->Kind) {
        case ControlKind::GroupBox:
            made = &parent.Add<TRzGroupBox>(name, description->Caption);
            break;
        case ControlKind::ButtonEdit:
            made = &parent.Add<TRzButtonEdit>(name);
            break;
        case ControlKind::CheckBox: {
            auto& box = parent.Add<TRzCheckBox>(name, description->Caption);
            box.SetChecked(description->Checked);
            made = &box;
            break;
        }
        case ControlKind::CheckList: {
            auto& list = parent.Add<TRzCheckList>(name);
            // The item height is a setting of the form record, not of the control's row.
            list.SetItemHeight(form.CheckListItemHeight);
            made = &list;
            break;
        }
        case ControlKind::Button:
            made = &parent.Add<TRzButton>(name, description->Caption);
            break;
        }
        made->SetDesignBounds(
            {description->Left, description->Top, description->Width, description->Height});
        made->SetHint(description->Hint);
        made->SetHelpContext(description->HelpContext);
        // Goes down a level before the next sibling is made: RzGroupBox1, then its four children,
        // then RzGroupBox2. The recursion ends at a control no row names as parent. Control names
        // must not be empty, because an empty one would select the form's own rows again without
        // end.
        MakeControls(*made, description->Name, form);
    }
}

// Searches depth first, starting with root itself, and returns the first control of that name, or
// null when there is none.
Control* Find(Control& root, std::string_view name) {
    if (root.Name() == name) {
        return &root;
    }
    for (const auto& child : root.Controls()) {
        if (Control* found = Find(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Points a form member at the control made under that name. Both a missing name and a control of
// another type give null from the cast, so either ends in the exception and no member is left null
// for the handlers to use.
template <typename T> void Bind(Control& form, std::string_view name, T*& member) {
    member = dynamic_cast<T*>(Find(form, name));
    if (member == nullptr) {
        throw std::logic_error("the form description has no " + std::string(name));
    }
}

} // namespace

// The order matters: the controls must exist before Bind can look them up, and the members must be
// bound before the click handlers are set through them.
TForm1::TForm1() : Form("Form1") {
    const plavun::app::FormDescription& form = plavun::app::Form1Description();
    SetCaption(form.Caption);
    SetPosition(form.Left, form.Top);
    SetClientSize(form.ClientWidth, form.ClientHeight);
    SetFont(form.FontName, form.FontPoints);
    MakeControls(*this, "", form);
    Bind(*this, "RzGroupBox1", RzGroupBox1);
    Bind(*this, "RzButtonEdit1", RzButtonEdit1);
    Bind(*this, "RzCheckBox1", RzCheckBox1);
    Bind(*this, "RzCheckBox2", RzCheckBox2);
    Bind(*this, "RzCheckBox3", RzCheckBox3);
    Bind(*this, "RzGroupBox2", RzGroupBox2);
    Bind(*this, "RzCheckList1", RzCheckList1);
    Bind(*this, "RzGroupBox3", RzGroupBox3);
    Bind(*this, "RzButton1", RzButton1);
    Bind(*this, "RzButton2", RzButton2);
    Bind(*this, "RzButton3", RzButton3);

    // The non-visual components.
    ZarnDirScanner1.Recursive = form.ScannerRecursive;
    RzBalloonHints1.HintPause = form.HintPause;
    RzBalloonHints1.HintShortPause = form.HintShortPause;
    RzBalloonHints1.HintHidePause = form.HintHidePause;
    RzBalloonHints1.CaptionWidth = form.HintCaptionWidth;
    RzBalloonHints1.Attach(*this);
    // The hints component is not one of the form's controls, so a change of DPI is passed on to it
    // by hand.
    OnDpiChanged = [this] { RzBalloonHints1.DpiChanged(); };
    LMDBrowseDlg1.CaptionTitle = form.BrowseCaptionTitle;
    LMDBrowseDlg1.Caption = form.BrowseCaption;
    // My Computer is the only start folder the component knows.
    if (form.BrowseStartFolder != "bfoMyComputer") {
        // Any other value stops the window from being built, rather than being quietly replaced by
        // My Computer.
        throw std::logic_error("the folder browser starts at My Computer only");
    }
    LMDBrowseDlg1.StartFolder = bfoMyComputer;
    LMDBrowseDlg1.Options = LMDBrowseOptions(form.BrowseOptions);

    // The handlers.
    RzButton1->OnClick = [this] { RzButton1Click(); };
    RzButton2->OnClick = [this] { RzButton2Click(); };
    RzButton3->OnClick = [this] { RzButton3Click(); };
    RzButtonEdit1->OnAltBtnClick = [this] { RzButtonEdit1ButtonClick(); };
    // Files and directories keep separate handlers because each consults its own check box:
    // RzCheckBox2 for files, RzCheckBox3 for directories.
    ZarnDirScanner1.OnFileFind = [this](TZarnDirScanner* Sender, const TFileDirInfo& Info) {
        ZarnDirScanner1FileFind(Sender, Info);
    };
    ZarnDirScanner1.OnDirFind = [this](TZarnDirScanner* Sender, const TFileDirInfo& Info) {
        ZarnDirScanner1DirFind(Sender, Info);
    };
}

// Members are destroyed only after this body has run, and the Form base after them. Leaving the
// handle to the base would let window messages reach handlers whose scanner, hints and browse
// dialog are already gone.
TForm1::~TForm1() {
    // The windows go while the handlers they may still call are all there.
    DestroyHandle();
}

void TForm1::RzButton3Click() {
    Close();
}
