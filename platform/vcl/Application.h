#pragma once
// Stand-in for the VCL application object: the title, the help file, F1 context help
// and the default exception box, over QApplication.

#include <QApplication>
#include <QString>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    QString Title;    // shown by the task bar and the task switcher
    QString HelpFile; // bare name, found by the help engine

    // The default exception box: titled Title, the error icon, the message; the program
    // goes on.
    void ShowException(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The help context of a control, kept as the dynamic property "HelpContext"; 0 when
// none. F1 looks from the focused control up through its parents for the first one.
int HelpContextOf(const QWidget* widget);
