// The program reads no command line, and Qt does not either: started with Qt's own
// options after its name, the application object takes none of them, while the
// platform still comes from the environment (QT_QPA_PLATFORM=offscreen under CTest).
#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "vcl/Application.h"

namespace {

// What a user might type after the program's name: each is one of Qt's own options.
const std::vector<std::string> kQtOptions = {"-qwindowtitle",
                                             "Iný",
                                             "-reverse",
                                             "-style",
                                             "windows",
                                             "-stylesheet",
                                             "x.qss",
                                             "-qwindowgeometry",
                                             "100x80+5+7",
                                             "-platform",
                                             "minimal",
                                             "-name",
                                             "iny",
                                             "-qwindowicon",
                                             "x.png",
                                             "-session",
                                             "x",
                                             "-widgetcount",
                                             "-plugin",
                                             "evdevmouse"};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void reachesNeitherTheProgramNorQt() { QCOMPARE(QCoreApplication::arguments().size(), 1); }

    void platformComesFromTheEnvironment() {
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
    }

    void layoutIsNotMirrored() {
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(!QApplication::isRightToLeft());
    }

    void styleAndStyleSheetAreTheProgramsOwn() {
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY2(QApplication::style()->name().compare(QStringLiteral("windows"),
                                                       Qt::CaseInsensitive) != 0,
                 qPrintable(QApplication::style()->name()));
    }

    // The first window shown keeps its own caption, place and size.
    void firstWindowKeepsItsCaptionAndGeometry() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Plavun 1.0"));
        window.setGeometry(338, 139, 377, 385);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Plavun 1.0"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Plavun 1.0"));
        QCOMPARE(window.size(), QSize(377, 385));
        QCOMPARE(window.windowHandle()->icon().isNull(), true);
    }
};

int main(int argc, char** argv) {
    std::vector<std::string> words{argc > 0 ? argv[0] : "plavun"};
    words.insert(words.end(), kQtOptions.begin(), kQtOptions.end());
    std::vector<char*> line;
    for (std::string& word : words) {
        line.push_back(word.data());
    }
    line.push_back(nullptr);
    plavun::vcl::Application application(int(words.size()), line.data());
    CommandLineTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "CommandLineTest.moc"
