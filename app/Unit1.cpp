// The main window: the form built from its description (Unit1.ui), the settings of its
// non-visual components, the wiring of the handlers, and the quit button.

#include "app/Unit1.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVariant>

#include "app/AppLook.h"
#include "ui_Unit1.h"
#include "vcl/Placement.h"

namespace {

// The folder-browse options, spelled as in the form description ("doShowPath|...").
unsigned BrowseOptions(const QString& names) {
    struct Named {
        const char* name;
        TLMDBrowseOption option;
    };
    static constexpr Named kOptions[] = {{"doStatusText", doStatusText},
                                         {"doShowPath", doShowPath},
                                         {"doEnableOK", doEnableOK},
                                         {"doReturnFileSysDirs", doReturnFileSysDirs}};
    unsigned options = 0;
    for (const QString& name : names.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        for (const Named& known : kOptions) {
            if (name.trimmed() == QLatin1String(known.name)) {
                options |= known.option;
            }
        }
    }
    return options;
}

// The form's texts separate their lines with CR LF; the form compiler keeps only the LF.
QString WithCrLf(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) {
            out += QLatin1Char('\r');
        }
        out += text[i];
    }
    return out;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), RzBalloonHints1(this), LMDBrowseDlg1(this),
      ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    RzGroupBox1 = ui_->RzGroupBox1;
    RzButtonEdit1 = ui_->RzButtonEdit1;
    RzCheckBox1 = ui_->RzCheckBox1;
    RzCheckBox2 = ui_->RzCheckBox2;
    RzCheckBox3 = ui_->RzCheckBox3;
    RzGroupBox2 = ui_->RzGroupBox2;
    RzCheckList1 = ui_->RzCheckList1;
    RzGroupBox3 = ui_->RzGroupBox3;
    RzButton1 = ui_->RzButton1;
    RzButton2 = ui_->RzButton2;
    RzButton3 = ui_->RzButton3;
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control->toolTip().contains(QLatin1Char('\n'))) {
            control->setToolTip(WithCrLf(control->toolTip()));
        }
    }

    // The window: placed where the description says, or as near to it as keeps the
    // whole window, frame and all, on the screen it starts on (a small screen or a large
    // scale factor leaves too little room there); the button-face colour behind the
    // controls, the program's icon.
    const QPoint position = property("FormPosition").toPoint();
    move(position);
    new plavun::vcl::FramePlacement(this, [this, position](QSize frame) {
        const QScreen* start = QGuiApplication::screenAt(position);
        if (start == nullptr) {
            start = screen();
        }
        return plavun::vcl::Fitted(position, frame, start->availableGeometry());
    });
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setWindowIcon(plavun::app::AppIcon());

    // The non-visual components take their settings from the description as well, as
    // properties of the form named "<component>.<setting>".
    ZarnDirScanner1.Recursive = property("ZarnDirScanner1.Recursive").toBool();
    RzBalloonHints1.HintPause = property("RzBalloonHints1.HintPause").toInt();
    RzBalloonHints1.CaptionWidth = property("RzBalloonHints1.CaptionWidth").toInt();
    LMDBrowseDlg1.CaptionTitle = property("LMDBrowseDlg1.CaptionTitle").toString();
    LMDBrowseDlg1.Caption = WithCrLf(property("LMDBrowseDlg1.Caption").toString());
    // My Computer is the only start folder the component knows.
    Q_ASSERT(property("LMDBrowseDlg1.StartFolder").toString() == QLatin1String("bfoMyComputer"));
    LMDBrowseDlg1.StartFolder = bfoMyComputer;
    LMDBrowseDlg1.Options = BrowseOptions(property("LMDBrowseDlg1.Options").toString());

    // The handlers.
    connect(RzButton1, &QPushButton::clicked, this, &TForm1::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TForm1::RzButton2Click);
    connect(RzButton3, &QPushButton::clicked, this, &TForm1::RzButton3Click);
    connect(RzButtonEdit1, &TRzButtonEdit::AltBtnClick, this, &TForm1::RzButtonEdit1ButtonClick);
    ZarnDirScanner1.OnFileFind = [this](TZarnDirScanner* Sender, const TFileDirInfo& Info) {
        ZarnDirScanner1FileFind(Sender, Info);
    };
    ZarnDirScanner1.OnDirFind = [this](TZarnDirScanner* Sender, const TFileDirInfo& Info) {
        ZarnDirScanner1DirFind(Sender, Info);
    };
}

TForm1::~TForm1() = default;

void TForm1::RzButton3Click() {
    close();
}
