#pragma once
// Test helpers for the Raize stand-ins: the look the program runs with (the classic
// "Windows" style, Tahoma 8 points when the font is there) and optional snapshots.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace plavun::raize::test {

inline void UseClassicLook() {
    QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    // Debian's fonts-wine ships a Tahoma-compatible font outside the font path.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma)) {
        QFontDatabase::addApplicationFont(tahoma);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    QApplication::setFont(font);
}

// Saves a picture of the widget as <name>.png into $PLAVUN_SNAPSHOT_DIR, when set.
inline void Snapshot(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PLAVUN_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

inline QColor FrameColor(const QWidget& widget) {
    return widget.palette().color(QPalette::Dark);
}

// True when every pixel along the inside edge of `rect` has `color`.
inline bool OutlineHas(const QImage& image, const QRect& rect, const QColor& color) {
    const QRgb want = color.rgb();
    for (int x = rect.left(); x <= rect.right(); ++x) {
        if (image.pixel(x, rect.top()) != want || image.pixel(x, rect.bottom()) != want) {
            return false;
        }
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (image.pixel(rect.left(), y) != want || image.pixel(rect.right(), y) != want) {
            return false;
        }
    }
    return true;
}

} // namespace plavun::raize::test
