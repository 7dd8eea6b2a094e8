// Every window of the program on its screen, with its buttons within reach: the main
// window, the folder browser opened from it and the help window. Run on a small screen
// and at scale factor 2 on a 1280x800 screen, which leaves 640x400 (see CMakeLists.txt).
#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/AppLook.h"
#include "app/Unit1.h"
#include "shell/FolderBrowser.h"
#include "support/BrowserDriver.h"
#include "vcl/Application.h"
#include "winhelp/TextHelpEngine.h"

namespace {

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The control on the screen, whole.
QRect OnScreen(const QWidget* control) {
    // Global coordinates, the same system as the screen's rectangle. The size is the control's
    // full size, even where a parent cuts it off, so a clipped button is still measured whole.
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void browserFitsWithItsButtons() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->availableGeometry();
        // Filled in while the dialog is open and compared after it has closed, so that a failing
        // check cannot leave it waiting.
        QRect frame;
        QRect ok;
        QRect cancel;
        bool okVisible = false;
        // The first function examines the open dialog, the second opens it from the main form as
        // its owner.
        plavun::test::DriveBrowser(
            [&](plavun::shell::FolderBrowserDialog* dialog) {
                // A failure here leaves only the lambda, not the test. okVisible then stays false,
                // and the check after the call catches it.
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                frame = dialog->frameGeometry();
                ok = OnScreen(dialog->OkButton());
                cancel = OnScreen(dialog->CancelButton());
                okVisible = dialog->OkButton()->isVisible() && dialog->CancelButton()->isVisible();
            },
            [&] { return form.LMDBrowseDlg1.Execute(&form); });
        qInfo("screen %s at scale %g: browser %s, OK %s, Zrušiť %s", qPrintable(Describe(screen)),
              form.devicePixelRatioF(), qPrintable(Describe(frame)), qPrintable(Describe(ok)),
              qPrintable(Describe(cancel)));
        // Comes first because the rectangles mean something only if the dialog was measured.
        QVERIFY(okVisible);
        QVERIFY2(screen.contains(frame), qPrintable(Describe(frame)));
        // A button at y 380 and 25 high ends at row 404; on a screen of 640x400, whose last row is
        // 399, that fails although part of it can be seen.
        QVERIFY2(screen.contains(ok) && screen.contains(cancel),
                 qPrintable(Describe(ok) + QStringLiteral(" / ") + Describe(cancel)));
    }

    void helpWindowFits() {
        plavun::winhelp::TextHelpEngine engine({QStringLiteral(PLAVUN_SHIPPED_HELP_DIR)});
        // Has to come before Window(), as the request is what brings the window up.
        engine.ShowContext(QStringLiteral("plavun.hlp"), 30);
        QWidget* window = engine.Window();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        qInfo("screen %s at scale %g: help window %s", qPrintable(Describe(screen)),
              window->devicePixelRatioF(), qPrintable(Describe(frame)));
        QVERIFY2(screen.contains(frame), qPrintable(Describe(frame)));
        // Ends the help session before the engine goes out of scope.
        engine.Quit();
    }
};

int main(int argc, char** argv) {
    plavun::vcl::Application application(argc, argv);
    // Applied before any window is built, so the sizes measured are those of the program's own
    // look.
    plavun::app::UseClassicLook(application);
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ScreenFitTest.moc"
