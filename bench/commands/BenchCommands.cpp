// Times the check and rename commands on a generated tree and the result list on a
// million items, printing each figure beside the peer it is measured against:
//   check (scan, filter, fill, check all) over a bare scan of the same tree,
//   the bytes the list holds per item, its paths included,
//   filling a list of 1,000,000 items and painting it the first time,
//   the rename engine's renames per second in both orders, with the journal and
//   without, each against a bare renameat2 loop over the same entries in the same
//   directories; children first on several threads, and the undo of such a run parents
//   first, against the same single-thread loop.
//
// bench_commands [ENTRIES [RENAMES]]   (defaults 200000 and 100000; the trees go to a
// temporary directory)

#include "checklist/CheckListData.h"
#include "commands/Commands.h"
#include "raize/RzControls.h"
#include "rename/Journal.h"
#include "rename/JournalKey.h"
#include "rename/RenameEngine.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// The journals here are authenticated as a run's are, under a key of the benchmark's.
const plavun::rename::JournalKey& BenchKey() {
    static const plavun::rename::JournalKey key =
        plavun::rename::JournalKey::FromSecret(std::string(32, '\x42'));
    return key;
}
plavun::rename::JournalTrust BenchTrust() {
    plavun::rename::JournalTrust trust;
    trust.Key = &BenchKey();
    return trust;
}
plavun::rename::JournalHeader BenchHeader(const std::string& root, const char* order) {
    plavun::rename::JournalHeader header;
    header.OldBase = root;
    header.NewBase = root;
    header.Order = order;
    header.Started = "-";
    return header;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Touch(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    }
}

// About `entries` entries, 50 files to a directory, three levels, one file name in
// three with diacritics. Directory names stay plain so that every listed entry can be
// renamed in one run and the rename rate counts only renames that happen.
void BuildTree(const std::string& root, std::size_t entries) {
    std::size_t made = 0, serial = 0;
    auto name = [&](const char* stem) {
        ++serial;
        const bool marked = serial % 3 == 0 && stem[0] == 'f';
        return (marked ? std::string("Žltý_") : std::string("plain_")) + stem +
               std::to_string(serial);
    };
    for (int a = 0; made < entries; ++a) {
        const std::string da = root + "/" + name("a");
        mkdir(da.c_str(), 0755);
        ++made;
        for (int b = 0; b < 20 && made < entries; ++b) {
            const std::string db = da + "/" + name("b");
            mkdir(db.c_str(), 0755);
            ++made;
            for (int f = 0; f < 50 && made < entries; ++f, ++made) {
                Touch(db + "/" + name("f") + ".txt");
            }
        }
    }
}

template <class F> double MedianOf(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(Seconds(start));
    }
    return Median(times);
}

// Records each step in a journal, as plavun-cli does.
class Journaling : public plavun::rename::RenameObserver {
public:
    explicit Journaling(plavun::rename::JournalWriter* journal) : journal_(journal) {}
    bool Starting(std::size_t index, const plavun::rename::PlanStep& step,
                  std::string_view oldName) override {
        return journal_ == nullptr || journal_->Intent(index + 1, false, oldName, step.NewName);
    }
    void Renamed(std::size_t index, const plavun::rename::PlanStep&, std::string_view) override {
        if (journal_ != nullptr) {
            journal_->Done(index + 1);
        }
    }
    void Failed(std::size_t index, const plavun::rename::PlanStep&, std::string_view,
                const plavun::Result<void>& result) override {
        ++failures;
        if (journal_ != nullptr) {
            journal_->Failed(index + 1, result.Error().Code, result.Error().Reason);
        }
    }
    std::size_t failures = 0;

private:
    plavun::rename::JournalWriter* journal_;
};

// Renames `from[i]` to `to[i]` with renameat2 and no-replace, as fast as it goes.
// Every timed loop starts with the disk caught up (sync), so that one run's
// write-back does not fall into the next.
double BareLoop(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    sync();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < from.size(); ++i) {
        syscall(SYS_renameat2, AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), 1u);
    }
    return Seconds(start);
}

// The same loop with one write(2) of `recordSize` bytes to `fd` before each rename:
// what any journal that hands each intent to the kernel before its rename costs at the
// least.
double BareLoopWithWrites(const std::vector<std::string>& from, const std::vector<std::string>& to,
                          int fd, std::size_t recordSize) {
    const std::string record(recordSize, 'x');
    sync();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (write(fd, record.data(), record.size()) < 0) {
            break;
        }
        syscall(SYS_renameat2, AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), 1u);
    }
    return Seconds(start);
}

// `count` files with diacritics, 50 to a plain directory: the engine renames them all
// (the window's order and children first give the same new names here), each run
// followed by a bare loop that puts them back, so that every engine run has a bare
// run over the same entries beside it, taking turns. Medians of kRuns.
constexpr int kRuns = 5;

void RenameBench(const std::string& root, std::size_t count) {
    namespace rn = plavun::rename;

    mkdir(root.c_str(), 0755);
    std::vector<std::string> oldNames, newNames;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string dir = root + "/plain_d" + std::to_string(i / 50);
        if (i % 50 == 0) {
            mkdir(dir.c_str(), 0755);
        }
        oldNames.push_back(dir + "/Žltý kôň " + std::to_string(i) + ".txt");
        newNames.push_back(dir + "/Zlty kon " + std::to_string(i) + ".txt");
        Touch(oldNames.back());
    }
    const auto listOf = [&](const std::vector<std::string>& names,
                            plavun::checklist::CheckListData& list) {
        list.Clear();
        for (const std::string& name : names) {
            list.Add(name);
        }
        list.CheckAll();
    };
    int serial = 0;
    double lastSync = 0; // the end record and final sync of the last engine run
    // One engine run over the tree in `order`, journaled or not, on `threads` threads
    // (1: the run the window makes, one step after another); the tree is put back by a
    // bare loop. Gives {engine seconds, bare seconds}.
    const auto engineRun = [&](rn::Order order, bool journaled, unsigned threads) {
        plavun::checklist::CheckListData list;
        listOf(oldNames, list);
        std::unique_ptr<rn::JournalWriter> journal;
        if (journaled) {
            int error = 0;
            journal = rn::JournalWriter::Create(
                root + "/run" + std::to_string(++serial) + ".journal", BenchKey(), error);
            journal->Header(BenchHeader(root, "window"));
        }
        Journaling observer(journal.get());
        sync();
        const auto start = Clock::now();
        if (threads == 1) {
            rn::RunRenames(list, root, order, observer);
        } else {
            rn::RunPlan(list, rn::MakePlan(list, order), rn::BasesFor(root, order), order, observer,
                        threads);
        }
        const auto ending = Clock::now();
        if (journal) {
            journal->End(count - observer.failures, observer.failures, "");
        }
        const double engine = Seconds(start);
        lastSync = Seconds(ending);
        if (journal) {
            unlink(journal->Path().c_str());
        }
        if (observer.failures != 0) {
            std::printf("  (%zu renames failed)\n", observer.failures);
        }
        return std::pair{engine, BareLoop(newNames, oldNames)};
    };
    const auto report = [&](const char* what, rn::Order order, bool journaled, double target) {
        std::vector<double> engine, bare, syncs;
        for (int i = 0; i < kRuns; ++i) {
            const auto [e, b] = engineRun(order, journaled, 1);
            engine.push_back(e);
            bare.push_back(b);
            syncs.push_back(lastSync);
        }
        const double e = Median(engine), b = Median(bare);
        std::printf("rename, %s: %.0f per second, bare renameat2 %.0f per second, ratio %.2f "
                    "(target >= %.2f)",
                    what, double(count) / e, double(count) / b, b / e, target);
        if (journaled) {
            std::printf("; the final sync %.3f s of %.3f s", Median(syncs), e);
        }
        std::printf("\n");
    };
    // Children first on several threads: its time over the bare single-thread loop's.
    const auto parallel = [&](unsigned threads, bool journaled, double target) {
        std::vector<double> engine, bare;
        for (int i = 0; i < kRuns; ++i) {
            const auto [e, b] = engineRun(rn::Order::ChildrenFirst, journaled, threads);
            engine.push_back(e);
            bare.push_back(b);
        }
        const double e = Median(engine), b = Median(bare);
        std::printf("rename, children first on %u threads%s, %s: %.0f per second, bare "
                    "renameat2 on one thread %.0f per second, time ratio %.2f",
                    threads == 0 ? rn::DefaultRenameThreads() : threads,
                    threads == 0 ? " (the default)" : "", journaled ? "journal" : "no journal",
                    double(count) / e, double(count) / b, e / b);
        if (target > 0) {
            std::printf(" (target <= %.2f)", target);
        }
        std::printf("\n");
    };
    std::printf("renames: %zu files, 50 to a directory\n", count);
    BareLoop(oldNames, newNames); // warms the caches
    BareLoop(newNames, oldNames);
    report("window order, no journal", rn::Order::Window, false, 0.95);
    report("children first, no journal", rn::Order::ChildrenFirst, false, 0.95);
    // A record of the journal's size, and one of 16 bytes (what a record naming its
    // step by number only would take): whether a smaller record would pay.
    for (const std::size_t recordSize :
         {std::size_t(2 * oldNames.front().size() + 24), std::size_t(16)}) {
        std::vector<double> written, bare;
        for (int i = 0; i < kRuns; ++i) {
            const std::string path = root + "/writes" + std::to_string(i);
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            written.push_back(BareLoopWithWrites(oldNames, newNames, fd, recordSize));
            close(fd);
            unlink(path.c_str());
            bare.push_back(BareLoop(newNames, oldNames));
        }
        std::printf("the floor of a journal: bare renameat2 with one write(2) of %zu bytes "
                    "before each, %.0f per second, ratio %.2f\n",
                    recordSize, double(count) / Median(written), Median(bare) / Median(written));
    }
    report("window order, journal", rn::Order::Window, true, 0.85);
    report("children first, journal", rn::Order::ChildrenFirst, true, 0.85);
    parallel(0, true, 0.40);
    parallel(0, false, 0.40);
    for (const unsigned threads : {2U, 4U, 6U, 8U, 12U, 16U}) {
        parallel(threads, true, 0);
    }

    // An undo as plavun-cli makes it: the journal read back, its renames reverted
    // last first through the engine, with a journal of its own; the run's children
    // first, so the undo's parents first on the default threads.
    std::vector<double> undo, bare, reading, readOnly;
    for (int i = 0; i < kRuns; ++i) {
        plavun::checklist::CheckListData list;
        listOf(oldNames, list);
        const std::string path = root + "/undone" + std::to_string(i) + ".journal";
        int error = 0;
        auto journal = rn::JournalWriter::Create(path, BenchKey(), error);
        journal->Header(BenchHeader(root, "children-first"));
        Journaling forward(journal.get());
        rn::RunRenames(list, root, rn::Order::ChildrenFirst, forward);
        journal->End(count, 0, "");
        journal.reset();

        sync();
        const auto start = Clock::now();
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            bytes.resize(std::size_t(in.tellg()));
            in.seekg(0);
            in.read(bytes.data(), std::streamsize(bytes.size()));
        }
        const double bytesRead = Seconds(start);
        rn::Journal read;
        if (rn::ParseJournal(bytes, read, BenchTrust())) {
            std::printf("the journal does not read back\n");
            return;
        }
        plavun::checklist::CheckListData back;
        std::vector<rn::PlanStep> plan;
        for (auto it = read.Steps.rbegin(); it != read.Steps.rend(); ++it) {
            if (it->State == rn::StepState::Done) {
                plan.push_back({back.Count(), it->Old});
                back.Add(it->New);
            }
        }
        back.CheckAll();
        reading.push_back(Seconds(start));
        readOnly.push_back(bytesRead);
        auto undoJournal = rn::JournalWriter::Create(
            root + "/undo" + std::to_string(i) + ".journal", BenchKey(), error);
        undoJournal->Header(BenchHeader(root, "undo"));
        Journaling observer(undoJournal.get());
        rn::RunPlanParentsFirst(back, plan, {root, root}, observer, 0);
        undoJournal->End(plan.size() - observer.failures, observer.failures, "");
        undo.push_back(Seconds(start));
        unlink(path.c_str());
        unlink(undoJournal->Path().c_str());
        if (observer.failures != 0 || plan.size() != count) {
            std::printf("  (undo: %zu of %zu failed)\n", observer.failures, plan.size());
        }
        bare.push_back(BareLoop(oldNames, newNames));
        BareLoop(newNames, oldNames);
    }
    std::printf("undo of %zu renames (journal read, renames reverted parents first on %u "
                "threads, journaled): %.0f per second, bare renameat2 on one thread %.0f per "
                "second, time ratio %.2f; reading the journal and making the plan %.3f s "
                "(reading the bytes %.3f s) of %.3f s\n",
                count, rn::DefaultRenameThreads(), double(count) / Median(undo),
                double(count) / Median(bare), Median(undo) / Median(bare), Median(reading),
                Median(readOnly), Median(undo));
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    const std::size_t renameEntries = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::string root = (std::filesystem::temp_directory_path() / "plavun-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    BuildTree(root, entries);

    // The check against a bare scan, taking turns, median of five each.
    TZarnDirScanner bare;
    bare.Directory = root;
    bare.Recursive = true;
    std::size_t found = 0;
    bare.OnFileFind = bare.OnDirFind = [&](TZarnDirScanner*, const TFileDirInfo&) { ++found; };
    TZarnDirScanner scanner;
    plavun::checklist::CheckListData list;
    plavun::commands::ListFindsInto(scanner, list, {[] { return true; }, [] { return true; }, {}});
    std::size_t boxes = 0;
    const plavun::commands::ErrorSink sink = [&](const std::string&) { ++boxes; };
    std::vector<double> scanTimes, checkTimes;
    for (int i = 0; i < 5; ++i) {
        found = 0;
        scanTimes.push_back(MedianOf(1, [&] { bare.Scan(); }));
        checkTimes.push_back(
            MedianOf(1, [&] { plavun::commands::RunCheck(root, true, scanner, list, sink); }));
    }
    std::size_t pathBytes = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        pathBytes += list.Text(i).size();
    }
    std::printf("tree: %zu entries, %zu with diacritics\n", found, list.Count());
    std::printf("check: %.3f s, bare scan: %.3f s, ratio %.2f (target <= 1.15)\n",
                Median(checkTimes), Median(scanTimes), Median(checkTimes) / Median(scanTimes));
    std::printf("list: %.1f bytes per item, the paths' pieces included (%.1f path bytes per "
                "item, %zu in all)\n",
                double(list.HeldBytes()) / double(list.Count()),
                double(pathBytes) / double(list.Count()), pathBytes);

    // A million paths, as a scan would have them, into the window's list, then its
    // first paint.
    {
        std::vector<std::string> paths;
        paths.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            paths.push_back("/home/jana/Dokumenty/Účty/2024/faktúra č. " + std::to_string(i) +
                            ".pdf");
        }
        TRzCheckList view;
        view.resize(361, 217);
        const auto start = Clock::now();
        plavun::checklist::CheckListData& items = view.Items();
        items.BeginUpdate();
        for (const std::string& path : paths) {
            items.Add(path);
        }
        items.CheckAll();
        items.EndUpdate();
        const double filled = Seconds(start);
        view.show();
        const QPixmap shot = view.grab();
        std::printf("list of 1,000,000 items filled in %.3f s and painted in %.3f s in all "
                    "(target < 0.2), %.1f bytes per item, the paths included\n",
                    filled, Seconds(start), double(items.HeldBytes()) / 1e6);
        (void)shot;
    }

    RenameBench(root + "/renames", renameEntries);

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
