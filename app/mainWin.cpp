// Plavun.exe's entry: the application object with its title and help file, and the main
// window, run until it closes. No command-line argument is read.

#include "app/FormDescription.h"
#include "app/Unit1Win.h"
#include "win32ui/Application.h"

int main() {
    plavun::win32ui::Application Application;
    const plavun::app::FormDescription& description = plavun::app::Form1Description();
    Application.SetTitle(description.ApplicationTitle);
    Application.HelpFile = description.HelpFile;

    TForm1 Form1;
    Form1.Show();
    return Application.Run(Form1);
}
