#pragma once
// The help engine on Windows. WinHelp, which the help file was written for, is not part
// of Windows since Windows 10; the engine shows the help file's HTML book instead (the
// same book as on Linux: plavun.hlp -> plavun.html, found next to the program), whose
// topics are anchored by context number, in a help window of the program's own: a
// read-only rich-text view with headings, lists and links between topics; Esc closes it.

#include <memory>
#include <string>
#include <vector>

namespace plavun::win32ui {

class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    // Shows the topic; a missing book gets a box saying so.
    virtual void ShowContext(const std::string& helpFile, int context) = 0;
    // Closes the help window, if one is open.
    virtual void Quit() = 0;

    // The engine the application uses; tests may put a recording one in place.
    static HelpEngine& Current();
    static void SetCurrent(HelpEngine* engine); // nullptr restores the real one
};

// The folders a bare help file name is looked for in: the program's own.
std::vector<std::string> HelpSearchDirs();
// The full path of the help file's book, or empty when there is none.
std::string FindHelpBook(const std::string& helpFile, const std::vector<std::string>& dirs);

class BookHelpEngine final : public HelpEngine {
public:
    explicit BookHelpEngine(std::vector<std::string> searchDirs = HelpSearchDirs());
    ~BookHelpEngine() override;

    void ShowContext(const std::string& helpFile, int context) override;
    void Quit() override;

    // The help window (an HWND) while it is open, else nullptr; its title and the lines
    // of the book it shows, top to bottom.
    void* Window() const;
    std::string Title() const;
    std::vector<std::string> VisibleLines() const;

private:
    class HelpWindow;
    std::vector<std::string> searchDirs_;
    std::unique_ptr<HelpWindow> window_;
};

} // namespace plavun::win32ui
