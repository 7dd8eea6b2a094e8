// The application object's default exception box: an exception that escapes a
// handler is shown in a box titled with the application's title, and the program goes
// on.
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "ModalBox.h"
#include "vcl/Application.h"

using plavun::vcl::Application;

using plavun::test::CloseNextBoxWith;

class ExceptionTest : public QObject {
    Q_OBJECT
private slots:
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
        static_cast<Application*>(qApp)->SetTitle(QStringLiteral("Plavun"));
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
    Application application(argc, argv);
    ExceptionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ExceptionTest.moc"
