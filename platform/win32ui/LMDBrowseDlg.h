#pragma once
// LMD-Tools' TLMDBrowseDlg on Windows, the folder-browse component: keeps the selected
// folder and shows the shell's folder browser with its settings.

#include <string>
#include <string_view>

namespace plavun::win32ui {
class Control;
}

enum TLMDBrowseStartFolder { bfoMyComputer };
enum TLMDBrowseOption : unsigned {
    doStatusText = 1u << 0,
    doShowPath = 1u << 1,
    doEnableOK = 1u << 2,
    doReturnFileSysDirs = 1u << 3,
};

// The options named in a form description, "doStatusText|doShowPath|...".
unsigned LMDBrowseOptions(std::string_view names);

class TLMDBrowseDlg {
public:
    std::string SelectedFolder; // UTF-8; empty selects nothing
    std::string CaptionTitle;   // the browser window's title
    std::string Caption;        // the prompt above the tree (CR LF between lines)
    TLMDBrowseStartFolder StartFolder = bfoMyComputer;
    unsigned Options = doStatusText | doShowPath | doEnableOK;

    // Shows the browser modally over the form of `owner`, rooted at My Computer, with
    // SelectedFolder (if not empty) selected. True on OK on a folder: SelectedFolder then
    // holds its path (C:\ for a drive, any other folder without a trailing '\'). False on
    // Cancel, and on OK on an item without a file-system path (My Computer itself):
    // SelectedFolder is then left as it was.
    bool Execute(const plavun::win32ui::Control* owner);
};
