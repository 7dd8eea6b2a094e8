// Where a top-level window goes, reckoned with its frame: the centred and the fitted
// place as plain functions, and a real window kept in its place when its frame changes
// size, but left where the user moves it.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "vcl/Placement.h"

using plavun::vcl::Centred;
using plavun::vcl::Fitted;
using plavun::vcl::FramePlacement;

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centred_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("in the middle")
            << QSize(200, 100) << QRect(0, 0, 1280, 1024) << QPoint(540, 462);
        QTest::newRow("a second screen")
            << QSize(200, 100) << QRect(1280, 0, 800, 600) << QPoint(1580, 250);
        QTest::newRow("the frame's title bar counts")
            << QSize(239, 107) << QRect(0, 0, 1280, 1024) << QPoint(520, 458);
    }
    void centred() {
        QFETCH(QSize, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, corner);
        QCOMPARE(Centred(frame, area), corner);
    }

    void fitted_data() {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("corner");
        const QSize form(381, 408);
        QTest::newRow("fits where it is wanted")
            << QPoint(338, 139) << form << QRect(0, 0, 1280, 1024) << QPoint(338, 139);
        QTest::newRow("scale factor 2 on 1280x1024")
            << QPoint(338, 139) << form << QRect(0, 0, 640, 512) << QPoint(259, 104);
        QTest::newRow("only too low")
            << QPoint(338, 139) << form << QRect(0, 0, 800, 480) << QPoint(338, 72);
        QTest::newRow("just fits")
            << QPoint(338, 139) << form << QRect(0, 0, 719, 547) << QPoint(338, 139);
        QTest::newRow("a panel at the top")
            << QPoint(338, 10) << form << QRect(0, 32, 1280, 992) << QPoint(338, 32);
        QTest::newRow("left of a second screen")
            << QPoint(338, 139) << form << QRect(1280, 0, 1280, 1024) << QPoint(1280, 139);
        QTest::newRow("larger than the screen: its corner on it")
            << QPoint(338, 139) << form << QRect(0, 0, 320, 240) << QPoint(0, 0);
    }
    void fitted() {
        QFETCH(QPoint, wanted);
        QFETCH(QSize, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, corner);
        QCOMPARE(Fitted(wanted, frame, area), corner);
    }

    // The window manager's frame arrives after the window was first placed: whatever
    // changes the frame's size places the window again.
    void placesAgainWhenTheFrameChangesSize() {
        QWidget window;
        window.resize(200, 100);
        const QRect screen = window.screen()->availableGeometry();
        int placed = 0;
        new FramePlacement(&window, [&](QSize frame) {
            ++placed;
            return Centred(frame, screen);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(placed >= 1);
        QTRY_COMPARE(window.frameGeometry().center(), screen.center());

        window.resize(300, 160);
        QTRY_COMPARE(window.size(), QSize(300, 160));
        QTRY_COMPARE(window.frameGeometry().center(), screen.center());

        // Moved by the user: the frame keeps its size, and the window stays put.
        const int before = placed;
        window.move(screen.topLeft() + QPoint(10, 20));
        QTRY_COMPARE(window.frameGeometry().topLeft(), screen.topLeft() + QPoint(10, 20));
        QTest::qWait(50);
        QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft() + QPoint(10, 20));
        QCOMPARE(placed, before);
    }

    // A window placed before it is shown takes that place when it comes on the screen.
    void placesTheFrameNotTheInside() {
        QWidget window;
        window.resize(200, 100);
        const QRect screen = window.screen()->availableGeometry();
        const QPoint corner = screen.topLeft() + QPoint(30, 40);
        new FramePlacement(&window, [&](QSize) { return corner; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.frameGeometry().topLeft(), corner);
        QCOMPARE(window.size(), QSize(200, 100));
    }
};

QTEST_MAIN(PlacementTest)
#include "PlacementTest.moc"
