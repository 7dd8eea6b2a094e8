// Part of the stand-in for Raize's TRzBalloonHints: the balloon window.

#include "balloonhints/BalloonWindow.h"
#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/RzBalloonHints.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace plavun::balloon {

namespace {

// The outline of the whole balloon: the rounded box and the two tail circles.
QPainterPath OutlinePath(const Shape& shape) {
    QPainterPath path;
    path.addRoundedRect(QRectF(shape.Box).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                        kCornerRadius);
    path.addEllipse(shape.NearCircle);
    path.addEllipse(shape.FarCircle);
    return path;
}

} // namespace

BalloonWindow::BalloonWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("RzBalloonHintWindow"));
}

void BalloonWindow::ShowText(const QString& text, const QFont& font, int wrapWidth, QPoint cursor) {
    layout_ = LayoutText(text, font, wrapWidth);
    setFont(font);

    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const Placement placement = Place(OuterSize(layout_.BoxSize), cursor, available);
    tailLeft_ = placement.TailLeft;
    tailBottom_ = placement.TailBottom;

    setGeometry(placement.Rect);
    UpdateMask();
    update();
    show();
}

void BalloonWindow::UpdateMask() {
    // Where the window system cannot show a translucent window, the mask keeps the
    // corners and the space around the tail out of it. It covers every pixel the
    // antialiased outline touches, so it clips nothing where translucency works.
    QBitmap bitmap(size());
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::color1, 2.0));
    painter.setBrush(Qt::color1);
    painter.drawPath(OutlinePath(ShapeOf(size(), tailLeft_, tailBottom_)));
    painter.end();
    setMask(bitmap);
}

void BalloonWindow::paintEvent(QPaintEvent*) {
    const Shape shape = ShapeOf(size(), tailLeft_, tailBottom_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1.0));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(OutlinePath(shape));

    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setFont(font());
    const int x = shape.Box.left() + kMargin;
    int baseline = shape.Box.top() + kMargin + layout_.Ascent;
    for (const QString& line : layout_.Lines) {
        painter.drawText(QPoint(x, baseline), line);
        baseline += layout_.LineSpacing;
    }
}

} // namespace plavun::balloon
