// The main window's folder selection on Windows: the directory field's folder button
// and F2.

#include "app/Unit1Win.h"

#include "fs/FileSystem.h"

// The folder browser opens at the directory the field names, or else at the folder
// chosen the time before; OK puts the chosen folder into the field, Cancel (or OK on My
// Computer, which has no path) leaves the field as it was.
void TForm1::RzButtonEdit1ButtonClick() {
    const std::string text = RzButtonEdit1->HostText();
    if (plavun::fs::DirectoryExists(text)) {
        LMDBrowseDlg1.SelectedFolder = text;
    }
    if (LMDBrowseDlg1.Execute(this)) {
        RzButtonEdit1->SetHostText(LMDBrowseDlg1.SelectedFolder);
    }
}
