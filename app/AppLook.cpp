// The program's look: style, palette, font and icon.

#include "app/AppLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

// The icons are in a resource file of this static library; it must be pulled in by name.
static void InitIconResources() {
    Q_INIT_RESOURCE(plavun);
}

namespace plavun::app {

bool LoadTahoma(const QString& fontFile) {
    if (QFile::exists(fontFile) && QFontDatabase::addApplicationFont(fontFile) != -1) {
        return true;
    }
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Sans Serif"));
    }
    return false;
}

void UseClassicLook(QApplication& application) {
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")); style != nullptr) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    LoadTahoma();
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    application.setFont(font);
}

QIcon AppIcon() {
    InitIconResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/plavun16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/plavun32.png"), QSize(32, 32));
    return icon;
}

} // namespace plavun::app
