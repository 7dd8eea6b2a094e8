// Where the folder browser opens over its owner, against a given screen.

#include "shell/BrowserPlacement.h"

#include <QTest>

using plavun::shell::PlaceBrowser;

class ShellPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void places_data();
    void places();
};

void ShellPlacementTest::places_data() {
    QTest::addColumn<QSize>("browser");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1024, 768);
    const QSize browser(300, 400);
    // Half of the spare size goes before the browser, rounded down: x = 338 + (383 - 300) / 2 =
    // 379, y = 139 + (413 - 400) / 2 = 145.
    QTest::newRow("centred over the owner")
        << browser << QRect(338, 139, 383, 413) << screen << QPoint(379, 145);
    // 724 + 300 is exactly 1024, which does not count as past the edge.
    QTest::newRow("fits exactly at the right edge")
        << browser << QRect(724, 100, 300, 400) << screen << QPoint(724, 100);
    // Centring gives x = 750, and 750 + 300 passes 1024, so x comes from the owner's right edge:
    // 800 + 200 - 300 = 700.
    QTest::newRow("past the right edge: right edges aligned")
        << browser << QRect(800, 100, 200, 400) << screen << QPoint(700, 100);
    QTest::newRow("past the bottom edge: bottom edges aligned")
        << browser << QRect(100, 600, 300, 150) << screen << QPoint(100, 350);
    QTest::newRow("past both edges")
        << browser << QRect(850, 650, 160, 100) << screen << QPoint(710, 350);
    // The browser aligns with the owner's right edge, not the screen's, so it may overhang: 900 +
    // 300 - 300 = 900.
    QTest::newRow("owner partly off the right edge")
        << browser << QRect(900, 100, 300, 400) << screen << QPoint(900, 100);
    QTest::newRow("negative coordinates become 0")
        << browser << QRect(-200, -150, 300, 200) << screen << QPoint(0, 0);
    // Centring gives 20 - 100 = -80 and 30 - 150 = -120, both raised to 0.
    QTest::newRow("owner smaller than the browser near the top left")
        << browser << QRect(20, 30, 100, 100) << screen << QPoint(0, 0);
    QTest::newRow("second screen to the right")
        << browser << QRect(1500, 200, 400, 400) << QRect(1024, 0, 1280, 1024) << QPoint(1550, 200);
    // Centred y = 350 would end at 750, past 728 though within 768, so the given rectangle
    // decides.
    QTest::newRow("screen with a taskbar at the bottom")
        << browser << QRect(100, 400, 300, 300) << QRect(0, 0, 1024, 728) << QPoint(100, 300);
}

void ShellPlacementTest::places() {
    QFETCH(QSize, browser);
    QFETCH(QRect, owner);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceBrowser(browser, owner, screen), expected);
}

QTEST_GUILESS_MAIN(ShellPlacementTest)
#include "test_shell_placement.moc"
