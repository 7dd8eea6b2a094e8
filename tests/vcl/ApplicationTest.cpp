// The application object: the title the desktop shows, F1 context help through the
// parents of the focused control, the help engine closed at exit, and the default
// exception box that lets the program go on.
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "Application.h"
#include "ModalBox.h"
#include "RecordingHelpEngine.h"

using plavun::test::CloseNextBoxWith;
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

TApplication& App() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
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

    // An exception escaping a handler is shown in a box titled with the application's
    // title, and the program goes on: the next click is handled as usual.
    void escapingExceptionIsShownAndSurvived_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        QTest::newRow("std::exception") << true << QStringLiteral("Chyba pri <b>čítaní</b>");
        QTest::newRow("anything else") << false << QStringLiteral("An unknown exception occurred.");
    }
    void escapingExceptionIsShownAndSurvived() {
        QFETCH(bool, standard);
        QFETCH(QString, message);
        App().SetTitle(QStringLiteral("Plavun"));
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Throw"), &window);
        window.resize(120, 40);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] {
            if (++clicks == 1) {
                if (standard) {
                    throw std::runtime_error(message.toStdString());
                }
                throw 42;
            }
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto seen = CloseNextBoxWith();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(seen->seen);
        QCOMPARE(seen->title, QStringLiteral("Plavun"));
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->text, message);
        QCOMPARE(seen->format, Qt::PlainText);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QVERIFY(window.isVisible());
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ApplicationTest.moc"
