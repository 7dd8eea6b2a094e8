#pragma once
// The program's look: the classic "Windows" style with its own palette (no modern
// style is asked for), Tahoma 8 points, and the program's icon.

#include <QIcon>

class QApplication;

namespace plavun::app {

// Where Debian's fonts-wine keeps its Tahoma-compatible font.
inline constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// Loads Tahoma from `fontFile` when it is there; otherwise Tahoma stands for the
// default sans-serif font. Returns whether the file was loaded.
bool LoadTahoma(const QString& fontFile = QString::fromUtf8(kTahomaFile));

// The classic style and palette, and Tahoma 8 points as the application's font.
void UseClassicLook(QApplication& application);

// The window and application icon, in 16 x 16 and 32 x 32.
QIcon AppIcon();

} // namespace plavun::app
