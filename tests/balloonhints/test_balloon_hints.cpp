// The hint rules, driven through real widgets: when a balloon shows and goes, that it
// replaces Qt's tooltip, never takes the focus and shows its text as plain text. The
// hints' pauses run on a clock the test moves; Qt's own tooltip timer is made short.

#define QTEST_QPA_MOUSE_HANDLING // mouse events through the window, with enter and leave

#include "ManualTimers.h"
#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/BalloonWindow.h"
#include "balloonhints/RzBalloonHints.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <vector>

using plavun::balloon::BalloonWindow;
using plavun::balloon::test::ManualTimers;

namespace {
constexpr int kShows = 5000; // generous: a balloon shows well within this
constexpr int kGoes = 8000;  // and goes well within this

// Qt shows its own tooltip this many real milliseconds after the mouse stops, and the
// tests wait a few times as long to see that it does not.
constexpr int kQtTooltipWakeUp = 10;
constexpr int kQtTooltipWait = 100;

// When the balloon window shows and hides, in real milliseconds since the watch began.
// It waits in an event loop of its own, which runs timers as they fall due (QTest's
// waits sleep between rounds of events, which makes timers late).
class BalloonWatch : public QObject {
public:
    BalloonWatch() {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~BalloonWatch() override { qApp->removeEventFilter(this); }
    double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

    // Runs the event loop until the balloon has shown `shows` and hidden `hides` times
    // in all, for `limit` ms at most; whether it has.
    bool WaitFor(std::size_t shows, std::size_t hides, int limit) {
        const auto done = [&] { return Shown.size() >= shows && Hidden.size() >= hides; };
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(limit);
        loop_ = &loop;
        while (!done() && timeout.isActive()) {
            loop.exec();
        }
        loop_ = nullptr;
        return done();
    }

    std::vector<double> Shown;
    std::vector<double> Hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() == QLatin1String("RzBalloonHintWindow") &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            if (event->type() == QEvent::Show) {
                Shown.push_back(Now());
            } else if (event->type() == QEvent::Hide) {
                Hidden.push_back(Now());
            }
            if (loop_ != nullptr) {
                loop_->quit();
            }
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    QEventLoop* loop_ = nullptr;
};

class QuickTooltipStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return kQtTooltipWakeUp;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};
} // namespace

class BalloonHintsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsAfterRestInsteadOfTooltip_data();
    void showsAfterRestInsteadOfTooltip();
    void groupBoxHasNone();
    void hides_data();
    void hides();
    void movingOnShowsQuickly_data();
    void movingOnShowsQuickly();
    void keepsItsTimes();
    void keepsItsTimesOnTheEventLoop();
    void neverTakesTheFocus();
    void markupShownAsPlainText();
    void looksLikeASpeechBubble();

private:
    BalloonWindow* Balloon() const { return static_cast<BalloonWindow*>(hints_->CurrentBalloon()); }
    void RestOn(QWidget* widget) { QTest::mouseMove(widget, widget->rect().center()); }
    // Lets time pass on the hints' clock until `done` holds, `limit` ms at most.
    template <class Done> bool PassUntil(Done done, int limit) {
        return clock_->AdvanceUntil(done, limit);
    }
    void Pass(int ms) { clock_->Advance(ms); }

    std::shared_ptr<ManualTimers> clock_;

    std::unique_ptr<QWidget> window_;
    QPushButton* buttonA_ = nullptr;
    QPushButton* buttonB_ = nullptr;
    QGroupBox* group_ = nullptr;
    QCheckBox* check_ = nullptr;
    QWidget* container_ = nullptr; // has a hint; its child field has none
    QLineEdit* innerField_ = nullptr;
    QLineEdit* markup_ = nullptr;
    TRzBalloonHints* hints_ = nullptr;
};

void BalloonHintsTest::initTestCase() {
    QApplication::setStyle(new QuickTooltipStyle);
}

void BalloonHintsTest::init() {
    clock_ = std::make_shared<ManualTimers>();
    window_ = std::make_unique<QWidget>();
    window_->setGeometry(100, 200, 420, 260);
    buttonA_ = new QPushButton(QStringLiteral("A"), window_.get());
    buttonA_->setGeometry(10, 10, 100, 25);
    buttonA_->setToolTip(QStringLiteral("Hint A"));
    buttonB_ = new QPushButton(QStringLiteral("B"), window_.get());
    buttonB_->setGeometry(230, 10, 100, 25);
    buttonB_->setToolTip(QStringLiteral("Hint B"));
    group_ = new QGroupBox(QStringLiteral("Group"), window_.get());
    group_->setGeometry(10, 50, 300, 100);
    check_ = new QCheckBox(QStringLiteral("C"), group_);
    check_->setGeometry(10, 20, 100, 17);
    check_->setToolTip(QStringLiteral("Hint C"));
    container_ = new QWidget(window_.get());
    container_->setGeometry(10, 160, 300, 30);
    container_->setToolTip(QStringLiteral("Hint of the container"));
    innerField_ = new QLineEdit(container_);
    innerField_->setGeometry(0, 0, 200, 30);
    markup_ = new QLineEdit(window_.get());
    markup_->setGeometry(10, 200, 200, 25);
    markup_->setToolTip(QStringLiteral("<b>x</b>"));
    hints_ = new TRzBalloonHints(window_.get(), clock_);

    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QTest::mouseMove(window_.get(), QPoint(400, 250)); // empty corner, no hint
}

void BalloonHintsTest::cleanup() {
    window_.reset();
    hints_ = nullptr;
    clock_.reset();
}

void BalloonHintsTest::showsAfterRestInsteadOfTooltip_data() {
    QTest::addColumn<QString>("under");   // the widget the mouse rests on
    QTest::addColumn<QString>("control"); // the one whose hint shows
    QTest::addColumn<QString>("text");
    QTest::newRow("button") << "A"
                            << "A"
                            << "Hint A";
    QTest::newRow("check box in a group box") << "C"
                                              << "C"
                                              << "Hint C";
    QTest::newRow("child without a hint of a control with one") << "inner"
                                                                << "container"
                                                                << "Hint of the container";
}

void BalloonHintsTest::showsAfterRestInsteadOfTooltip() {
    QFETCH(QString, under);
    QFETCH(QString, control);
    QFETCH(QString, text);
    const QHash<QString, QWidget*> widgets{
        {"A", buttonA_}, {"C", check_}, {"inner", innerField_}, {"container", container_}};
    QWidget* widget = widgets.value(under);
    const QPoint local = widget->rect().center();
    QTest::mouseMove(widget, local);
    QVERIFY(hints_->CurrentBalloon() == nullptr);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    QCOMPARE(hints_->CurrentControl(), widgets.value(control));
    QCOMPARE(Balloon()->Layout().Lines, QStringList{text});

    // Beside the pointer, above and to the right of it (the window has room there).
    const QPoint cursor = widget->mapToGlobal(local);
    QCOMPARE(Balloon()->geometry().bottomLeft(), cursor + QPoint(1, -1));
    QVERIFY(Balloon()->TailLeft() && Balloon()->TailBottom());

    // Qt's tooltip, asked for or left to its own timer, does not show.
    QHelpEvent help(QEvent::ToolTip, local, cursor);
    QVERIFY(QApplication::sendEvent(widget, &help));
    Pass(1000);
    QTest::qWait(kQtTooltipWait);
    QVERIFY(!QToolTip::isVisible());
    QVERIFY(hints_->CurrentBalloon() != nullptr);
}

void BalloonHintsTest::groupBoxHasNone() {
    QTest::mouseMove(group_, QPoint(200, 60));
    Pass(1500);
    QTest::qWait(kQtTooltipWait);
    QVERIFY(hints_->CurrentBalloon() == nullptr);
    QVERIFY(!QToolTip::isVisible());
}

void BalloonHintsTest::hides_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("key press") << "key";
    QTest::newRow("key press in another window") << "other window key";
    QTest::newRow("mouse click") << "click";
    QTest::newRow("wheel turn") << "wheel";
    QTest::newRow("leaving the control") << "leave";
    QTest::newRow("leaving for another window") << "other window";
    QTest::newRow("leaving the application's windows") << "leave event";
    QTest::newRow("time out") << "wait";
}

void BalloonHintsTest::hides() {
    QFETCH(QString, how);
    QWidget other;
    other.setGeometry(600, 50, 100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    const QPoint centre = buttonA_->rect().center();
    bool stillOnControl = true;
    if (how == "key") {
        QTest::keyClick(buttonA_, Qt::Key_X);
    } else if (how == "other window key") {
        QTest::keyClick(&other, Qt::Key_Shift);
    } else if (how == "click") {
        QTest::mouseClick(buttonA_, Qt::LeftButton, {}, centre);
    } else if (how == "wheel") {
        QWheelEvent wheel(centre, buttonA_->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(buttonA_, &wheel);
    } else if (how == "leave") {
        QTest::mouseMove(window_.get(), QPoint(400, 250));
        stillOnControl = false;
    } else if (how == "other window") {
        QTest::mouseMove(&other, QPoint(50, 50));
        stillOnControl = false;
    } else if (how == "leave event") {
        QEvent leave(QEvent::Leave); // sent when the pointer leaves the windows
        QApplication::sendEvent(buttonA_, &leave);
        stillOnControl = false;
    }
    if (how != "wait") {
        QVERIFY(hints_->CurrentBalloon() == nullptr);
    }
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() == nullptr; }, kGoes));

    // It does not come back while the pointer stays, even when it moves a little.
    if (stillOnControl) {
        QTest::mouseMove(buttonA_, centre + QPoint(2, 1));
    }
    Pass(1500);
    QVERIFY(hints_->CurrentBalloon() == nullptr);
}

void BalloonHintsTest::movingOnShowsQuickly_data() {
    QTest::addColumn<bool>("acrossAGap");
    QTest::newRow("straight to the next control") << false;
    QTest::newRow("across space without a hint") << true;
}

void BalloonHintsTest::movingOnShowsQuickly() {
    QFETCH(bool, acrossAGap);
    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));

    // With the first pause far longer than the test waits, only the short pause for
    // moving on can show the next balloon in time.
    hints_->HintPause = 600000;
    if (acrossAGap) {
        QTest::mouseMove(window_.get(), QPoint(170, 22));
    }
    RestOn(buttonB_);
    QVERIFY(hints_->CurrentControl() != buttonA_);
    PassUntil([&] { return hints_->CurrentControl() == buttonB_; }, kShows);
    QCOMPARE(hints_->CurrentControl(), buttonB_);
    QCOMPARE(Balloon()->Layout().Lines, QStringList{"Hint B"});

    // Once a key has put the balloon away, arriving at a control waits the full pause.
    QTest::keyClick(buttonB_, Qt::Key_Shift);
    QVERIFY(hints_->CurrentBalloon() == nullptr);
    RestOn(check_);
    Pass(1500);
    QVERIFY(hints_->CurrentBalloon() == nullptr);
}

// To the millisecond on the hints' clock: shown 500 ms after the mouse comes to rest,
// gone 2,500 ms later, and shown 50 ms after moving on from a control whose balloon
// was showing.
void BalloonHintsTest::keepsItsTimes() {
    const long long rest = clock_->Now();
    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    QCOMPARE(clock_->Now() - rest, 500LL);
    const long long shown = clock_->Now();
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() == nullptr; }, kGoes));
    QCOMPARE(clock_->Now() - shown, 2500LL);

    QTest::mouseMove(window_.get(), QPoint(400, 250));
    Pass(1000);
    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    const long long movedOn = clock_->Now();
    RestOn(buttonB_);
    QVERIFY(PassUntil([&] { return hints_->CurrentControl() == buttonB_; }, kShows));
    QCOMPARE(clock_->Now() - movedOn, 50LL);
}

// The program's own timers, on the event loop and a real clock: precise timers, which
// never fire early and keep to the millisecond where the machine is idle. On a loaded
// machine they may fire late, so the measure is only held to a loose upper bound; the
// times measured are printed.
void BalloonHintsTest::keepsItsTimesOnTheEventLoop() {
    delete hints_;
    hints_ = new TRzBalloonHints(window_.get());
    const QList<QTimer*> timers = hints_->findChildren<QTimer*>();
    QCOMPARE(timers.size(), 3);
    for (const QTimer* timer : timers) {
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    }

    BalloonWatch watch;
    const double rest = watch.Now();
    RestOn(buttonA_);
    QVERIFY(watch.WaitFor(1, 1, kShows + kGoes));
    QCOMPARE(watch.Shown.size(), std::size_t(1));
    const double showing = watch.Shown[0] - rest;
    const double shownFor = watch.Hidden[0] - watch.Shown[0];

    QTest::mouseMove(window_.get(), QPoint(400, 250));
    QTest::qWait(700);
    RestOn(buttonA_);
    QVERIFY(watch.WaitFor(2, 1, kShows));
    RestOn(buttonB_);
    QVERIFY(watch.WaitFor(3, 2, kShows));
    const double movingOn = watch.Shown[2] - watch.Hidden[1];
    qInfo("shown after %.1f ms, for %.1f ms; after moving on, shown after %.1f ms", showing,
          shownFor, movingOn);

    QVERIFY2(showing >= 500 && showing < 1000, qPrintable(QString::number(showing)));
    QVERIFY2(shownFor >= 2500 && shownFor < 3500, qPrintable(QString::number(shownFor)));
    QVERIFY2(movingOn >= 50 && movingOn < 450, qPrintable(QString::number(movingOn)));
}

void BalloonHintsTest::neverTakesTheFocus() {
    markup_->setFocus();
    QTRY_VERIFY(window_->isActiveWindow());
    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    Pass(200);
    QWidget* balloon = hints_->CurrentBalloon();
    QVERIFY(QApplication::activeWindow() == window_.get());
    QVERIFY(QApplication::focusWidget() == markup_);
    QVERIFY(!balloon->isActiveWindow());
    QVERIFY(balloon->focusPolicy() == Qt::NoFocus);
    const Qt::WindowFlags flags = balloon->windowFlags();
    QVERIFY((flags & Qt::WindowType_Mask) == Qt::ToolTip);
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(balloon->testAttribute(Qt::WA_ShowWithoutActivating));
}

void BalloonHintsTest::markupShownAsPlainText() {
    RestOn(markup_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    const auto& layout = Balloon()->Layout();
    QCOMPARE(layout.Lines, QStringList{"<b>x</b>"});
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance("<b>x</b>");
    QVERIFY(qAbs(layout.TextSize.width() - width) <= 1);
}

void BalloonHintsTest::looksLikeASpeechBubble() {
    buttonA_->setToolTip(QString::fromUtf8(
        "Stlačte ak chcete skontrolovať zadaný adresár na výskyt súborov, ktoré v názve "
        "obsahujú diakritiku"));
    RestOn(buttonA_);
    QVERIFY(PassUntil([&] { return hints_->CurrentBalloon() != nullptr; }, kShows));
    BalloonWindow* balloon = Balloon();
    const QImage image = balloon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString path = QDir::temp().filePath(QStringLiteral("plavun-balloon.png"));
    QVERIFY(image.save(path));
    qInfo("balloon rendered to %s", qPrintable(path));

    const auto shape =
        plavun::balloon::ShapeOf(image.size(), balloon->TailLeft(), balloon->TailBottom());
    const QColor face = balloon->palette().color(QPalette::ToolTipBase);
    const QColor outline = balloon->palette().color(QPalette::Dark);
    auto at = [&](QPointF p) { return image.pixelColor(p.toPoint()); };
    // Rounded corners: outside them nothing is drawn.
    QCOMPARE(at(shape.Box.topLeft()).alpha(), 0);
    QCOMPARE(at(shape.Box.topRight()).alpha(), 0);
    // The box's face and its outline, midway along its top edge.
    QCOMPARE(at(QPointF(shape.Box.center().x(), shape.Box.top() + 3)), face);
    QCOMPARE(at(QPointF(shape.Box.center().x(), shape.Box.top())).rgb(), outline.rgb());
    // The tail: two filled circles with nothing between them and the far corner.
    QCOMPARE(at(shape.NearCircle.center()), face);
    QCOMPARE(at(shape.FarCircle.center()), face);
    QCOMPARE(at(QPointF(image.width() - 1, image.height() - 1)).alpha(), 0);
    QCOMPARE(at(QPointF(shape.NearCircle.right() + 3, shape.NearCircle.center().y())).alpha(), 0);
}

QTEST_MAIN(BalloonHintsTest)
#include "test_balloon_hints.moc"
