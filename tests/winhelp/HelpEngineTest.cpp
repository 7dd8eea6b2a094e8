// The help engine stand-in: where a help file's book is found, the topics of the
// shipped book, the help window, and the box for a help file that is not there.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "ModalBox.h"
#include "winhelp/HelpBook.h"
#include "winhelp/TextHelpEngine.h"

using namespace plavun::winhelp;
using plavun::test::CloseNextBoxWith;

namespace {

// Folder of the shipped plavun.html, fixed when the test is built. The topic test opens the book
// in it directly; the window tests give it to the engine as its search folder.
const QString kShippedBookDir = QStringLiteral(PLAVUN_SHIPPED_HELP_DIR);

// A failed QVERIFY returns from this helper alone: the test is marked failed, but its caller runs
// on. The file is closed as the function returns, so the bytes are on disk before the caller
// searches for the book.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every anchor name in the document.
QStringList Anchors(const QTextDocument& document) {
    QStringList names;
    // An HTML anchor is kept as a property of the character format, so the walk goes through each
    // block's fragments and gathers their names. A name carried by two fragments comes out twice,
    // which does no harm to a contains() check.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            names += it.fragment().charFormat().anchorNames();
        }
    }
    return names;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class HelpEngineTest : public QObject {
    Q_OBJECT
private slots:
    void bookFileName_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("book");
        QTest::newRow("bare") << "plavun.hlp"
                              << "plavun.html";
        // Just the last suffix gives way to .html. Cutting at the first dot would turn
        // plavun.sk.hlp into plavun.html, another book.
        QTest::newRow("dots in the name") << "plavun.sk.hlp"
                                          << "plavun.sk.html";
        QTest::newRow("no extension") << "plavun"
                                      << "plavun.html";
        QTest::newRow("with folder") << "/opt/help/plavun.hlp"
                                     << "/opt/help/plavun.html";
        // The leading dot belongs to the folder and must not be taken for the start of a suffix;
        // the folder comes back unchanged.
        QTest::newRow("relative folder") << "./plavun.hlp"
                                         << "./plavun.html";
    }
    void bookFileName() {
        QFETCH(QString, helpFile);
        QFETCH(QString, book);
        QCOMPARE(BookFileName(helpFile), book);
    }

    // A bare name is looked for in each folder in turn; a name with a folder is taken
    // as it stands.
    void findsTheBookInTheSearchFolders() {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        const QStringList dirs{first.path(), second.path()};
        QCOMPARE(FindHelpBook(QStringLiteral("plavun.hlp"), dirs), QString());

        // The second folder gets its book first, so the search has to pass over a folder without
        // one. Once both hold a book, the earlier folder wins.
        WriteFile(second.filePath(QStringLiteral("plavun.html")), "<p>second</p>");
        QCOMPARE(FindHelpBook(QStringLiteral("plavun.hlp"), dirs),
                 second.filePath(QStringLiteral("plavun.html")));
        WriteFile(first.filePath(QStringLiteral("plavun.html")), "<p>first</p>");
        QCOMPARE(FindHelpBook(QStringLiteral("plavun.hlp"), dirs),
                 first.filePath(QStringLiteral("plavun.html")));

        // With no search folders at all, the name's own folder must be enough. The .hlp file
        // itself does not exist here; the .html beside it decides.
        QCOMPARE(FindHelpBook(second.filePath(QStringLiteral("plavun.hlp")), {}),
                 second.filePath(QStringLiteral("plavun.html")));
        QCOMPARE(FindHelpBook(QString(), dirs), QString());
        // A folder of the book's name is no book.
        QTemporaryDir third;
        QVERIFY(QDir(third.path()).mkdir(QStringLiteral("plavun.html")));
        QCOMPARE(FindHelpBook(QStringLiteral("plavun.hlp"), {third.path()}), QString());
    }

    void defaultFoldersAreTheProgramsThenTheInstalledOnes() {
        const QStringList dirs = DefaultSearchDirs();
        // The order counts, since the search takes the first match: a book beside the program
        // comes before an installed one. The installed folder is checked by its ending because
        // what precedes it depends on the system.
        QCOMPARE(dirs.size(), 2);
        QCOMPARE(dirs[0], QCoreApplication::applicationDirPath());
        QVERIFY(dirs[1].endsWith(QStringLiteral("/plavun")));
    }

    void shippedBookHasEveryTopic_data() {
        QTest::addColumn<int>("context");
        QTest::newRow("settings") << 20;
        QTest::newRow("result") << 30;
        QTest::newRow("buttons") << 40;
    }
    void shippedBookHasEveryTopic() {
        QFETCH(int, context);
        QFile file(QDir(kShippedBookDir).filePath(QStringLiteral("plavun.html")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        // TopicAnchor turns the number into the anchor's name, as 30 into ctx30, which the window
        // tests read back from the browser's address.
        QVERIFY(Anchors(document).contains(TopicAnchor(context)));
    }

    void showsTheTopicInAWindowOfItsOwnAndQuitCloses() {
        TextHelpEngine engine({kShippedBookDir});
        engine.ShowContext(QStringLiteral("plavun.hlp"), 30);
        QWidget* window = engine.Window();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QVERIFY(!window->isModal());
        // Without this attribute the help window does not count among the windows that keep the
        // application running, so help left open does not hold up the program's end.
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(engine.Browser()->source().fragment(), QStringLiteral("ctx30"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Plavun – pomocník"));

        engine.ShowContext(QStringLiteral("plavun.hlp"), 40); // the same window
        QCOMPARE(engine.Window(), window);
        QCOMPARE(engine.Browser()->source().fragment(), QStringLiteral("ctx40"));

        // The QPointer turns null when the window is destroyed. It is checked straight after Quit
        // with no event loop in between, so a deletion put off until later would fail here.
        const QPointer<QWidget> watch(window);
        engine.Quit();
        QVERIFY(watch.isNull());
        QCOMPARE(engine.Window(), nullptr);
        engine.Quit(); // closing twice is harmless
    }

    // Esc closes the help window wherever the focus is in it, and the next topic opens
    // it again.
    void escClosesTheWindow_data() {
        QTest::addColumn<bool>("onBrowser");
        QTest::newRow("focus on the text") << true;
        QTest::newRow("the window itself") << false;
    }
    void escClosesTheWindow() {
        QFETCH(bool, onBrowser);
        TextHelpEngine engine({kShippedBookDir});
        engine.ShowContext(QStringLiteral("plavun.hlp"), 20);
        QWidget* window = engine.Window();
        QVERIFY(window != nullptr);
        // Keyboard focus takes effect in an active window, so the test waits for that before it
        // sets the focus and sends the key.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = onBrowser ? static_cast<QWidget*>(engine.Browser()) : window;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!window->isVisible());

        engine.ShowContext(QStringLiteral("plavun.hlp"), 30);
        // The pointer from before Esc is used again: Esc has to hide the window and keep the
        // object, whereas Quit destroys it.
        QVERIFY(window->isVisible());
        QCOMPARE(engine.Browser()->source().fragment(), QStringLiteral("ctx30"));
    }

    void missingBookGetsABoxAndNoWindow() {
        QTemporaryDir empty;
        TextHelpEngine engine({empty.path()});
        // Set up before the call, because the box has to be read and closed by the time
        // ShowContext returns.
        const auto seen = CloseNextBoxWith();
        engine.ShowContext(QStringLiteral("<i>plavun</i>.hlp"), 20);
        QVERIFY(seen->seen);
        // Shown as rich text, the name would lose its <i> tags and appear in italics; as plain
        // text it is shown exactly as it was asked for.
        QCOMPARE(seen->format, Qt::PlainText);
        QVERIFY(seen->text.contains(QStringLiteral("<i>plavun</i>.hlp")));
        QCOMPARE(engine.Window(), nullptr);
    }
};

QTEST_MAIN(HelpEngineTest)
#include "HelpEngineTest.moc"
