#pragma once
// The main window: the form with its controls, the directory scanner, the balloon hints
// and the folder-browse component, and the handlers of its buttons and of the scanner.

#include <QWidget>
#include <memory>

#include "Zarn_DirScanner/ZarnDirScanner.h"
#include "balloonhints/RzBalloonHints.h"
#include "lmd/LMDBrowseDlg.h"
#include "raize/RzControls.h"

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, created and laid out from the form description (Unit1.ui).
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

public slots:
    void RzButton1Click();           // Unit1Check.cpp
    void RzButton2Click();           // Unit1Check.cpp
    void RzButton3Click();           // closes the form, which ends the program
    void RzButtonEdit1ButtonClick(); // Unit1Folder.cpp

public:
    // The scanner's OnFileFind and OnDirFind (Unit1Check.cpp).
    void ZarnDirScanner1FileFind(TZarnDirScanner* Sender, const TFileDirInfo& Info);
    void ZarnDirScanner1DirFind(TZarnDirScanner* Sender, const TFileDirInfo& Info);

private:
    std::unique_ptr<Ui::TForm1> ui_;
};
