// Where a balloon goes beside the pointer, and where its tail lies.

#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/RzBalloonHints.h"

#include <QtTest>

#include <cmath>

using plavun::balloon::Place;
using plavun::balloon::Placement;
using plavun::balloon::ShapeOf;

// Checks where a balloon lands beside the pointer and where its tail circles lie inside it. Qt
// Test runs each private slot as a test, and one whose name ends in _data fills the table for the
// slot of the same name without the suffix. A new case is therefore a new row, while a renamed
// test must take its _data slot along or it loses its rows.
class BalloonPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void tailLiesBetweenBoxAndPointer_data();
    void tailLiesBetweenBoxAndPointer();
};

void BalloonPlacementTest::place_data() {
    QTest::addColumn<QSize>("balloon");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("tailLeft");
    QTest::addColumn<bool>("tailBottom");
    QTest::addColumn<bool>("besidePointer"); // not pushed back onto the screen

    // The coordinates below follow from one rule: the balloon keeps one pixel from the pointer on
    // both axes. For a pointer at (500, 400) the left edge is 500 + 1 = 501 and the top is 400 -
    // 80 = 320, so the last row of pixels is 399. Flipped left, the rectangle starts at x - width,
    // as in 950 - 200 = 750; flipped below, it starts at y + 1.
    const QSize b(200, 80);
    const QRect s(0, 0, 1024, 768);
    QTest::newRow("room everywhere: above right")
        << b << QPoint(500, 400) << s << QRect(501, 320, 200, 80) << true << true << true;
    QTest::newRow("near the right edge: flips left")
        << b << QPoint(950, 400) << s << QRect(750, 320, 200, 80) << false << true << true;
    QTest::newRow("near the top: flips below")
        << b << QPoint(500, 30) << s << QRect(501, 31, 200, 80) << true << false << true;
    QTest::newRow("top right corner: below left")
        << b << QPoint(1020, 5) << s << QRect(820, 6, 200, 80) << false << false << true;
    QTest::newRow("bottom right corner: above left")
        << b << QPoint(1020, 760) << s << QRect(820, 680, 200, 80) << false << true << true;
    QTest::newRow("top left corner: below right")
        << b << QPoint(3, 3) << s << QRect(4, 4, 200, 80) << true << false << true;
    QTest::newRow("bottom left corner: above right")
        << b << QPoint(3, 765) << s << QRect(4, 685, 200, 80) << true << true << true;
    // The last pixel column of this screen is 1023. From 824 a balloon of 200 covers 824 to 1023
    // and just fits; with the pointer one pixel further right it would end at 1024, so the next
    // row expects the flip to 824 - 200 = 624.
    QTest::newRow("just fits on the right")
        << b << QPoint(823, 400) << s << QRect(824, 320, 200, 80) << true << true << true;
    QTest::newRow("one pixel too wide on the right")
        << b << QPoint(824, 400) << s << QRect(624, 320, 200, 80) << false << true << true;
    // Above works the same way: 80 - 80 = 0 still touches the top row, while 79 - 80 = -1 is off
    // the screen and sends the balloon below, to 79 + 1 = 80.
    QTest::newRow("just fits above")
        << b << QPoint(500, 80) << s << QRect(501, 0, 200, 80) << true << true << true;
    QTest::newRow("one pixel too tall above")
        << b << QPoint(500, 79) << s << QRect(501, 80, 200, 80) << true << false << true;
    QTest::newRow("second screen, near its left and top edges")
        << b << QPoint(1030, 10) << QRect(1024, 0, 1280, 1024) << QRect(1031, 11, 200, 80) << true
        << false << true;
    // On a screen 300 wide neither side has room for 200. Left of x = 150 lie 150 columns and
    // right of it 149, so left wins by one; 150 - 200 = -50 is then pushed to 0. In the next row
    // 159 columns on the right beat 140 on the left, and 141 is pushed back to 300 - 200 = 100.
    // The tail keeps the side that was chosen before the push.
    QTest::newRow("fits on neither side: more room left, kept on screen")
        << b << QPoint(150, 400) << QRect(0, 0, 300, 768) << QRect(0, 320, 200, 80) << false << true
        << false;
    QTest::newRow("fits on neither side: more room right, kept on screen")
        << b << QPoint(140, 400) << QRect(0, 0, 300, 768) << QRect(100, 320, 200, 80) << true
        << true << false;
    // No position can hold 1200 pixels on 1024, so the left edge of the screen is kept and the
    // right end runs over.
    QTest::newRow("wider than the screen: starts at its left edge")
        << QSize(1200, 80) << QPoint(500, 400) << s << QRect(0, 320, 1200, 80) << true << true
        << false;
    QTest::newRow("pointer off the screen: brought back onto it")
        << b << QPoint(2000, -50) << s << QRect(824, 0, 200, 80) << false << false << false;
}

void BalloonPlacementTest::place() {
    QFETCH(QSize, balloon);
    QFETCH(QPoint, cursor);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QFETCH(bool, tailLeft);
    QFETCH(bool, tailBottom);
    QFETCH(bool, besidePointer);

    // The same function runs once for each row, so nothing may be carried over from one row to the
    // next.
    const Placement p = Place(balloon, cursor, screen);
    QCOMPARE(p.Rect, expected);
    QCOMPARE(p.TailLeft, tailLeft);
    QCOMPARE(p.TailBottom, tailBottom);
    // The row with the 1200 pixel balloon cannot pass this check and is left out of it; its exact
    // rectangle has been compared above.
    if (balloon.width() <= screen.width() && balloon.height() <= screen.height()) {
        QVERIFY(screen.contains(p.Rect));
    }
    // A balloon pushed back onto the screen no longer has its tail corner next to the pointer. In
    // the first such row the corner is at (199, 399) and the pointer at (150, 400), a distance of
    // 49 + 1 = 50, so the checks below would fail.
    if (!besidePointer) {
        return;
    }

    // Beside the pointer, never under it, and the tail in the corner nearest it.
    QVERIFY(!p.Rect.contains(cursor));
    // QRect's right() and bottom() give the last pixel inside, not the edge after it, which is
    // what makes the distance below come out as a whole 2.
    const QPoint tailCorner(tailLeft ? p.Rect.left() : p.Rect.right(),
                            tailBottom ? p.Rect.bottom() : p.Rect.top());
    const QPoint corners[] = {p.Rect.topLeft(), p.Rect.topRight(), p.Rect.bottomLeft(),
                              p.Rect.bottomRight()};
    for (const QPoint& corner : corners) {
        QVERIFY((tailCorner - cursor).manhattanLength() <= (corner - cursor).manhattanLength());
    }
    // One pixel across and one down, so the corner touches the pointer's pixel diagonally: (501,
    // 399) against (500, 400) gives 1 + 1.
    QCOMPARE((tailCorner - cursor).manhattanLength(), 2);
}

// One pointer for each of the four combinations of tail side and tail end, chosen close enough to
// an edge of the 1024 by 768 screen to force the flip named.
void BalloonPlacementTest::tailLiesBetweenBoxAndPointer_data() {
    QTest::addColumn<QPoint>("cursor");
    QTest::newRow("above right") << QPoint(500, 400);
    QTest::newRow("above left") << QPoint(1020, 400);
    QTest::newRow("below right") << QPoint(500, 5);
    QTest::newRow("below left") << QPoint(1020, 5);
}

void BalloonPlacementTest::tailLiesBetweenBoxAndPointer() {
    QFETCH(QPoint, cursor);
    // The outer size holds the text box and the strip for the tail. The tail takes height only:
    // the box is as wide as the whole and keeps the 60 asked for.
    const QSize outer = plavun::balloon::OuterSize(QSize(180, 60));
    const Placement p = Place(outer, cursor, QRect(0, 0, 1024, 768));
    const auto shape = ShapeOf(outer, p.TailLeft, p.TailBottom);
    // The shape is given relative to the balloon's own top left corner, so its parts are moved to
    // screen coordinates before they are compared with the pointer.
    const QPointF origin = p.Rect.topLeft();
    const QRectF box = QRectF(shape.Box).translated(origin);
    const QRectF nearCircle = shape.NearCircle.translated(origin);
    const QRectF farCircle = shape.FarCircle.translated(origin);

    QCOMPARE(shape.Box.width(), outer.width());
    QCOMPARE(shape.Box.height(), 60);
    // QRectF edges are true edges, with bottom() equal to top plus height, so a circle that only
    // touches the box does not intersect it and the comparisons below may allow equality.
    for (const QRectF& circle : {nearCircle, farCircle}) {
        QVERIFY(!circle.intersects(box));
        QVERIFY(QRectF(p.Rect).contains(circle));
        // Vertically between the box's edge and the pointer.
        if (p.TailBottom) {
            QVERIFY(circle.top() >= box.bottom() && circle.bottom() <= cursor.y());
        } else {
            QVERIFY(circle.bottom() <= box.top() && circle.top() >= cursor.y());
        }
    }
    // The tail tapers towards the pointer: the circle further from the box must be both the
    // smaller one and the nearer to the pointer.
    QVERIFY(farCircle.width() < nearCircle.width());
    const QPointF c(cursor);
    auto distance = [&](const QPointF& q) { return std::hypot(q.x() - c.x(), q.y() - c.y()); };
    QVERIFY(distance(farCircle.center()) < distance(nearCircle.center()));
    QVERIFY(distance(farCircle.center()) < 12.0);
}

// Makes a main() without an application object, which is enough for geometry alone. The .moc file
// has to be included after it because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(BalloonPlacementTest)
#include "test_balloon_placement.moc"
