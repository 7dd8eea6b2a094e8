#pragma once
// Painting shared by the Raize Components stand-ins: the one-pixel flat frame, the
// flat check box square and the folder glyph of the edit field's button.

#include <QColor>
#include <QIcon>
#include <QRect>
#include <Qt>

class QPainter;
class QPalette;

namespace plavun::raize {

// Colour of every flat frame: the palette's button-shadow colour.
QColor FlatFrameColor(const QPalette& palette);

// A one-pixel outline along the inside edge of `rect`.
void DrawFlatFrame(QPainter& painter, const QRect& rect, const QPalette& palette);

// A flat check box square filling `box`: a one-pixel frame, a plain face (the base
// colour, or the button face when pressed or disabled) and the check mark.
void DrawFlatCheckBox(QPainter& painter, const QRect& box, const QPalette& palette,
                      Qt::CheckState state, bool enabled, bool pressed);

// The 16 x 16 folder glyph of the edit field's alternate button (16-colour picture).
QIcon FolderGlyph();

} // namespace plavun::raize
