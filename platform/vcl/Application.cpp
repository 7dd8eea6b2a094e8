// Stand-in for the VCL application object, over QApplication.

#include "vcl/Application.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <string>

#include "winhelp/HelpEngine.h"

namespace plavun::vcl {

namespace {

// The command line Qt gets: the program's name alone. Qt holds on to it for as long as
// the application object lives, and there is one application object at a time.
struct QtCommandLine {
    std::string name;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};
QtCommandLine qtCommandLine;

int& ProgramNameOnly(int argc, char** argv) {
    qtCommandLine.name = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "plavun";
    qtCommandLine.argc = 1;
    qtCommandLine.argv[0] = qtCommandLine.name.data();
    qtCommandLine.argv[1] = nullptr;
    return qtCommandLine.argc;
}

} // namespace

Application::Application(int argc, char** argv)
    : QApplication(ProgramNameOnly(argc, argv), qtCommandLine.argv) {
    // At exit the help engine is told to close its window.
    connect(this, &QCoreApplication::aboutToQuit, this,
            [] { winhelp::HelpEngine::Current().Quit(); });
}

Application::~Application() {
    winhelp::HelpEngine::Current().Quit();
}

void Application::SetTitle(const QString& title) {
    Title = title;
    // The application name, not a display name of its own: Qt would append that to every
    // window's caption.
    setApplicationName(title);
}

void Application::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, Title, message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool Application::ShowHelpFor(const QWidget* widget) const {
    for (; widget != nullptr; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (const int context = HelpContextOf(widget); context != 0) {
            winhelp::HelpEngine::Current().ShowContext(HelpFile, context);
            return true;
        }
    }
    return false;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier &&
                ShowHelpFor(static_cast<QWidget*>(receiver))) {
                return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("An unknown exception occurred."));
    }
    return false;
}

int HelpContextOf(const QWidget* widget) {
    return widget != nullptr ? widget->property("HelpContext").toInt() : 0;
}

} // namespace plavun::vcl
