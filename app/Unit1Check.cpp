// The main window's check and rename commands and the scanner's find handlers.

#include "Unit1.h"

void TForm1::RzButton1Click() {}

void TForm1::RzButton2Click() {}

void TForm1::ZarnDirScanner1FileFind(TZarnDirScanner* /*Sender*/, const TFileDirInfo& /*Info*/) {}

void TForm1::ZarnDirScanner1DirFind(TZarnDirScanner* /*Sender*/, const TFileDirInfo& /*Info*/) {}
