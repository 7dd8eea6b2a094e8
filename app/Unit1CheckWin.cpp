// The check and rename commands as the form runs them on Windows: thin handlers over the
// commands, with the error box as their error sink and the busy cursor while they run.

#include "app/Unit1Win.h"

#include "commands/Commands.h"
#include "win32ui/BusyCursor.h"
#include "win32ui/MessageBox.h"

namespace {

// The error box as the commands' error sink.
plavun::commands::ErrorSink ErrorBoxSink(const TForm1& owner) {
    return [&owner](const std::string& message) { plavun::win32ui::ShowErrorBox(message, &owner); };
}

} // namespace

void TForm1::RzButton1Click() {
    const plavun::win32ui::BusyCursor busy;
    plavun::commands::RunCheck(RzButtonEdit1->HostText(), RzCheckBox1->Checked(), ZarnDirScanner1,
                               RzCheckList1->Items(), ErrorBoxSink(*this));
}

void TForm1::ZarnDirScanner1FileFind(TZarnDirScanner* Sender, const TFileDirInfo& Info) {
    plavun::commands::ListIfDiacritics(RzCheckList1->Items(), RzCheckBox2->Checked(), Info, Sender);
}

void TForm1::ZarnDirScanner1DirFind(TZarnDirScanner* Sender, const TFileDirInfo& Info) {
    plavun::commands::ListIfDiacritics(RzCheckList1->Items(), RzCheckBox3->Checked(), Info, Sender);
}

void TForm1::RzButton2Click() {
    const plavun::win32ui::BusyCursor busy;
    plavun::commands::RunRename(RzCheckList1->Items(), ZarnDirScanner1.Directory,
                                ErrorBoxSink(*this));
}
