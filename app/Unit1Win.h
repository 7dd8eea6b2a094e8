#pragma once
// The main window on Windows: the form with its controls on the system's own services,
// the directory scanner, the balloon hints and the folder-browse component, and the
// handlers of its buttons and of the scanner. Built from the form description
// (FormDescription.h), as the Linux window is from Unit1.ui.

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "win32ui/Form.h"
#include "win32ui/LMDBrowseDlg.h"
#include "win32ui/RzBalloonHints.h"
#include "win32ui/RzControls.h"

class TForm1 : public plavun::win32ui::Form {
public:
    TForm1();
    ~TForm1() override;

    // The controls, made and laid out from the form description; the form owns them.
    TRzGroupBox* RzGroupBox1 = nullptr;
    TRzButtonEdit* RzButtonEdit1 = nullptr;
    TRzCheckBox* RzCheckBox1 = nullptr;
    TRzCheckBox* RzCheckBox2 = nullptr;
    TRzCheckBox* RzCheckBox3 = nullptr;
    TRzGroupBox* RzGroupBox2 = nullptr;
    TRzCheckList* RzCheckList1 = nullptr;
    TRzGroupBox* RzGroupBox3 = nullptr;
    TRzButton* RzButton1 = nullptr;
    TRzButton* RzButton2 = nullptr;
    TRzButton* RzButton3 = nullptr;

    // The non-visual components; their settings come from the form description too.
    TZarnDirScanner ZarnDirScanner1;
    TRzBalloonHints RzBalloonHints1;
    TLMDBrowseDlg LMDBrowseDlg1;

    void RzButton1Click();           // Unit1CheckWin.cpp
    void RzButton2Click();           // Unit1CheckWin.cpp
    void RzButton3Click();           // closes the form, which ends the program
    void RzButtonEdit1ButtonClick(); // Unit1FolderWin.cpp

    // The scanner's OnFileFind and OnDirFind (Unit1CheckWin.cpp).
    void ZarnDirScanner1FileFind(TZarnDirScanner* Sender, const TFileDirInfo& Info);
    void ZarnDirScanner1DirFind(TZarnDirScanner* Sender, const TFileDirInfo& Info);
};
