#pragma once
// The application object on Windows, as the VCL has it: COM for the user-interface thread
// as a single-threaded apartment from start to exit, the common controls, the title and
// the help file, the message loop with its keyboard handling (F1 asks for the focused
// control's help context, Tab and the Alt keys work as in a dialog box), and the default
// exception box for an exception that escapes a handler.

#include <functional>
#include <string>
#include <vector>

namespace plavun::win32ui {

class Control;
class Form;
struct Message;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or nullptr before it is made and after it is gone.
    static Application* Instance();

    std::string Title;    // the default exception box's title
    std::string HelpFile; // bare name, found by the help engine
    void SetTitle(std::string_view title) { Title = title; }

    // Runs the message loop until `mainForm` is destroyed; the exit code.
    int Run(Form& mainForm);
    // Handles every message waiting, then returns; false when it met the message that
    // tells the loop to quit.
    bool ProcessMessages();
    // Whether the loop has been told to quit (the main form is gone).
    bool Terminated() const { return terminated_; }

    // The default exception box: titled Title, with the error icon and the message; the
    // program goes on.
    void ShowException(std::string_view message);
    // Shows the exception being handled (inside a catch block) in the default box.
    void HandleException();

    // Shows the help context of `control` or of its nearest parent that has one; false when
    // none has.
    bool ShowHelpFor(const Control* control) const;

    // Each message the loop takes, before it is handled (the hints watch keys and the
    // wheel this way). The window is the message's HWND.
    using MessageWatcher = std::function<void(const Message& message, void* window)>;
    int AddMessageWatcher(MessageWatcher watcher);
    void RemoveMessageWatcher(int id);

private:
    // True when the message was taken (F1, a dialog key).
    bool PreTranslate(void* msg);

    bool terminated_ = false;
    bool comInitialised_ = false;
    int nextWatcher_ = 1;
    std::vector<std::pair<int, MessageWatcher>> watchers_;
};

} // namespace plavun::win32ui
