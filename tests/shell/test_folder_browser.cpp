// The folder browser dialog driven through its real widgets: what it opens at, what
// OK, Cancel and the keys give back, the status line and the names in the tree.

#include "shell/BrowserPlacement.h"
#include "shell/FolderBrowser.h"
#include "shell/FolderTreeModel.h"
#include "shell/ShellPathText.h"
#include "support/BrowserDriver.h"
#include "support/PaintedOrder.h"
#include "support/TempTree.h"
#include "vcl/LeftToRightText.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

using namespace plavun::shell;
using plavun::test::TempTree;
using plavun::vcl::LeftToRightDelegate;
using plavun::vcl::LeftToRightLabel;

namespace {

// Drives the folder browser as a user would and checks what it shows and what it returns. The
// dialog tests set up folders in a TempTree where they need them, build a BrowseOptions, and pass
// a step to Browse, which runs it on the open dialog and returns the BrowseResult. The dialog is
// only at hand inside the step, so steps copy what they see into captured locals for checks made
// after Browse returns. A failed QVERIFY or QCOMPARE inside a step leaves only the step's lambda,
// and the test goes on after Browse. One test leaves the dialog out and works on a FolderTreeModel
// directly.
BrowseOptions Options(const std::string& initial = {}) {
    BrowseOptions options;
    options.Title = QStringLiteral("Výber adresára");
    options.Prompt = QStringLiteral("Vyberte si prosím adresár, v ktorom budú\r\n"
                                    "vyhľadané súbory s diakritikou v názve.");
    options.StatusText = true;
    options.ShowPath = true;
    options.EnableOk = true;
    options.InitialFolder = initial;
    return options;
}

// Opens the browser modally over `owner` and runs `step` on it once it is shown; the
// browser is cancelled afterwards if the step left it open.
BrowseResult Browse(const BrowseOptions& options,
                    const std::function<void(FolderBrowserDialog*)>& step,
                    QWidget* owner = nullptr) {
    return plavun::test::DriveBrowser(step, [&] { return BrowseForFolder(owner, options); });
}

// The key goes to the tree, not to the dialog, so Return and Escape have to work from where the
// tree receives them.
void Key(FolderBrowserDialog* dialog, Qt::Key key) {
    QTest::keyClick(dialog->Tree(), key);
}

QString Label(const QModelIndex& index) {
    return index.data().toString();
}

// Reads only the rows the model already holds and fetches nothing itself. A folder not yet read
// gives an empty list, so callers expand or fetch `parent` first.
QStringList ChildLabels(QAbstractItemModel* model, const QModelIndex& parent) {
    QStringList labels;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        labels << Label(model->index(row, 0, parent));
    }
    return labels;
}

} // namespace

// Qt Test runs the private slots as separate tests. A test function moved out of this section
// would still compile but would no longer be run.
class FolderBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void firstOpeningSelectsNothing();
    void preselectedFolderIsSelectedAndVisible();
    void preselectedFolderIsShownWholeAboveTheScrollBar();
    void preselectedFolderLetsTheUserScrollAway();
    void preselectedDeepFolderIsShownWholeAcross();
    void okOnRootGivesRootWithDelimiter();
    void okOnFolderGivesPathWithoutTrailingDelimiter();
    void cancelGivesNothing();
    void statusLineFollowsTheSelection();
    void myComputerHasNoPath();
    void legacyNamedFolderComesBackAsItsBytes();
    void treeShowsVisibleFoldersOnlyAsPlainText();
    void hostileNamesArePaintedInTheOrderStored();
    void foldersLoadAsTheyAreExpanded();
    void optionsShapeStatusLineAndOk();
    void opensPlacedOverItsOwner();
};

// An empty InitialFolder must leave My Computer current: a top-level row, already expanded, with
// `/` as its first child and no path of its own.
void FolderBrowserTest::firstOpeningSelectsNothing() {
    bool checked = false;
    const BrowseResult result = Browse(Options(), [&](FolderBrowserDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Výber adresára"));
        const QModelIndex current = dialog->Tree()->currentIndex();
        QCOMPARE(Label(current), FolderTreeModel::ComputerLabel());
        QVERIFY(!current.parent().isValid());
        QVERIFY(dialog->Tree()->isExpanded(current));
        QCOMPARE(Label(dialog->Model()->index(0, 0, current)), QStringLiteral("/"));
        QVERIFY(dialog->CurrentPath().empty());
        QVERIFY(dialog->StatusLine()->text().isEmpty());
        // OK is enabled here although the current row has no path. optionsShapeStatusLineAndOk
        // covers the case where it starts disabled.
        QVERIFY(dialog->OkButton()->isEnabled());
        // Nothing above My Computer.
        Key(dialog, Qt::Key_Left);
        Key(dialog, Qt::Key_Up);
        QCOMPARE(Label(dialog->Tree()->currentIndex()), FolderTreeModel::ComputerLabel());
        checked = true;
    });
    // Shows that the step ran to its end. Without the flag, a step that was never called would
    // pass unnoticed, as its checks would not have run.
    QVERIFY(checked);
    // The step leaves the dialog open, so this is the outcome of the cancelling done by Browse.
    QCOMPARE(result.Outcome, BrowseOutcome::Cancelled);
}

void FolderBrowserTest::preselectedFolderIsSelectedAndVisible() {
    TempTree tree;
    // The number is padded to two digits, giving d00 to d79, so order by name equals order by
    // number and d79 comes last. Half as many rows already need scrolling in
    // preselectedFolderLetsTheUserScrollAway.
    for (int i = 0; i < 80; ++i) {
        tree.Dir(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    }
    const std::string target = tree.Path("d79");
    bool checked = false;
    Browse(Options(target), [&](FolderBrowserDialog* dialog) {
        QTreeView* view = dialog->Tree();
        QCOMPARE(dialog->CurrentPath(), target);
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        // Its row is in view, and so is where its name starts.
        const QRect row = view->visualRect(view->currentIndex());
        const QRect shown = view->viewport()->rect();
        // QRect::bottom() is the last pixel inside, top + height - 1, so `<=` is the right
        // comparison. A 20-pixel row at top 180 ends at 199 and just fits a view 200 pixels high,
        // whose bottom is 199 too.
        QVERIFY(row.top() >= shown.top() && row.bottom() <= shown.bottom());
        QVERIFY(row.left() >= shown.left() && row.left() < shown.right());
        checked = true;
    });
    QVERIFY(checked);
}

// A name too wide for the view brings a horizontal scroll bar, which takes its height
// from the bottom of the view once the tree is laid out; the preselected folder, the
// last one, is still shown whole above it.
void FolderBrowserTest::preselectedFolderIsShownWholeAboveTheScrollBar() {
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.Dir(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    }
    // This name sorts between d00 and d01, so it widens the tree without taking the last place
    // from d39. The target stays at the bottom edge, where the scroll bar takes its space.
    tree.Dir("d00" + std::string(150, 'w'));
    const std::string target = tree.Path("d39");
    bool checked = false;
    Browse(Options(target), [&](FolderBrowserDialog* dialog) {
        QTreeView* view = dialog->Tree();
        QCOMPARE(dialog->CurrentPath(), target);
        // Let the tree lay itself out as it does once the dialog is on the screen.
        QTest::qWait(100);
        // Without the scroll bar the check below would prove nothing, since no height would have
        // been taken from the view.
        QVERIFY(view->horizontalScrollBar()->isVisible());
        // Both rectangles are read after the wait. Taken earlier, they could describe the view
        // before the scroll bar had shrunk it.
        const QRect row = view->visualRect(view->currentIndex());
        const QRect shown = view->viewport()->rect();
        QVERIFY2(row.top() >= shown.top() && row.bottom() <= shown.bottom(),
                 qPrintable(QStringLiteral("row %1..%2, view %3..%4")
                                .arg(row.top())
                                .arg(row.bottom())
                                .arg(shown.top())
                                .arg(shown.bottom())));
        checked = true;
    });
    QVERIFY(checked);
}

// A folder deep down stands to the right of the view; the tree scrolls across as well
// as down so that its name and branch sign show whole.
void FolderBrowserTest::preselectedDeepFolderIsShownWholeAcross() {
    TempTree tree;
    // Builds one chain of thirteen nested folders, prvý down to cieľ. Each level adds one
    // indentation, which is what pushes the last row to the right.
    std::string deep = "prvý";
    for (const char* name : {"druhý", "tretí", "štvrtý", "piaty", "šiesty", "siedmy", "ôsmy",
                             "deviaty", "desiaty", "jedenásty", "dvanásty", "cieľ"}) {
        deep += std::string("/") + name;
    }
    tree.Dir(deep);
    const std::string target = tree.Path(deep);
    bool checked = false;
    Browse(Options(target), [&](FolderBrowserDialog* dialog) {
        QTreeView* view = dialog->Tree();
        QCOMPARE(dialog->CurrentPath(), target);
        QTest::qWait(100);
        const QRect row = view->visualRect(view->currentIndex());
        const QRect shown = view->viewport()->rect();
        // Proves that the tree really scrolled across. If the whole chain fitted the view, the
        // position check below would pass without any scrolling.
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        // visualRect starts after the indentation, and the branch sign stands in the last
        // indentation step to the left of it. One step is therefore subtracted to require that the
        // sign is in view as well.
        QVERIFY2(row.left() - view->indentation() >= shown.left() && row.right() <= shown.right() &&
                     row.top() >= shown.top() && row.bottom() <= shown.bottom(),
                 qPrintable(QStringLiteral("row x %1..%2 y %3..%4 in a %5x%6 view")
                                .arg(row.left())
                                .arg(row.right())
                                .arg(row.top())
                                .arg(row.bottom())
                                .arg(shown.width())
                                .arg(shown.height())));
        checked = true;
    });
    QVERIFY(checked);
}

// Once the user has scrolled, the tree no longer brings the preselected folder back
// into view when it grows, as it does when a folder is opened.
void FolderBrowserTest::preselectedFolderLetsTheUserScrollAway() {
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.Dir(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    }
    // These folders sit inside d00, near the top of the list. Expanding it later adds twenty rows
    // above the preselected d39, the kind of growth that could make the tree scroll back to it.
    for (int i = 0; i < 20; ++i) {
        tree.Dir("d00/sub" + std::to_string(i));
    }
    const std::string target = tree.Path("d39");
    bool checked = false;
    Browse(Options(target), [&](FolderBrowserDialog* dialog) {
        QTreeView* view = dialog->Tree();
        QTest::qWait(100);
        // Read after the wait, so the scrolling done on opening is finished. It must be above
        // zero, or there would be no room to scroll up.
        const int opened = view->verticalScrollBar()->value();
        QVERIFY(opened > 0);
        // An angle delta of 120 is one wheel notch and a positive value scrolls up, so this is a
        // hundred notches towards the top. The pixel delta is left null, as with an ordinary mouse
        // wheel.
        QWheelEvent up(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, 120 * 100), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
        // Sent to the viewport, because that is the widget under the mouse that receives wheel
        // events in a scroll area.
        QApplication::sendEvent(view->viewport(), &up);
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled < opened);
        view->expand(dialog->Model()->IndexForPath(tree.Path("d00")));
        QTest::qWait(100);
        // The position must be exactly the one the user left, not merely different from the
        // opening one.
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
        checked = true;
    });
    QVERIFY(checked);
}

void FolderBrowserTest::okOnRootGivesRootWithDelimiter() {
    const BrowseResult result = Browse(Options(), [](FolderBrowserDialog* dialog) {
        // The browser opens on the expanded My Computer, so one step down lands on `/`. Its result
        // keeps the delimiter, since without it the path would be empty.
        Key(dialog, Qt::Key_Down);
        Key(dialog, Qt::Key_Return);
    });
    QCOMPARE(result.Outcome, BrowseOutcome::Folder);
    QCOMPARE(result.Folder, std::string("/"));
}

void FolderBrowserTest::okOnFolderGivesPathWithoutTrailingDelimiter() {
    TempTree tree;
    tree.Dir("Listy/Odoslané");
    // Four spellings of one folder: plain, with a trailing delimiter, with a doubled delimiter and
    // a `.`, and with a `..`. The folder x is never created, so that last path has to be cleaned
    // up as text; looking it up on disk as it stands would fail.
    for (const std::string& initial :
         {tree.Path("Listy/Odoslané"), tree.Path("Listy/Odoslané/"),
          tree.Root() + "//Listy/./Odoslané", tree.Path("Listy/x/../Odoslané")}) {
        const BrowseResult result = Browse(Options(initial), [](FolderBrowserDialog* dialog) {
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        QCOMPARE(result.Outcome, BrowseOutcome::Folder);
        QCOMPARE(result.Folder, tree.Path("Listy/Odoslané"));
    }
}

void FolderBrowserTest::cancelGivesNothing() {
    TempTree tree;
    tree.Dir("Listy");
    const BrowseResult byKey = Browse(Options(tree.Path("Listy")), [](FolderBrowserDialog* dialog) {
        // Moves the selection before cancelling, so the test also shows that a changed selection
        // is not given back.
        Key(dialog, Qt::Key_Up);
        Key(dialog, Qt::Key_Escape);
    });
    QCOMPARE(byKey.Outcome, BrowseOutcome::Cancelled);
    QVERIFY(byKey.Folder.empty());
    const BrowseResult byButton = Browse(Options(tree.Path("Listy")), [](FolderBrowserDialog* d) {
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(byButton.Outcome, BrowseOutcome::Cancelled);
}

void FolderBrowserTest::statusLineFollowsTheSelection() {
    TempTree tree;
    // These names alone take 46 characters with the delimiters between them. The path is therefore
    // over the limit of 40 wherever the temporary folder lies, and the status line has to shorten
    // it.
    const std::string deep = "Dokumenty/Listy/Zákazníci/Archív 2024/Odoslané";
    tree.Dir(deep);
    QStringList seen;
    Browse(Options(tree.Path(deep)), [&](FolderBrowserDialog* dialog) {
        seen << dialog->StatusLine()->text();
        Key(dialog, Qt::Key_Left); // to the parent
        seen << dialog->StatusLine()->text();
    });
    const QString root = QString::fromStdString(tree.Root());
    // Must come before the indexing below: if the step stopped early, the test returns here
    // instead of reading past the end of the list.
    QCOMPARE(seen.size(), 2);
    // The temporary folder's path is not known beforehand, so the expected text comes from
    // ShortenPath itself. The three checks after it pin the shape independently: the leading
    // ellipsis, the last two names kept, and the limit of 40.
    QCOMPARE(seen[0], ShortenPath(root + QStringLiteral("/Dokumenty/Listy/Zákazníci/Archív 2024/"
                                                        "Odoslané")));
    QVERIFY(seen[0].startsWith(QStringLiteral("/.../")));
    QVERIFY(seen[0].endsWith(QStringLiteral("/Archív 2024/Odoslané")));
    QVERIFY(VisibleLength(seen[0]) <= 40);
    QCOMPARE(seen[1], ShortenPath(root + QStringLiteral("/Dokumenty/Listy/Zákazníci/Archív 2024")));
}

void FolderBrowserTest::myComputerHasNoPath() {
    TempTree tree;
    tree.Dir("Listy");
    // Starts as a non-empty text, so finding it empty later proves that the status line was read
    // and was blank.
    QString status = QStringLiteral("unset");
    const BrowseResult result = Browse(Options(tree.Path("Listy")), [&](FolderBrowserDialog* d) {
        QVERIFY(!d->StatusLine()->text().isEmpty());
        // Home goes to the first row of the tree, My Computer, away from the preselected folder.
        Key(d, Qt::Key_Home);
        status = d->StatusLine()->text();
        QVERIFY(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY(status.isEmpty());
    // NoPath is kept apart from Cancelled: the user did press OK, but on an item that stands for
    // no folder. Folder is empty then, so callers have to look at Outcome.
    QCOMPARE(result.Outcome, BrowseOutcome::NoPath);
    QVERIFY(result.Folder.empty());

    // A folder that is gone by now opens the browser as if nothing were selected.
    const BrowseResult gone = Browse(Options(tree.Path("Zmazané")), [](FolderBrowserDialog* d) {
        QVERIFY(d->CurrentPath().empty());
        Key(d, Qt::Key_Return);
    });
    QCOMPARE(gone.Outcome, BrowseOutcome::NoPath);
}

void FolderBrowserTest::legacyNamedFolderComesBackAsItsBytes() {
    TempTree tree;
    // The literal is split because a hex escape takes in every hex digit that follows. Written in
    // one piece, the `a` of `aj` would become part of the escape.
    const std::string legacy = "\xC8"
                               "aj"; // "Čaj" in Windows-1250, not UTF-8
    tree.Dir(legacy + "/\xE8"
                      "ierny");
    QStringList labels;
    QString status;
    const BrowseResult result = Browse(Options(tree.Root()), [&](FolderBrowserDialog* dialog) {
        Key(dialog, Qt::Key_Right); // open the fixture's folder
        Key(dialog, Qt::Key_Down);  // its only folder
        labels << Label(dialog->Tree()->currentIndex());
        Key(dialog, Qt::Key_Right);
        Key(dialog, Qt::Key_Down);
        labels << Label(dialog->Tree()->currentIndex());
        status = dialog->StatusLine()->text();
        Key(dialog, Qt::Key_Return);
    });
    // The labels are decoded for reading, while the result below must hold the original bytes.
    // Building the path back from the label would give UTF-8 and name a folder that does not
    // exist.
    QCOMPARE(labels, QStringList({QStringLiteral("Čaj"), QStringLiteral("čierny")}));
    QVERIFY(status.endsWith(QStringLiteral("/Čaj/čierny")));
    QCOMPARE(result.Outcome, BrowseOutcome::Folder);
    QCOMPARE(result.Folder, tree.Path(legacy + "/\xE8"
                                               "ierny"));

    // Preselected by its bytes, it is found again.
    const BrowseResult again =
        Browse(Options(tree.Path(legacy)), [](FolderBrowserDialog* d) { Key(d, Qt::Key_Return); });
    QCOMPARE(again.Folder, tree.Path(legacy));
}

void FolderBrowserTest::treeShowsVisibleFoldersOnlyAsPlainText() {
    TempTree tree;
    // A file name cannot contain a slash, so the closing tag is written with a backslash. The
    // label must show the tags as typed, not bold text.
    tree.Dir("<b>tučné<\\b>");
    tree.Dir("riadok\nďalší");
    tree.Dir(".skrytý/vnútri");
    tree.Dir("cieľ");
    tree.File("súbor.txt");
    // The link to a folder is expected in the list, and the link to a file, made next, is not.
    // What counts is what a link points to.
    std::filesystem::create_directory_symlink(tree.Path("cieľ"), tree.Path("odkaz"));
    std::filesystem::create_symlink(tree.Path("súbor.txt"), tree.Path("odkaz na súbor"));
    QStringList labels;
    std::string hiddenPath;
    Browse(Options(tree.Root()), [&](FolderBrowserDialog* dialog) {
        Key(dialog, Qt::Key_Right);
        labels = ChildLabels(dialog->Model(), dialog->Tree()->currentIndex());
        // A hidden folder is not listed, but a path through it is still found.
        hiddenPath =
            dialog->Model()->PathOf(dialog->Model()->IndexForPath(tree.Path(".skrytý/vnútri")));
    });
    // The line feed comes out as the visible mark ‹U+000A›, which keeps the label on one line. The
    // hidden folder, súbor.txt and the link to it are absent.
    QCOMPARE(labels, QStringList({QStringLiteral("<b>tučné<\\b>"), QStringLiteral("cieľ"),
                                  QStringLiteral("odkaz"), QStringLiteral("riadok‹U+000A›ďalší")}));
    QCOMPARE(hiddenPath, tree.Path(".skrytý/vnútri"));
}

// A folder named with a right-to-left override, or with letters of a right-to-left
// script, neither reverses its own name nor moves the names after it: in the tree and
// in the status line every character is painted in the order it is stored.
void FolderBrowserTest::hostileNamesArePaintedInTheOrderStored() {
    TempTree tree;
    // The override stands at the start of the first name and in the middle of the second, so both
    // the name itself and the text after it are put to the test.
    const std::string overridden = "\u202Eťxt.exe/faktúra\u202Egpj.exe";
    // Digits after right-to-left letters are a case of their own: they can be moved to the other
    // side of the letters although they belong to the next folder's name.
    const std::string hebrew = "שלום/123";
    tree.Dir(overridden);
    tree.Dir(hebrew);
    for (const std::string& folder : {overridden, hebrew}) {
        QString painted;
        QString status;
        QString item;
        Browse(Options(tree.Path(folder)), [&](FolderBrowserDialog* dialog) {
            auto* label = dynamic_cast<LeftToRightLabel*>(dialog->StatusLine());
            QVERIFY(label != nullptr);
            status = label->text();
            painted = label->PaintedText();
            // FirstOutOfOrder gives an empty string when nothing is out of order; otherwise the
            // comparison prints what it returned.
            QCOMPARE(plavun::test::FirstOutOfOrder(painted, label->font()), QString());
            auto* delegate = dynamic_cast<LeftToRightDelegate*>(dialog->Tree()->itemDelegate());
            QVERIFY(delegate != nullptr);
            // Fills the style option the way a view does before painting, so `option.text` is the
            // text the delegate hands on for drawing, which may differ from the model's label.
            QStyleOptionViewItem option;
            option.initFrom(dialog->Tree());
            delegate->initStyleOption(&option, dialog->Tree()->currentIndex());
            item = option.text;
            QCOMPARE(plavun::test::FirstOutOfOrder(item, dialog->Tree()->font()), QString());
            // Pictures are saved only when this environment variable names a folder; an ordinary
            // run writes none.
            const QString dir = qEnvironmentVariable("PLAVUN_SNAPSHOT_DIR");
            if (!dir.isEmpty()) {
                dialog->grab().save(
                    QDir(dir).filePath(QStringLiteral("browser-%1.png")
                                           .arg(folder == hebrew ? "hebrew" : "override")));
            }
        });
        QVERIFY(!status.contains(QChar(0x202E)));
        QVERIFY(!item.isEmpty());
        // As they are, the names would be painted out of order.
        QVERIFY(!plavun::test::FirstOutOfOrder(QString::fromStdString(folder), QFont()).isEmpty());
    }
}

void FolderBrowserTest::foldersLoadAsTheyAreExpanded() {
    TempTree tree;
    tree.Dir("a/b");
    // A model with a single volume, given as its path and its label, and used without a view.
    // Nothing is fetched here unless the test asks for it.
    FolderTreeModel model({{tree.Root(), QStringLiteral("Skúška")}}, nullptr);
    const QModelIndex volume = model.index(0, 0, model.ComputerIndex());
    QCOMPARE(Label(volume), QStringLiteral("Skúška (") + QString::fromStdString(tree.Root()) + ")");
    // A folder not yet read claims to have children while its row count is 0. That gives it an
    // expander in the tree, and canFetchMore tells the view that there is something to load.
    QVERIFY(model.hasChildren(volume));
    QCOMPARE(model.rowCount(volume), 0);
    QVERIFY(model.canFetchMore(volume));
    tree.Dir("c"); // made before the folder is read: it is there
    model.fetchMore(volume);
    QCOMPARE(ChildLabels(&model, volume), QStringList({"a", "c"}));
    const QModelIndex c = model.index(1, 0, volume);
    model.fetchMore(c);
    QVERIFY(!model.hasChildren(c)); // known empty now: no expander
    // Nothing has fetched `a` so far, so IndexForPath must read the folders along the path itself.
    QCOMPARE(model.PathOf(model.IndexForPath(tree.Path("a/b"))), tree.Path("a/b"));
    // A missing folder below an existing one and a path that is not absolute both give an invalid
    // index, not the nearest folder found.
    QVERIFY(!model.IndexForPath(tree.Path("a/nie")).isValid());
    QVERIFY(!model.IndexForPath("relatívna/cesta").isValid());
}

void FolderBrowserTest::optionsShapeStatusLineAndOk() {
    TempTree tree;
    tree.Dir("Listy");
    BrowseOptions noStatus = Options(tree.Path("Listy"));
    noStatus.StatusText = false;
    Browse(noStatus, [](FolderBrowserDialog* d) { QVERIFY(!d->StatusLine()->isVisible()); });

    BrowseOptions noPath = Options(tree.Path("Listy"));
    noPath.ShowPath = false;
    Browse(noPath, [](FolderBrowserDialog* d) {
        // Unlike StatusText, ShowPath does not hide the line; it stays visible and is left empty.
        QVERIFY(d->StatusLine()->isVisible());
        QVERIFY(d->StatusLine()->text().isEmpty());
    });

    BrowseOptions fileSystemOnly = Options();
    fileSystemOnly.EnableOk = false;
    fileSystemOnly.FileSystemOnly = true;
    // The browser opens on My Computer, which has no path, so OK starts disabled. Moving down to
    // `/` enables it although EnableOk was false.
    Browse(fileSystemOnly, [](FolderBrowserDialog* d) {
        QVERIFY(!d->OkButton()->isEnabled());
        Key(d, Qt::Key_Down);
        QVERIFY(d->OkButton()->isEnabled());
    });
}

void FolderBrowserTest::opensPlacedOverItsOwner() {
    QWidget owner;
    owner.setGeometry(338, 139, 377, 385);
    owner.show();
    // The owner has to be on the screen before the browser opens, because its frame geometry is
    // part of the expected position below.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QPoint at;
    QSize size;
    QWidget* parent = nullptr;
    Browse(
        Options(),
        [&](FolderBrowserDialog* d) {
            // Position, size and parent are copied while the dialog is open, as it is not to be
            // used once Browse has returned.
            at = d->frameGeometry().topLeft();
            size = d->frameGeometry().size();
            parent = d->parentWidget();
        },
        &owner);
    QCOMPARE(parent, &owner);
    // Frame geometry is used for both windows, so title bars and borders count. The expected point
    // is worked out from the size the dialog really had.
    QCOMPARE(at, PlaceBrowser(size, owner.frameGeometry(), owner.screen()->availableGeometry()));
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(FolderBrowserTest)
#include "test_folder_browser.moc"
