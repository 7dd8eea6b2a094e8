#pragma once
// The busy cursor over the program's windows for as long as a command runs (the VCL's
// Screen.Cursor = crHourGlass), put aside while a box waits for the user.

namespace plavun::win32ui {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // While one of these lives, the ordinary cursor is back.
    class Aside {
    public:
        Aside();
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;
    };

    // Whether the busy cursor is showing.
    static bool Showing();
};

} // namespace plavun::win32ui
