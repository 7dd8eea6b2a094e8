// Plavun's entry: the application object with its title and help file, and the main
// window, run until it closes. No command-line argument is read, by the program or by
// Qt: the application object hands Qt the program's name alone. Where no window can
// open, one line says so and points to plavun-cli.

#include "app/AppLook.h"
#include "app/Unit1.h"
#include "fs/StandardStreams.h"
#include "vcl/Application.h"
#include "vcl/Display.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    // Before anything is opened, so that no file takes the place of a closed standard
    // stream.
    plavun::fs::OpenStandardStreams();
    if (const std::string missing = plavun::vcl::NoDisplayMessage(); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    auto guard = std::make_unique<plavun::vcl::PlatformStartGuard>();
    plavun::vcl::Application Application(argc, argv);
    guard.reset();
    Application.SetTitle(QStringLiteral("Plavun"));
    Application.HelpFile = QStringLiteral("plavun.hlp");
    plavun::app::UseClassicLook(Application);
    QApplication::setWindowIcon(plavun::app::AppIcon());

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
