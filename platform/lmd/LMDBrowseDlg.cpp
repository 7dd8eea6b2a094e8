// Stand-in for LMD-Tools' TLMDBrowseDlg.

#include "LMDBrowseDlg.h"

TLMDBrowseDlg::TLMDBrowseDlg(QObject* parent) : QObject(parent) {}

bool TLMDBrowseDlg::Execute(QWidget* owner) {
    (void)owner;
    return false;
}
