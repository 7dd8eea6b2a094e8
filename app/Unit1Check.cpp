// The check and rename commands as the form runs them: thin handlers over the
// commands, with the error box as their error sink and the busy cursor while they run.

#include "app/Unit1.h"

#include "commands/Commands.h"
#include "vcl/ErrorBox.h"

#include <QApplication>
#include <QCursor>

namespace {

// The busy cursor for as long as a command runs, put aside while an error box waits
// for the user.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The error box as the commands' error sink.
plavun::commands::ErrorSink ErrorBoxSink(QWidget* owner) {
    return [owner](const std::string& message) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        plavun::vcl::ShowErrorBox(QString::fromUtf8(message.data(), qsizetype(message.size())),
                                  owner);
        QApplication::restoreOverrideCursor();
    };
}

} // namespace

void TForm1::RzButton1Click() {
    const BusyCursor busy;
    plavun::commands::RunCheck(RzButtonEdit1->HostText(), RzCheckBox1->isChecked(), ZarnDirScanner1,
                               RzCheckList1->Items(), ErrorBoxSink(this));
}

void TForm1::ZarnDirScanner1FileFind(TZarnDirScanner* Sender, const TFileDirInfo& Info) {
    plavun::commands::ListIfDiacritics(RzCheckList1->Items(), RzCheckBox2->isChecked(), Info,
                                       Sender);
}

void TForm1::ZarnDirScanner1DirFind(TZarnDirScanner* Sender, const TFileDirInfo& Info) {
    plavun::commands::ListIfDiacritics(RzCheckList1->Items(), RzCheckBox3->isChecked(), Info,
                                       Sender);
}

void TForm1::RzButton2Click() {
    const BusyCursor busy;
    plavun::commands::RunRename(RzCheckList1->Items(), ZarnDirScanner1.Directory,
                                ErrorBoxSink(this));
}
