// The application object: the title the desktop shows, F1 context help through the
// parents of the focused control, and the help engine closed at exit.
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "RecordingHelpEngine.h"
#include "vcl/Application.h"

using plavun::vcl::Application;

using plavun::test::RecordingHelpEngine;

namespace {

// Keeps the keys that reach it, to tell whether F1 went on to the control.
class KeyCounter : public QPushButton {
public:
    using QPushButton::QPushButton;
    int f1Presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F1) {
            ++f1Presses;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A window > group > button tree; each level may carry a help context.
struct Tree {
    QWidget window;
    QWidget* group = new QWidget(&window);
    KeyCounter* button = new KeyCounter(QStringLiteral("Button"), group);

    Tree(int windowContext, int groupContext, int buttonContext) {
        if (windowContext != 0) {
            window.setProperty("HelpContext", windowContext);
        }
        if (groupContext != 0) {
            group->setProperty("HelpContext", groupContext);
        }
        if (buttonContext != 0) {
            button->setProperty("HelpContext", buttonContext);
        }
        window.resize(200, 100);
        group->setGeometry(0, 0, 200, 100);
        window.show();
        window.activateWindow();
        button->setFocus();
    }
};

Application& App() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void titleIsWhatTheDesktopShows() {
        App().SetTitle(QStringLiteral("Plavun"));
        QCOMPARE(App().Title, QStringLiteral("Plavun"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Plavun"));
    }

    // Qt appends a display name that was set on its own to every caption the window
    // system shows ("Plavun 1.0 — Plavun", "Error — Plavun"); the title must leave the
    // windows' captions as they are, so the display name has to follow the application
    // name rather than be set.
    void titleLeavesWindowCaptionsAsTheyAre() {
        App().SetTitle(QStringLiteral("Plavun"));
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString followed = QGuiApplication::applicationDisplayName();
        App().SetTitle(QStringLiteral("Plavun"));
        QCOMPARE(followed, QStringLiteral("probe"));
    }

    void f1AsksForTheNearestHelpContext_data() {
        QTest::addColumn<int>("windowContext");
        QTest::addColumn<int>("groupContext");
        QTest::addColumn<int>("buttonContext");
        QTest::addColumn<int>("asked");
        QTest::newRow("own") << 0 << 40 << 20 << 20;
        QTest::newRow("parent's") << 0 << 40 << 0 << 40;
        QTest::newRow("window's") << 30 << 0 << 0 << 30;
        QTest::newRow("none") << 0 << 0 << 0 << 0;
    }
    void f1AsksForTheNearestHelpContext() {
        QFETCH(int, windowContext);
        QFETCH(int, groupContext);
        QFETCH(int, buttonContext);
        QFETCH(int, asked);
        RecordingHelpEngine help;
        App().HelpFile = QStringLiteral("plavun.hlp");
        Tree tree(windowContext, groupContext, buttonContext);
        QVERIFY(QTest::qWaitForWindowActive(&tree.window));
        QCOMPARE(QApplication::focusWidget(), tree.button);

        QTest::keyClick(tree.button, Qt::Key_F1);
        if (asked == 0) {
            QVERIFY(help.shown.isEmpty());
            QCOMPARE(tree.button->f1Presses, 1); // the control gets the key instead
        } else {
            QCOMPARE(help.shown.size(), 1);
            QCOMPARE(help.shown[0], qMakePair(QStringLiteral("plavun.hlp"), asked));
            QCOMPARE(tree.button->f1Presses, 0);
        }
    }

    void f1WithModifiersIsNoHelpKey() {
        RecordingHelpEngine help;
        Tree tree(0, 40, 0);
        QVERIFY(QTest::qWaitForWindowActive(&tree.window));
        QTest::keyClick(tree.button, Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(help.shown.isEmpty());
    }

    void helpEngineIsClosedAtExit() {
        RecordingHelpEngine help;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(help.quits, 1);
    }
};

int main(int argc, char** argv) {
    Application application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ApplicationTest.moc"
