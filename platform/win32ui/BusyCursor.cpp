// The busy cursor while a command runs.

#include "win32ui/BusyCursor.h"

#include "win32ui/Win32Ui.h"

namespace plavun::win32ui {

namespace {
// Counts rather than flags, because these objects nest: with busy at 2 and aside at 1 the arrow
// shows, and the wait cursor returns once aside is 0.
int busy = 0;
int aside = 0;

void ShowNow() {
    SetCursor(LoadCursorW(nullptr, BusyCursor::Showing() ? IDC_WAIT : IDC_ARROW));
}
} // namespace

BusyCursor::BusyCursor() {
    ++busy;
    ShowNow();
}

BusyCursor::~BusyCursor() {
    --busy;
    ShowNow();
}

BusyCursor::Aside::Aside() {
    ++aside;
    // With no command running, the cursor is left as it is.
    if (busy > 0) {
        ShowNow();
    }
}

BusyCursor::Aside::~Aside() {
    --aside;
    if (busy > 0) {
        ShowNow();
    }
}

bool BusyCursor::Showing() {
    return busy > 0 && aside == 0;
}

} // namespace plavun::win32ui
