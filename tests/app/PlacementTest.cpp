// Where the main window opens: at its place from the form description when it fits
// there, else as near to it as keeps the window, frame and all, on the screen; its
// size always the form's. Run once on an ordinary screen, once on a small one and once
// at scale factor 2 (see CMakeLists.txt).
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/AppLook.h"
#include "app/Unit1.h"
#include "vcl/Application.h"

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void opensWhollyOnItsScreenAtItsPlaceIfItFits() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->availableGeometry();
        const QRect frame = form.frameGeometry();
        qInfo("screen %dx%d at scale %g, window frame %d,%d %dx%d", screen.width(), screen.height(),
              form.devicePixelRatioF(), frame.x(), frame.y(), frame.width(), frame.height());

        QCOMPARE(form.size(), QSize(377, 385));
        QVERIFY(screen.contains(frame));
        const QPoint wanted(338, 139);
        const bool fitsThere = screen.contains(QRect(wanted, frame.size()));
        if (fitsThere) {
            QCOMPARE(frame.topLeft(), wanted);
        } else {
            // Moved no further than it takes: against the edge it would have crossed.
            if (wanted.x() + frame.width() > screen.right() + 1) {
                QCOMPARE(frame.right(), screen.right());
            } else {
                QCOMPARE(frame.x(), wanted.x());
            }
            if (wanted.y() + frame.height() > screen.bottom() + 1) {
                QCOMPARE(frame.bottom(), screen.bottom());
            } else {
                QCOMPARE(frame.y(), wanted.y());
            }
        }
        const QString expected = qEnvironmentVariable("PLAVUN_EXPECT_PLACE");
        QCOMPARE(fitsThere ? QStringLiteral("kept") : QStringLiteral("moved"), expected);
    }
};

int main(int argc, char** argv) {
    plavun::vcl::Application application(argc, argv);
    plavun::app::UseClassicLook(application);
    PlacementTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "PlacementTest.moc"
