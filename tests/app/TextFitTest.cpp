// Every letter whole: the error box, the folder browser's status line and a balloon
// show a name with háčeks, acutes, double acutes and descenders, and each glyph's ink
// lies inside its widget: the widget shows as much ink as the same text painted with
// room to spare. Run at scale factor 1 and 2 (see CMakeLists.txt).
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "ModalBox.h"
#include "app/AppLook.h"
#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/BalloonWindow.h"
#include "shell/FolderBrowser.h"
#include "support/TempTree.h"
#include "vcl/Application.h"
#include "vcl/ErrorBox.h"

namespace {

const QString kName = QStringLiteral("Žltý kôň Árvíztűrő gpy");

// The ink of a picture: its pixels that text covers more than half, darker than the
// middle grey once the picture is put on white.
struct Ink {
    int Pixels = 0;
    QRect Box; // in device pixels
};

Ink InkOf(const QImage& picture, const QRect& within) {
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(image.rect(), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    painter.end();
    Ink ink;
    const QRect area = within & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(line[x]) < 128) {
                ++ink.Pixels;
                ink.Box |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// The colour most pixels of the picture have: the widget's background.
QRgb Background(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    QRgb most = qRgba(255, 255, 255, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (++counts[line[x]] > counts.value(most)) {
                most = line[x];
            }
        }
    }
    return most;
}

// The text's lines painted in `font` at the scale and on the background of `like`,
// with room to spare on every side.
Ink InkWithRoom(const QString& text, const QFont& font, const QImage& like) {
    constexpr int kRoom = 40;
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 100000, 100000),
                                                         Qt::AlignLeft | Qt::AlignTop, text);
    const qreal scale = like.devicePixelRatio();
    QImage image(QSize(bounds.width() + 2 * kRoom, bounds.height() + 2 * kRoom) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor::fromRgba(Background(like)));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kRoom, kRoom, bounds.width() + kRoom, bounds.height() + kRoom),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    return InkOf(image, image.rect());
}

void Save(const QImage& picture, const QString& name) {
    if (const QString dir = qEnvironmentVariable("PLAVUN_SNAPSHOT_DIR"); !dir.isEmpty()) {
        picture.save(QDir(dir).filePath(
            QStringLiteral("%1-scale%2.png").arg(name).arg(picture.devicePixelRatio())));
    }
}

// Whether the picture of a widget (within `textArea`, in its device pixels) holds all
// the ink of its text: as many ink pixels, as wide. (The height of the ink may differ
// where the widget spaces its lines otherwise.)
bool HoldsAllInk(const QImage& shown, const QRect& textArea, const QString& text, const QFont& font,
                 QString* why) {
    const Ink inside = InkOf(shown, textArea);
    const Ink whole = InkWithRoom(text, font, shown);
    *why = QStringLiteral("%1 of %2 ink pixels shown (ink %3x%4 of %5x%6) in %7x%8 at scale %9")
               .arg(inside.Pixels)
               .arg(whole.Pixels)
               .arg(inside.Box.width())
               .arg(inside.Box.height())
               .arg(whole.Box.width())
               .arg(whole.Box.height())
               .arg(shown.width())
               .arg(shown.height())
               .arg(shown.devicePixelRatio());
    return inside.Pixels == whole.Pixels && inside.Box.width() == whole.Box.width();
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void errorBoxShowsEveryLetterWhole_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << kName;
        QTest::newRow("rename failed")
            << QStringLiteral("Nemôžem premenovať súbor /d/") + kName +
                   QStringLiteral(".txt\rna /d/Zlty kon Arvizturo gpy.txt");
    }
    void errorBoxShowsEveryLetterWhole() {
        QFETCH(QString, message);
        const auto seen = plavun::test::CloseNextBoxWith();
        plavun::vcl::ShowErrorBox(message);
        QVERIFY(seen->seen);
        Save(seen->labelGrab, QStringLiteral("errorbox-") +
                                  QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QString why;
        QVERIFY2(
            HoldsAllInk(seen->labelGrab, seen->labelGrab.rect(), seen->text, seen->labelFont, &why),
            qPrintable(why));
    }

    void statusLineShowsEveryLetterWhole() {
        plavun::test::TempTree tree;
        tree.Dir(kName.toStdString());
        const std::string folder = tree.Path(kName.toStdString());
        plavun::shell::BrowseOptions options;
        options.Title = QStringLiteral("Výber adresára");
        options.Prompt = QStringLiteral("Vyberte si prosím adresár, v ktorom budú\r\n"
                                        "vyhľadané súbory s diakritikou v názve.");
        options.StatusText = true;
        options.ShowPath = true;
        options.EnableOk = true;
        options.InitialFolder = folder;
        plavun::shell::FolderBrowserDialog dialog(options);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* status = dialog.StatusLine();
        QVERIFY(status->text().endsWith(kName));
        const QImage shown = status->grab().toImage();
        Save(shown, QStringLiteral("statusline"));
        QString why;
        QVERIFY2(HoldsAllInk(shown, shown.rect(), status->text(), status->font(), &why),
                 qPrintable(why));
    }

    void balloonShowsEveryLetterWhole() {
        plavun::balloon::BalloonWindow balloon;
        balloon.ShowText(kName, QApplication::font(), 250, QPoint(200, 300));
        QVERIFY(QTest::qWaitForWindowExposed(&balloon));
        const QImage shown = balloon.grab().toImage();
        Save(shown, QStringLiteral("balloon"));
        QString why;
        // The text inside the box, clear of its outline and rounded corners.
        constexpr int kClear = plavun::balloon::kCornerRadius;
        const QRect box =
            plavun::balloon::ShapeOf(balloon.size(), balloon.TailLeft(), balloon.TailBottom())
                .Box.adjusted(kClear, kClear, -kClear, -kClear);
        const qreal scale = shown.devicePixelRatio();
        const QRect inside(box.topLeft() * scale, box.size() * scale);
        QVERIFY2(HoldsAllInk(shown, inside, kName, QApplication::font(), &why), qPrintable(why));
    }
};

int main(int argc, char** argv) {
    plavun::vcl::Application application(argc, argv);
    plavun::app::UseClassicLook(application);
    TextFitTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "TextFitTest.moc"
