#pragma once
// The Windows shell's folder browser (SHBrowseForFolderW with its browse callback),
// rooted at My Computer ("Tento počítač", CSIDL_DRIVES): the title, the prompt above the
// folder tree, the status line with the selection's path shortened to 40 characters, OK
// enabled for every selection, the folder given preselected, and its place over the
// window that owns it.
//
// For tests, a watcher sees the browser as it opens and at each change of selection,
// and may select another folder, press OK or Cancel.

#include "win32ui/Control.h"

#include <functional>
#include <string>

namespace plavun::win32ui {

struct BrowseOptions {
    std::string Title;
    std::string Prompt;          // CR LF starts a new line
    bool StatusText = false;     // the browser has a status line
    bool ShowPath = false;       // the status line shows the selection's path, shortened
    bool EnableOk = false;       // OK is enabled for every selection
    bool FileSystemOnly = false; // OK only for items with a path
    std::string InitialFolder;   // selected when the browser opens; empty: none
};

enum class BrowseOutcome {
    Cancelled,
    NoPath, // OK on an item without a file-system path (My Computer)
    Folder, // OK on a folder; the result's Folder holds its path
};

struct BrowseResult {
    BrowseOutcome Outcome = BrowseOutcome::Cancelled;
    std::string Folder; // C:\ for a drive, any other folder without a trailing '\'
};

// Shows the browser modally over the form of `owner` and waits for it.
BrowseResult BrowseForFolder(const Control* owner, const BrowseOptions& options);

// Where the browser opens: centred over the owner's window; where that would run past the
// right (bottom) edge of the screen, its right (bottom) edge is aligned with the owner's
// instead; a negative coordinate becomes 0. Sizes and places in screen pixels.
struct Point {
    int X = 0;
    int Y = 0;
    bool operator==(const Point&) const = default;
};
Point PlaceBrowser(int width, int height, const Rect& owner, const Rect& screen);

// The browser as a test sees it.
struct BrowserSeen {
    std::string Title;
    std::string Prompt;
    std::string Status;   // the status line
    std::string Selected; // the selection's path; empty when it has none
    bool OkEnabled = false;
    Rect Frame; // the browser's window on the screen
};
enum class BrowserEvent { Opened, SelectionChanged };
struct BrowserStep {
    enum Kind { Wait, Select, Ok, Cancel } Do = Wait;
    std::string Folder; // for Select
};
using BrowserWatcher = std::function<BrowserStep(BrowserEvent event, const BrowserSeen& seen)>;
// Set for every browser shown from now on; an empty watcher stops watching.
void SetBrowserWatcher(BrowserWatcher watcher);

} // namespace plavun::win32ui
