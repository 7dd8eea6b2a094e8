#pragma once
// Stand-in for the Windows help engine (WinHelp): shows a topic by its context number
// from a help file, and closes at exit. A WinHelp file cannot be shown here, so the
// engine reads the help book in HTML with the same base name (plavun.hlp ->
// plavun.html), found next to the executable or in the installed data folder, whose
// topics are anchored by context number, and shows the topic in a window of its own.

#include <QString>

namespace plavun::winhelp {

class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    // Shows the topic; a missing help file gets the engine's own box saying so.
    virtual void ShowContext(const QString& helpFile, int context) = 0;
    // Closes the help window, if one is open.
    virtual void Quit() = 0;

    // The engine the application uses; tests may put a recording one in place.
    static HelpEngine& Current();
    static void SetCurrent(HelpEngine* engine); // nullptr restores the real one
};

} // namespace plavun::winhelp
