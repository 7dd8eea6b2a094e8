// The main window's folder selection: the directory field's folder button and F2.

#include "Unit1.h"

void TForm1::RzButtonEdit1ButtonClick() {}
