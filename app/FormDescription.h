#pragma once
// The form description of TForm1, written once for both windows: every control with its
// kind, parent, place and size (pixels at 96 DPI), caption, hint, help context, tab order
// and starting state, the form's own settings and those of its non-visual components.
// The Win32 window is built from it; the Qt window is built from Unit1.ui and a test holds
// the two to each other. Texts are UTF-8; the lines of a hint or prompt are separated by
// CR LF; an ampersand in a caption marks the control's access key.

#include <span>
#include <string_view>

namespace plavun::app {

enum class ControlKind { GroupBox, ButtonEdit, CheckBox, CheckList, Button };

struct ControlDescription {
    std::string_view Name;
    ControlKind Kind;
    std::string_view Parent; // the form when empty
    int Left, Top, Width, Height;
    std::string_view Caption;
    std::string_view Hint;
    int HelpContext; // 0: none of its own (F1 asks the parents)
    int TabOrder;    // among the controls of the same parent
    bool Checked;    // check boxes only
};

struct FormDescription {
    std::string_view Name;
    std::string_view Caption;
    int Left, Top;
    int ClientWidth, ClientHeight;
    std::string_view FontName;
    int FontPoints;
    std::span<const ControlDescription> Controls;

    // The non-visual components' settings.
    bool ScannerRecursive;               // ZarnDirScanner1.Recursive
    int HintPause;                       // RzBalloonHints1.HintPause, ms
    int HintShortPause;                  // ms, moving on from a control whose hint shows
    int HintHidePause;                   // ms a hint stays
    int HintCaptionWidth;                // RzBalloonHints1.CaptionWidth, pixels
    int CheckListItemHeight;             // RzCheckList1.ItemHeight, pixels
    int AltButtonSize;                   // RzButtonEdit1's folder button, pixels square
    std::string_view BrowseCaptionTitle; // LMDBrowseDlg1.CaptionTitle
    std::string_view BrowseCaption;      // LMDBrowseDlg1.Caption
    std::string_view BrowseStartFolder;  // LMDBrowseDlg1.StartFolder
    std::string_view BrowseOptions;      // LMDBrowseDlg1.Options, '|' between names

    // The application object's settings.
    std::string_view ApplicationTitle;
    std::string_view HelpFile;
};

const FormDescription& Form1Description();

} // namespace plavun::app
