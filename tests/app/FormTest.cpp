// The main window as the program starts it: controls with their classes, parents,
// places, captions, hints, help contexts and starting states; the window itself; the
// tab order, F1, the Alt keys, the quit button and the non-visual components.
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "RecordingHelpEngine.h"
#include "app/AppLook.h"
#include "app/Unit1.h"
#include "vcl/Application.h"

using plavun::test::RecordingHelpEngine;

namespace {

// Hints are compared character by character, so a line break of "\n" alone would not match.
const QString kCrLf = QStringLiteral("\r\n");

// findChild searches all levels, so controls inside the group boxes are found from the form; an
// unknown name gives null.
QWidget* Control(TForm1& form, const char* name) {
    return form.findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

class FormTest : public QObject {
    Q_OBJECT
private slots:
    // Waits for an active window, not just an exposed one: the tests of Tab, F1 and the Alt keys
    // read the application's focus widget, which is set only while the window is active. Runs anew
    // for each data row.
    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void membersAreTheFormsControls() {
        TForm1& f = *form_;
        // Pairs each member with the object name it must carry. A member that points to another
        // control, or a control with the wrong name, shows up as two different pointers.
        const QList<QPair<QWidget*, const char*>> members{
            {f.RzGroupBox1, "RzGroupBox1"},   {f.RzButtonEdit1, "RzButtonEdit1"},
            {f.RzCheckBox1, "RzCheckBox1"},   {f.RzCheckBox2, "RzCheckBox2"},
            {f.RzCheckBox3, "RzCheckBox3"},   {f.RzGroupBox2, "RzGroupBox2"},
            {f.RzCheckList1, "RzCheckList1"}, {f.RzGroupBox3, "RzGroupBox3"},
            {f.RzButton1, "RzButton1"},       {f.RzButton2, "RzButton2"},
            {f.RzButton3, "RzButton3"}};
        for (const auto& [member, name] : members) {
            // The null test comes first because a null member and a failed lookup would otherwise
            // compare equal. The name is the failure message, which tells the entries of the loop
            // apart.
            QVERIFY2(member != nullptr && member == Control(f, name), name);
        }
    }

    void controlsSitWhereTheFormPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        // Uses the control's name as the row's tag too, so a failure names the control and a
        // single one can be run from the command line.
        auto row = [](const char* name, const char* cls, const char* parent, QRect rect) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromLatin1(parent) << rect;
        };
        // Rectangles are relative to the parent. The three group boxes stack down the form with
        // gaps of 7: 0 + 89 = 89, next at 96; 96 + 241 = 337, next at 344; 344 + 41 = 385, the
        // form's height. Changing one height therefore moves the boxes below it and the form's own
        // size.
        row("RzGroupBox1", "TRzGroupBox", "TForm1", {0, 0, 377, 89});
        row("RzButtonEdit1", "TRzButtonEdit", "RzGroupBox1", {8, 16, 361, 21});
        row("RzCheckBox1", "TRzCheckBox", "RzGroupBox1", {8, 40, 257, 17});
        row("RzCheckBox2", "TRzCheckBox", "RzGroupBox1", {8, 64, 121, 17});
        row("RzCheckBox3", "TRzCheckBox", "RzGroupBox1", {208, 64, 129, 17});
        row("RzGroupBox2", "TRzGroupBox", "TForm1", {0, 96, 377, 241});
        row("RzCheckList1", "TRzCheckList", "RzGroupBox2", {8, 16, 361, 217});
        row("RzGroupBox3", "TRzGroupBox", "TForm1", {0, 344, 377, 41});
        row("RzButton1", "TRzButton", "RzGroupBox3", {8, 10, 113, 25});
        row("RzButton2", "TRzButton", "RzGroupBox3", {128, 10, 121, 25});
        row("RzButton3", "TRzButton", "RzGroupBox3", {256, 10, 113, 25});
    }
    void controlsSitWhereTheFormPutsThem() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QWidget* control = form_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // The direct parent is compared, so a control laid over a group box but owned by the form
        // would fail even if it looked right.
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        // isVisible() is true only when every ancestor is shown as well, which is why init() shows
        // the form first.
        QVERIFY(control->isVisible());
    }

    void captionsHintsAndHelpContexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("helpContext");
        // The caption is decoded as UTF-8 because it holds Slovak letters, while the control names
        // are plain Latin-1. A null QString as the hint compares equal to an empty tooltip.
        auto row = [](const char* name, const char* caption, QString hint, int context) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << hint
                                << context;
        };
        // The leading space belongs to the caption and is compared like any other character.
        row("RzGroupBox1", " Nastavenia:", QString(), 20);
        row("RzButtonEdit1", "",
            QStringLiteral("Vyberte si kontrolovaný adresár.") + kCrLf +
                QStringLiteral("Stlačením tlačidla s tromi bodkami") + kCrLf +
                QStringLiteral("(alebo stlačením klávesy F2)") + kCrLf +
                QStringLiteral("si tento adresár môžete nalistovať."),
            20);
        // The text is compared with its '&', which marks the Alt key: here P, in "sú&bory" B and
        // in "P&remenovať" R. Moving an '&' in a caption also changes the rows of
        // altKeysPressTheirControls and, for the quit button, the Alt+U route of
        // quittingEndsTheProgram.
        row("RzCheckBox1", "Prehľadávať aj &podadresáre zadaného adresára",
            QStringLiteral("Chcete prehľadávať aj podadresáre?"), 20);
        row("RzCheckBox2", "Kontrolovať sú&bory",
            QStringLiteral("Chcete kontrolovať názvy súborov?"), 20);
        row("RzCheckBox3", "Kontrolovať &adresáre",
            QStringLiteral("Chcete kontrolovať názvy adresárov?"), 20);
        row("RzGroupBox2", " Výsledok:", QString(), 30);
        row("RzCheckList1", "",
            QStringLiteral("Zaškrtnuté názvy súborov budú premenované a v ich názvoch bude "
                           "odstránená diakritika"),
            30);
        row("RzGroupBox3", "", QString(), 40);
        // The three buttons have context 0, none of their own; F1 on them shows 40, the context of
        // the RzGroupBox3 around them.
        row("RzButton1", "&Skontrolovať adresár",
            QStringLiteral("Stlačte ak chcete skontrolovať zadaný adresár na výskyt súborov, "
                           "ktoré v názve obsahujú diakritiku"),
            0);
        row("RzButton2", "P&remenovať označené",
            QStringLiteral("Stlačte ak chcete označené (zaškrtnuté) súbory premenovať a tak z "
                           "nich odstrániť diakritiku"),
            0);
        row("RzButton3", "&Ukončiť program",
            QStringLiteral("Stlačte ak chcete ukončiť tento skvelý program"), 0);
    }
    void captionsHintsAndHelpContexts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, helpContext);
        QWidget* control = form_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // The edit and the check list are neither group box nor button, so their rows leave the
        // caption empty and it takes no part.
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(group->title(), caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), caption);
        }
        QCOMPARE(control->toolTip(), hint);
        QCOMPARE(plavun::vcl::HelpContextOf(control), helpContext);
    }

    // Holds the defaults that other tests build on: altKeysPressTheirControls needs no fixed
    // state, but a result list that started with items would change what the snapshots show.
    void everyRunStartsFromTheSameState() {
        TForm1& f = *form_;
        QCOMPARE(f.RzButtonEdit1->text(), QString());
        QCOMPARE(f.RzButtonEdit1->HostText(), std::string());
        QVERIFY(f.RzButtonEdit1->AltButton()->isVisible());
        // The expected value is written as std::size_t to have the type that Count() is compared
        // in.
        QCOMPARE(f.RzCheckList1->Items().Count(), std::size_t(0));
        QCOMPARE(f.RzCheckList1->ItemHeight(), 15);
        QVERIFY(!f.RzCheckBox1->isChecked());
        QVERIFY(f.RzCheckBox2->isChecked());
        QVERIFY(f.RzCheckBox3->isChecked());
        QVERIFY(f.RzButton1->isEnabled() && f.RzButton2->isEnabled() && f.RzButton3->isEnabled());
    }

    void windowHasItsCaptionSizePlaceAndLook() {
        TForm1& f = *form_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Plavun 1.0"));
        QCOMPARE(f.size(), QSize(377, 385));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(f.minimumSize(), QSize(377, 385));
        QCOMPARE(f.maximumSize(), QSize(377, 385));
        // pos() includes the window frame. The place is met only on a screen with room for it: 338
        // + 377 = 715 wide and 139 + 385 = 524 high, plus the frame.
        QCOMPARE(f.pos(), QPoint(338, 139));
        QCOMPARE(f.palette().color(QPalette::Window), f.palette().color(QPalette::Button));
        // Both sizes must be in the icon itself; one that holds only the large picture would be
        // scaled down for small uses.
        const QList<QSize> sizes = f.windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
        QCOMPARE(QString::fromLatin1(QApplication::style()->metaObject()->className()),
                 QStringLiteral("QWindowsStyle"));
        // Goes through all levels, so the inner parts of compound controls must have the form's
        // font as well.
        for (QWidget* control : f.findChildren<QWidget*>()) {
            QCOMPARE(control->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(control->font().pointSize(), 8);
        }
        // The checks above see only the font asked for. QFontInfo tells which font was really
        // found, and that can be Tahoma only where it is installed.
        if (tahomaLoaded_) {
            QCOMPARE(QFontInfo(f.RzButton1->font()).family(), QStringLiteral("Tahoma"));
            // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11 pixels; another
            // screen resolution gives another number.
            QCOMPARE(QFontInfo(f.RzButton1->font()).pixelSize(), 11);
        }
    }

    // Pictures of the window as it starts and with a result, into $PLAVUN_SNAPSHOT_DIR.
    void snapshots() {
        const QString dir = qEnvironmentVariable("PLAVUN_SNAPSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("PLAVUN_SNAPSHOT_DIR is not set");
        }
        TForm1& f = *form_;
        // save() returns false when the directory does not exist, and nothing here creates it.
        QVERIFY(f.grab().save(QDir(dir).filePath(QStringLiteral("plavun-form.png"))));
        f.RzButtonEdit1->setText(QStringLiteral("/home/jana/Dokumenty"));
        f.RzCheckBox1->setChecked(true);
        for (const char* path :
             {"/home/jana/Dokumenty/Účty", "/home/jana/Dokumenty/Účty/Január.ods",
              "/home/jana/Dokumenty/Žltý kôň.txt",
              "/home/jana/Dokumenty/Fotky/Výlet na Štrbské pleso.jpg"}) {
            f.RzCheckList1->Items().Add(path);
        }
        // CheckAll comes before the single SetChecked; the other way round it would tick that item
        // again and the picture would show no unticked one.
        f.RzCheckList1->Items().CheckAll();
        f.RzCheckList1->Items().SetChecked(2, false);
        QVERIFY(f.grab().save(QDir(dir).filePath(QStringLiteral("plavun-result.png"))));
    }

    void tabVisitsTheControlsInOrder() {
        TForm1& f = *form_;
        // The first control stands at the end again, so the loop also checks that Tab wraps round:
        // nine entries, eight key presses. The group boxes are absent because Tab passes them by.
        const QList<QWidget*> order{f.RzButtonEdit1, f.RzCheckBox1,  f.RzCheckBox2,
                                    f.RzCheckBox3,   f.RzCheckList1, f.RzButton1,
                                    f.RzButton2,     f.RzButton3,    f.RzButtonEdit1};
        f.RzButtonEdit1->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.RzButtonEdit1);
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to whatever has the focus now, as a real key press would, so each step
            // starts from the one before and a wrong turn stops the test at that point.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void f1ShowsTheFocusedControlsTopic_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("context");
        QTest::newRow("field") << "RzButtonEdit1" << 20;
        QTest::newRow("subdirectories") << "RzCheckBox1" << 20;
        QTest::newRow("files") << "RzCheckBox2" << 20;
        QTest::newRow("directories") << "RzCheckBox3" << 20;
        QTest::newRow("list") << "RzCheckList1" << 30;
        // The button's own context is 0, so this 40 can come only from its surroundings: the
        // request has to climb from the button to its group box.
        QTest::newRow("check") << "RzButton1" << 40;
        QTest::newRow("rename") << "RzButton2" << 40;
        QTest::newRow("quit") << "RzButton3" << 40;
    }
    void f1ShowsTheFocusedControlsTopic() {
        QFETCH(QString, name);
        QFETCH(int, context);
        // Made before the key is pressed and passed to nobody here: constructing it must be enough
        // for the request to reach it. A new one for each row starts with no calls recorded.
        RecordingHelpEngine help;
        QWidget* control = form_->findChild<QWidget*>(name);
        control->setFocus();
        // Makes sure the focus arrived, so that a wrong topic cannot be the result of F1 being
        // answered for another control.
        QCOMPARE(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_F1);
        // Exactly one request: a key handled by both the control and its parent would record two.
        QCOMPARE(help.shown.size(), 1);
        // The file name is the HelpFile that main() gives the application.
        QCOMPARE(help.shown[0], qMakePair(QStringLiteral("plavun.hlp"), context));
    }

    void altKeysPressTheirControls_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        // The letters are those after '&' in the captions. Alt+U is left to
        // quittingEndsTheProgram, since it closes the window.
        QTest::newRow("Alt+P") << int(Qt::Key_P) << "RzCheckBox1";
        QTest::newRow("Alt+B") << int(Qt::Key_B) << "RzCheckBox2";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << "RzCheckBox3";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << "RzButton1";
        QTest::newRow("Alt+R") << int(Qt::Key_R) << "RzButton2";
    }
    void altKeysPressTheirControls() {
        QFETCH(int, key);
        QFETCH(QString, name);
        auto* control = form_->findChild<QAbstractButton*>(name);
        // Only the key's way to the control is tested here, not what the button does.
        QObject::disconnect(control, nullptr, form_.get(), nullptr);
        // Read before the key, because the check boxes start in different states: RzCheckBox1 goes
        // from unchecked to checked, RzCheckBox2 the other way.
        const bool checked = control->isChecked();
        QSignalSpy clicks(control, &QAbstractButton::clicked);
        // The focus is in the text field, so the key must pass through it as a shortcut and not be
        // taken as typing.
        form_->RzButtonEdit1->setFocus();
        QTest::keyClick(form_->RzButtonEdit1, Qt::Key(key), Qt::AltModifier);
        // A shortcut presses the button through animateClick(), which sends clicked only after a
        // short delay, so an immediate comparison would still see 0.
        QTRY_COMPARE(clicks.size(), 1);
        // A check box must have flipped; a plain button is not checkable and stays unchecked.
        QCOMPARE(control->isChecked(), control->isCheckable() ? !checked : false);
    }

    // The quit button and the window's close box end the program at once, checked
    // items or not.
    void quittingEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Alt+U") << "Alt+U";
        QTest::newRow("close box") << "close box";
    }
    void quittingEndsTheProgram() {
        QFETCH(QString, how);
        TForm1& f = *form_;
        // Checked items stand for work not yet done, the state in which a program might be
        // expected to ask before closing.
        f.RzCheckList1->Items().Add("/tmp/Účty");
        f.RzCheckList1->Items().Add("/tmp/Žltý kôň.txt");
        f.RzCheckList1->Items().CheckAll();
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Runs once exec() below has started the event loop; closing the window before that would
        // leave no loop to end. The references it captures stay valid because exec() does not
        // return before it has run.
        QTimer::singleShot(0, &f, [&] {
            if (how == QLatin1String("button")) {
                QTest::mouseClick(f.RzButton3, Qt::LeftButton);
            } else if (how == QLatin1String("Alt+U")) {
                QTest::keyClick(f.RzButtonEdit1, Qt::Key_U, Qt::AltModifier);
            } else {
                // Closes the native window, as the window manager does, and so takes the way of
                // the close box instead of calling the widget directly. The handle exists because
                // init() has shown the form.
                f.windowHandle()->close();
            }
        });
        // Should the window stay, the loop is ended with another code.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        // 0 is the code of a normal quit after the last window closes; 1 comes from the time limit
        // above.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!f.isVisible());
        // One signal means the window was closed once, not again while the program was ending.
        QCOMPARE(lastClosed.size(), 1);
    }

    void scannerAndBrowserTakeTheirSettingsFromTheForm() {
        TForm1& f = *form_;
        QVERIFY(!f.ZarnDirScanner1.Recursive);
        // The scanner reports what it finds through these two handlers, so both must be set before
        // a scan is started.
        QVERIFY(f.ZarnDirScanner1.OnFileFind != nullptr);
        QVERIFY(f.ZarnDirScanner1.OnDirFind != nullptr);
        QCOMPARE(f.RzBalloonHints1.HintPause, 500);
        QCOMPARE(f.RzBalloonHints1.CaptionWidth, 250);
        QCOMPARE(f.LMDBrowseDlg1.CaptionTitle, QStringLiteral("Výber adresára"));
        QCOMPARE(f.LMDBrowseDlg1.Caption,
                 QStringLiteral("Vyberte si prosím adresár, v ktorom budú") + kCrLf +
                     QStringLiteral("vyhľadané súbory s diakritikou v názve."));
        QCOMPARE(f.LMDBrowseDlg1.StartFolder, bfoMyComputer);
        // Equality, not a test of single bits: the three options must be set and no others.
        QCOMPARE(f.LMDBrowseDlg1.Options, unsigned(doStatusText | doShowPath | doEnableOK));
    }

public:
    // Public so that main() can set it; it has to be done before qExec runs the tests. It stays
    // false where the font is missing, and the checks of the real font are then left out.
    bool tahomaLoaded_ = false;

private:
    std::unique_ptr<TForm1> form_;
};

int main(int argc, char** argv) {
    plavun::vcl::Application application(argc, argv);
    application.SetTitle(QStringLiteral("Plavun"));
    // Must be set before the tests run, as f1ShowsTheFocusedControlsTopic expects this name in
    // each request.
    application.HelpFile = QStringLiteral("plavun.hlp");
    plavun::app::UseClassicLook(application);
    FormTest test;
    // Asked only now because the font database needs the application object to exist.
    test.tahomaLoaded_ = QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
    return QTest::qExec(&test, argc, argv);
}
#include "FormTest.moc"
