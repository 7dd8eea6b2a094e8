// The status line's path shortening, as a table of paths and what the user reads.

#include "shell/ShellPathText.h"

#include <QTest>

using plavun::shell::ShortenPath;
using plavun::shell::VisibleLength;

// Checks ShortenPath and VisibleLength against tables. Qt Test calls a `_data` slot first and then
// runs the slot of the same name once per row, where QFETCH reads the columns by name and type, so
// both must match. The limit is 40 characters as read: leading names give way to an ellipsis
// first, then the root goes, then the ellipsis, and the last name stays whole.
class ShellPathTextTest : public QObject {
    Q_OBJECT
private slots:
    void shortens_data();
    void shortens();
    void countsCharactersAsRead_data();
    void countsCharactersAsRead();
};

void ShellPathTextTest::shortens_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Odoslané has 8 letters, so the names are 36, 37 and 50 long. With `.../` in front, 36 makes
    // exactly 40 and 37 makes 41, one too many.
    const QString n36 = QString(28, u'N') + QStringLiteral("Odoslané");
    const QString n37 = QString(29, u'N') + QStringLiteral("Odoslané");
    const QString n50 = QString(42, u'N') + QStringLiteral("Odoslané");
    const QString fits = QStringLiteral("/Žluťoučký kůň úpěl/ďábelské ód/Odoslané");

    QTest::newRow("short path unchanged") << "/home/jana"
                                          << "/home/jana";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("root's child") << "/home"
                                  << "/home";
    QTest::newRow("example: two names dropped") << "/home/jana/Dokumenty/Listy/Zákazníci/Odoslané"
                                                << "/.../Dokumenty/Listy/Zákazníci/Odoslané";
    // With three names dropped the text is still 41 characters long; dropping Listy as well brings
    // it to 35.
    QTest::newRow("longer: four names dropped")
        << "/home/jana/Dokumenty/Listy/Zákazníci/Archív 2024/Odoslané"
        << "/.../Zákazníci/Archív 2024/Odoslané";
    QTest::newRow("exactly 40 characters, 53 bytes, unchanged") << fits << fits;
    QTest::newRow("41 characters: first name dropped")
        << "/Žluťoučký kůň úpěl/ďábelské ódy/Odoslané"
        << "/.../ďábelské ódy/Odoslané";
    QTest::newRow("all names dropped, root stays")
        << "/" + QString(30, u'a') + "/" + QString(33, u'b') + "/Odoslané"
        << "/.../Odoslané";
    QTest::newRow("root goes too") << "/home/" + n36 << ".../" + n36;
    QTest::newRow("ellipsis goes too") << "/home/jana/" + n37 << n37;
    QTest::newRow("last name alone, longer than 40") << "/home/" + n50 << n50;
    QTest::newRow("a long name under the root alone") << "/" + n50 << n50;
    QTest::newRow("trailing delimiter of a long path is not a name")
        << "/home/jana/Dokumenty/Listy/Zákazníci/Odoslané/"
        << "/.../Dokumenty/Listy/Zákazníci/Odoslané";
    // The result is exactly 40 characters with the picture counted as one. Counted by its three
    // UTF-8 bytes, it would cost the path another name.
    QTest::newRow("control pictures count once")
        << QStringLiteral("/home/jana/Dokumenty/Listy/Zákazníci/Odo␊slané")
        << QStringLiteral("/.../Dokumenty/Listy/Zákazníci/Odo␊slané");
}

void ShellPathTextTest::shortens() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ShortenPath(path), expected);
}

void ShellPathTextTest::countsCharactersAsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << "Listy" << 5;
    QTest::newRow("precomposed") << QStringLiteral("Zákazníci") << 9;
    // Eleven UTF-16 units, but the two combining accents belong to the letters before them, which
    // leaves 9.
    QTest::newRow("combining accents") << QString::fromUtf8("Za\xCC\x81kazni\xCC\x81"
                                                            "ci")
                                       << 9;
    QTest::newRow("outside the basic plane") << QString::fromUtf8("a\xF0\x9F\x93\x81"
                                                                  "b")
                                             << 3;
}

void ShellPathTextTest::countsCharactersAsRead() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(VisibleLength(text), length);

    // A path of 40 such characters fits, whatever its UTF-16 length.
    const QString name = text.isEmpty() ? QStringLiteral("x") : text;
    QString path = QStringLiteral("/");
    // Stops before the limit is passed: Listy fits seven times, 36 characters with the delimiter.
    // The three-character text fits thirteen times, exactly 40 characters in 53 UTF-16 units.
    while (VisibleLength(path + name) <= 40) {
        path += name;
    }
    QCOMPARE(ShortenPath(path), path);
}

// Only strings are handled here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(ShellPathTextTest)
#include "test_shell_path_text.moc"
