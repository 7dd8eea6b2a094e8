// Painting shared by the Raize Components stand-ins.
#include "raize/RzFlatPaint.h"

#include "core/FolderGlyph.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <cstddef>
#include <optional>

namespace plavun::raize {

// Paints the flat frame and check box as plain filled rectangles in palette colours, and builds
// the folder icon pixel by pixel from a glyph table. DrawFlatCheckBox fills the face, outlines it
// with DrawFlatFrame and lays the tick on top last. The functions keep no state between calls.
QColor FlatFrameColor(const QPalette& palette) {
    return palette.color(QPalette::Dark);
}

void DrawFlatFrame(QPainter& painter, const QRect& rect, const QPalette& palette) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const QColor color = FlatFrameColor(palette);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

void DrawFlatCheckBox(QPainter& painter, const QRect& box, const QPalette& palette,
                      Qt::CheckState state, bool enabled, bool pressed) {
    // The frame takes one pixel on each side, so 3 is the smallest size that leaves a pixel of
    // face.
    if (box.width() < 3 || box.height() < 3) {
        return;
    }
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor face = (enabled && !pressed) ? palette.color(group, QPalette::Base)
                                              : palette.color(group, QPalette::Button);
    painter.fillRect(box.adjusted(1, 1, -1, -1), face);
    DrawFlatFrame(painter, box, palette);
    // A partially checked box goes on and gets the same tick, but in the disabled text colour even
    // when it is enabled.
    if (state == Qt::Unchecked) {
        return;
    }
    // The classic 7 x 7 tick, three pixels thick: down for three columns, up for four.
    const QColor mark = (enabled && state == Qt::Checked)
                            ? palette.color(group, QPalette::Text)
                            : palette.color(QPalette::Disabled, QPalette::Text);
    // Centres the tick: in a box 13 wide it starts 3 pixels from the left.
    const int x0 = box.left() + (box.width() - 7) / 2;
    const int y0 = box.top() + (box.height() - 7) / 2;
    for (int i = 0; i < 7; ++i) {
        // The column tops for i = 0 to 6 are 2, 3, 4, 3, 2, 1, 0 below y0; with strips 3 high the
        // tick covers exactly 7 rows.
        const int y = i < 3 ? y0 + 2 + i : y0 + 4 - (i - 2);
        painter.fillRect(QRect(x0 + i, y, 1, 3), mark);
    }
}

QIcon FolderGlyph() {
    QImage image(glyphs::kFolderSize, glyphs::kFolderSize, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, and the loop writes only those that have a
    // colour, so the rest rely on this fill.
    image.fill(Qt::transparent);
    for (int y = 0; y < glyphs::kFolderSize; ++y) {
        for (int x = 0; x < glyphs::kFolderSize; ++x) {
            const std::optional<glyphs::Rgb> colour = glyphs::FolderColour(
                glyphs::kFolderRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            if (colour) {
                image.setPixel(x, y, qRgb(colour->Red, colour->Green, colour->Blue));
            }
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace plavun::raize
