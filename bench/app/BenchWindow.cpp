// Times the main window's check of a tree as a user sees it: the real form, shown, the
// tree's path typed into the folder box, "Prehľadávať aj podadresáre" checked, then
// Alt+S on the form, until the list has been painted with its items. In the same run,
// taking turns and alternating which goes first, the floor walker over the same tree
// and the parallel floor (its default threads, as many as the scanner's). Prints the
// medians, the ratios window/floor and window/parallel floor, and where the window's
// time goes:
//   press    Alt+S to the button's click (the button's animated press)
//   handler  the click handler: scan, filter and list fill, check all
//   paint    the handler's return to the list painted
// and, once a round, the form's scanner alone (no handlers) and the scanner filling a
// list that no view shows, so that the handler splits into scan, list and view.
//
// bench_window FLOOR_WALK PARALLEL_FLOOR TREE [RUNS]   (RUNS defaults to 5;
// PLAVUN_BENCH_SHOT=FILE.png saves the window as it was after the first check)

#include "app/AppLook.h"
#include "app/Unit1.h"
#include "checklist/CheckListData.h"
#include "commands/Commands.h"
#include "vcl/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The process's peak resident set so far.
double PeakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs the floor walker over `tree` with its output thrown away; the wall time.
double RunFloor(const std::string& floor, const std::string& tree) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = floor, argument = tree;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, floor.c_str(), &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", floor.c_str());
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Between(start, Clock::now());
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", floor.c_str());
        std::exit(2);
    }
    return seconds;
}

// Notes the button's click, the handler's return and the list's first paint after it.
class Watch : public QObject {
public:
    explicit Watch(TRzCheckList* list) : list_(list) {}
    // The list lays its rows out in batches after a change, so a paint can come before
    // any row is laid out and show an empty list: the paint that counts is the first
    // one with the top row laid out as it starts.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && handled && !painting) {
            ++paintsAfter;
            painting = list_->indexAt(QPoint(4, 4)).row() == 0;
        }
        return QObject::eventFilter(watched, event);
    }
    int paintsAfter = 0;
    bool clicked = false;
    bool handled = false;
    bool painting = false;
    Clock::time_point click, handlerDone;

private:
    TRzCheckList* list_;
};

struct WindowRun {
    double total = 0, press = 0, handler = 0, paint = 0;
    std::size_t listed = 0;
    int paints = 0; // the list's paints after the handler, the one with its items included
};

WindowRun RunWindow(TForm1& form, Watch& watch) {
    // An empty list and a quiet window to start from, as at the first check.
    form.RzCheckList1->Items().Clear();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    watch.clicked = watch.handled = watch.painting = false;
    watch.paintsAfter = 0;
    form.RzButtonEdit1->setFocus();

    // One pass of the event loop at a time, so that the clock is read as soon as the
    // pass that painted the list returns; the timer only wakes the loop for the guard.
    QTimer wake;
    wake.start(100);
    const auto start = Clock::now();
    QTest::keyClick(form.RzButtonEdit1, Qt::Key_S, Qt::AltModifier);
    while (!watch.painting) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (Between(start, Clock::now()) > 600) {
            std::fprintf(stderr, "the list was not painted with its items in ten minutes\n");
            std::exit(2);
        }
    }
    // The paint event was seen going in; the events that brought it return once the
    // list is painted and the window flushed.
    const auto painted = Clock::now();

    WindowRun run;
    run.total = Between(start, painted);
    run.press = Between(start, watch.click);
    run.handler = Between(watch.click, watch.handlerDone);
    run.paint = Between(watch.handlerDone, painted);
    run.listed = form.RzCheckList1->Items().Count();
    run.paints = watch.paintsAfter;
    return run;
}

// The form's scanner settings with no handler, then with the form's filter into a
// list no view shows.
double RunScanAlone(const std::string& tree) {
    TZarnDirScanner scanner;
    scanner.Directory = tree;
    scanner.Recursive = true;
    const auto start = Clock::now();
    scanner.Scan();
    return Between(start, Clock::now());
}

double RunScanIntoList(const std::string& tree, std::size_t* listed) {
    TZarnDirScanner scanner;
    plavun::checklist::CheckListData list;
    scanner.OnFileFind = [&list](TZarnDirScanner* sender, const TFileDirInfo& info) {
        plavun::commands::ListIfDiacritics(list, true, info, sender);
    };
    scanner.OnDirFind = scanner.OnFileFind;
    const auto start = Clock::now();
    list.BeginUpdate();
    scanner.Directory = tree;
    scanner.Recursive = true;
    scanner.Scan();
    list.CheckAll();
    list.EndUpdate();
    const double seconds = Between(start, Clock::now());
    *listed = list.Count();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_window FLOOR_WALK PARALLEL_FLOOR TREE [RUNS]\n");
        return 2;
    }
    const std::string floor = argv[1], parallelFloor = argv[2], tree = argv[3];
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;

    plavun::vcl::Application application(argc, argv);
    application.SetTitle(QStringLiteral("Plavun"));
    plavun::app::UseClassicLook(application);

    TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window did not show\n");
        return 2;
    }
    form.RzButtonEdit1->setFocus();
    QTest::keyClicks(form.RzButtonEdit1, QString::fromStdString(tree));
    if (!form.RzCheckBox1->isChecked()) {
        form.RzCheckBox1->click();
    }

    Watch watch(form.RzCheckList1);
    form.RzCheckList1->viewport()->installEventFilter(&watch);
    // The button's click reaches the form's handler first (it was connected when the
    // form was made); these two bracket it.
    QObject::connect(form.RzButton1, &QAbstractButton::released, &watch, [&watch] {
        watch.clicked = true;
        watch.click = Clock::now();
    });
    QObject::connect(form.RzButton1, &QAbstractButton::clicked, &watch, [&watch] {
        watch.handled = true;
        watch.handlerDone = Clock::now();
    });

    const double rssBefore = PeakRssBytes(); // the window shown, the list empty
    // One of each to warm the cache and the code.
    RunFloor(floor, tree);
    RunFloor(parallelFloor, tree);
    const WindowRun warm = RunWindow(form, watch);
    // Before the lists made outside the window below.
    const double windowPeak = PeakRssBytes();
    if (const char* shot = std::getenv("PLAVUN_BENCH_SHOT"); shot != nullptr && *shot != 0) {
        form.grab().save(QString::fromLocal8Bit(shot));
    }
    // The paint timed is one with the items in it: the list's first row sits at its top.
    if (warm.listed == 0 || form.RzCheckList1->indexAt(QPoint(4, 4)).row() != 0) {
        std::fprintf(stderr, "the list shows no items after the check (row %d at the top)\n",
                     form.RzCheckList1->indexAt(QPoint(4, 4)).row());
        return 2;
    }

    std::vector<int> paintCounts;
    std::vector<double> floors, parallelFloors, totals, presses, handlers, paints, scans, lists;
    std::size_t listed = warm.listed, listedAlone = 0;
    for (int round = 0; round < runs; ++round) {
        const auto window = [&] {
            const WindowRun run = RunWindow(form, watch);
            totals.push_back(run.total);
            presses.push_back(run.press);
            handlers.push_back(run.handler);
            paints.push_back(run.paint);
            paintCounts.push_back(run.paints);
            listed = run.listed;
        };
        if (round % 2 == 0) {
            window();
            floors.push_back(RunFloor(floor, tree));
            parallelFloors.push_back(RunFloor(parallelFloor, tree));
        } else {
            parallelFloors.push_back(RunFloor(parallelFloor, tree));
            floors.push_back(RunFloor(floor, tree));
            window();
        }
        scans.push_back(RunScanAlone(tree));
        lists.push_back(RunScanIntoList(tree, &listedAlone));
    }

    const double window = Median(totals), floorTime = Median(floors);
    const double parallelTime = Median(parallelFloors);
    std::printf("listed: %zu items in the window (%zu by the scanner alone)\n", listed,
                listedAlone);
    std::printf("medians of %d runs each, taking turns:\n", runs);
    std::printf("  window   %8.4f s   Alt+S to the list painted\n", window);
    std::printf("  floor    %8.4f s   floor walker over the same tree\n", floorTime);
    std::printf("  pfloor   %8.4f s   the parallel floor over the same tree\n", parallelTime);
    std::printf("  ratio    %8.3f     window / floor (target <= 0.30)\n", window / floorTime);
    std::printf("  ratio    %8.3f     window / parallel floor\n", window / parallelTime);
    std::printf("the window's time:\n");
    std::printf("  press    %8.4f s   Alt+S to the button's click (its animated press)\n",
                Median(presses));
    std::printf("  handler  %8.4f s   scan, filter, list fill, check all\n", Median(handlers));
    std::printf("  paint    %8.4f s   the handler's return to the list painted\n", Median(paints));
    std::printf("  (the list was painted %d time(s) after the handler, the last with its rows; "
                "median)\n",
                int(Median(std::vector<double>(paintCounts.begin(), paintCounts.end()))));
    std::printf("  without the press: %.4f s, %.3f of the floor\n", window - Median(presses),
                (window - Median(presses)) / floorTime);
    std::printf("the handler, from the same settings outside the window:\n");
    std::printf("  scan     %8.4f s   the scanner alone, no handlers (%.3f of the floor)\n",
                Median(scans), Median(scans) / floorTime);
    std::printf("  list     %8.4f s   the scanner filling a list no view shows\n", Median(lists));
    std::printf("  view     %8.4f s   the handler less that (the view following the list)\n",
                Median(handlers) - Median(lists));
    const double grown = (windowPeak - rssBefore) / static_cast<double>(warm.listed);
    std::printf("memory: the process's peak grew by %.1f bytes per listed item from the "
                "window shown with an empty list\n",
                grown);
    std::printf("RESULT window=%.4f floor=%.4f pfloor=%.4f ratio=%.3f ratio_pfloor=%.3f "
                "listed=%zu peak_growth_per_item=%.1f\n",
                window, floorTime, parallelTime, window / floorTime, window / parallelTime, listed,
                grown);
    return 0;
}
