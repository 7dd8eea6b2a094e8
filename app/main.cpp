// Plavun's entry: the application object with its title and help file, and the main
// window, run until it closes. No command-line argument is read; argc and argv only
// go to Qt.

#include "AppLook.h"
#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    TApplication Application(argc, argv);
    Application.SetTitle(QStringLiteral("Plavun"));
    Application.HelpFile = QStringLiteral("plavun.hlp");
    plavun::UseClassicLook(Application);
    QApplication::setWindowIcon(plavun::AppIcon());

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
