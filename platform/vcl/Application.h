#pragma once
// Stand-in for the VCL application object: the title, the help file, F1 context help
// and the default exception box, over QApplication.

#include <QApplication>
#include <QString>

namespace plavun::vcl {

// The program reads no command line, and Qt does not either: of argc and argv only the
// program's name (argv[0]) reaches QApplication, so that none of Qt's own options
// (-qwindowtitle, -reverse, -style, -stylesheet, -platform, -display, -geometry...)
// changes the program. The platform plugin and its settings still come from the
// environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY...).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int argc, char** argv);
    ~Application() override;

    QString Title;    // shown by the task bar and the task switcher
    QString HelpFile; // bare name, found by the help engine

    // Sets Title and makes it the name the desktop shows for the program (the task
    // bar, the task switcher, through the window class), leaving every window's caption
    // as it is.
    void SetTitle(const QString& title);

    // The default exception box: titled Title, the error icon, the message; the program
    // goes on.
    void ShowException(const QString& message);

    // Delivers every event; F1 asks for context help, and an exception escaping a
    // handler goes to ShowException.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Shows the help topic of `widget` or the nearest parent with a help context;
    // false when none of them has one.
    bool ShowHelpFor(const QWidget* widget) const;
};

// The help context of a control, kept as the dynamic property "HelpContext"; 0 when
// none. F1 looks from the focused control up through its parents for the first one.
int HelpContextOf(const QWidget* widget);

} // namespace plavun::vcl
