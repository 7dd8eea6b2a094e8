#pragma once
// The system's message box (MessageBoxW) as the program shows it: the error box (titled
// "Error", the stop icon, one OK button that Enter and Esc press, centred on the screen)
// and the boxes of the application object and the help engine. A carriage return starts
// a new line; a line with a letter of a right-to-left script is painted left to right
// (inside a LEFT-TO-RIGHT OVERRIDE), so that such a name does not reorder the text around it.
//
// For tests, a watcher sees every box once it is on the screen and may close it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win32ui/Control.h"

namespace plavun::win32ui {

enum class BoxIcon { Stop, Warning };

// Shows a modal box owned by the form of `owner` (or by none) and waits for it.
void ShowMessageBox(std::string_view text, std::string_view title, BoxIcon icon,
                    const Control* owner);

// The error box.
void ShowErrorBox(std::string_view text, const Control* owner);

// A box on the screen as a test reads it.
struct BoxSeen {
    std::string Title;
    std::string Text; // as the box holds it
    bool StopIcon = false;
    std::vector<std::string> Buttons;
    Rect Frame;    // the box's window on the screen
    Rect WorkArea; // of the monitor it is on
    void* Window = nullptr;
};
// Returns true to close the box with its OK button.
using BoxWatcher = std::function<bool(const BoxSeen& box)>;
// Set for every box the program shows from now on; an empty watcher stops watching.
void SetBoxWatcher(BoxWatcher watcher);

} // namespace plavun::win32ui
