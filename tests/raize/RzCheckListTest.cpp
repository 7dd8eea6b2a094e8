// The check list over its CheckListData: display text, toggling by Space and by a
// click on the box, following changes of the data, item height, plain text and a
// million items.
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include "ClassicLook.h"
#include "raize/RzControls.h"
#include "support/PaintedOrder.h"
#include "translit/HostNames.h"

using plavun::checklist::CheckListData;

namespace {

// Asks the model for the text as a view would, so the tests see the display form and not the bytes
// held in CheckListData.
QString ShownText(const TRzCheckList& list, int row) {
    return list.model()->index(row, 0).data(Qt::DisplayRole).toString();
}

// Only Qt::Checked counts. A partial state gives false, and so does a missing value, which
// converts to 0, the value of Qt::Unchecked.
bool CheckedInView(const TRzCheckList& list, int row) {
    return list.model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// The list as the form places it.
struct Shown {
    // Stands before the list because the list takes it as parent while being built; it also
    // deletes the list at the end.
    QWidget window;
    TRzCheckList* list = new TRzCheckList(&window);

    Shown() {
        window.resize(377, 241);
        list->setGeometry(8, 16, 361, 217);
        window.show();
        window.activateWindow();
    }
    bool Ready() { return QTest::qWaitForWindowActive(&window); }
};

// Where the style puts the check box square of `row`, in viewport coordinates.
QRect CheckBoxRect(TRzCheckList& list, int row) {
    const QModelIndex index = list.model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    // visualRect answers in viewport coordinates, so the box found from it is in them too, and
    // clicks meant for the box have to be sent to the viewport and not to the list.
    option.rect = list.visualRect(index);
    // The style places only the parts named here. Without the check indicator flag there would be
    // no box to find, and the display flag makes it lay out the text beside the box.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = Qt::Unchecked;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                        list.viewport());
}

// Rightmost column in `rows` whose pixel differs from the background.
int InkRight(const QImage& image, int top, int bottom, QRgb background) {
    // Stays -1 when the rows hold nothing but background. Both `top` and `bottom` are included in
    // the scan.
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                right = qMax(right, x);
            }
        }
    }
    return right;
}

} // namespace

// Tests reach the list from two sides: they change it through Items(), the CheckListData, or
// through its model and real input, and then check the other side. Tests of content alone use a
// bare TRzCheckList, while those that need focus, clicks or a real layout build a Shown and wait
// for Ready() first. No list is shared between tests.
class RzCheckListTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots, since row heights and pixel colours are measured in the
    // look set here.
    void initTestCase() { plavun::raize::test::UseClassicLook(); }

    void showsTheDisplayForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/home/jana/a.txt")
                               << QStringLiteral("/home/jana/a.txt");
        QTest::newRow("utf-8") << QByteArray("/home/\xc3\x9a\xc4\x8dty")
                               << QStringLiteral("/home/\u00DA\u010Dty");
        // These bytes are not valid UTF-8, so they are read as Windows-1250: 8E is U+017D, FD is
        // U+00FD, F4 is U+00F4 and F2 is U+0148.
        QTest::newRow("windows-1250") << QByteArray("/data/\x8e\x6c\x74\xfd k\xf4\xf2")
                                      << QStringLiteral("/data/\u017Dlt\u00FD k\u00F4\u0148");
        QTest::newRow("newline") << QByteArray("/data/a\nb")
                                 << QStringLiteral("/data/a\u2039U+000A\u203Ab");
        // E2 80 AE is U+202E, which makes the text after it run from right to left, so that
        // gpj.exe would read as exe.jpg. Shown as a visible code, it no longer has that effect.
        QTest::newRow("override") << QByteArray("/data/fakt\xc3\xbara\xe2\x80\xaegpj.exe")
                                  << QStringLiteral("/data/fakt\u00FAra\u2039U+202E\u203Agpj.exe");
    }
    void showsTheDisplayForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TRzCheckList list;
        // The length is given explicitly, so the item gets exactly the bytes of the row whatever
        // values they have.
        list.Items().Add(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(ShownText(list, 0), shown);
        // The data keeps the bytes as they were.
        QCOMPARE(list.Items().Text(0),
                 std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    // Hostile names are painted as plain text in the order they are stored: no override
    // or isolate in a name, and no letter of a right-to-left script, moves a character.
    void paintsInLogicalOrder_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("override") << QByteArray("/data/fakt\xc3\xbara\xe2\x80\xaegpj.exe");
        QTest::newRow("overrideInDirectory") << QByteArray("/\xe2\x80\xae\xc5\xa5xt.exe/a.txt");
        // E2 81 A7 opens a right-to-left isolate and E2 81 A9 closes it. The literal is split
        // because a hex escape takes in as many hex digits as follow: \xa7 would swallow the 1 and
        // \xa9 the d.
        QTest::newRow("isolate") << QByteArray("/d/a\xe2\x81\xa7"
                                               "1 2\xe2\x81\xa9"
                                               "d");
        // No control character is needed here. Hebrew letters run from right to left and by the
        // bidirectional rules draw the slash and the digits after them to their left.
        QTest::newRow("hebrewAndDigits")
            << QByteArray("/d/\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d/123.txt");
        QTest::newRow("arabicAndDigits") << QByteArray("/d/\xd9\x85\xd8\xb1\xd8\xad/12/b.txt");
    }
    void paintsInLogicalOrder() {
        QFETCH(QByteArray, bytes);
        TRzCheckList list;
        // This list is never shown or laid out by a parent, so it gets a definite size for the
        // snapshot.
        list.resize(400, 100);
        list.Items().Add(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        // An empty result means that no character is out of place. The check after it runs the
        // same helper on the raw name and expects a complaint, which proves that the row is a real
        // case and that the helper can notice it.
        QCOMPARE(plavun::test::FirstOutOfOrder(list.PaintedText(0), list.font()), QString());
        // The name itself, painted as it is, is reordered.
        QVERIFY(!plavun::test::FirstOutOfOrder(QString::fromUtf8(bytes), list.font()).isEmpty());
        // The row's tag is part of the name, so the five rows do not share one snapshot name.
        plavun::raize::test::Snapshot(list, QStringLiteral("checklist-") + QTest::currentDataTag());
    }

    // The window's font draws every character the display form puts in place of a
    // control or invisible character; it has no control pictures (U+2400..U+2424).
    void theFontDrawsTheCodesOfControls() {
        TRzCheckList list;
        const QFontMetrics metrics(list.font());
        // The length has to be given because the first byte is zero and would otherwise end the
        // string. It counts four single bytes, two for U+0085, three each for U+202E and U+200B,
        // and one for the stray 81: 4 + 2 + 3 + 3 + 1 = 13.
        const std::string shown =
            plavun::translit::DisplayUtf8(std::string("\0\x1B\n\x7F\u0085\u202E\u200B\x81", 13));
        for (const QChar c : QString::fromStdString(shown)) {
            QVERIFY2(metrics.inFont(c), qPrintable(QString::number(c.unicode(), 16)));
        }
        // Collected for the log only. Which control pictures a font has does not decide the test.
        QString pictures;
        for (char16_t c = 0x2400; c <= 0x2424; ++c) {
            if (metrics.inFont(QChar(c))) {
                pictures += QStringLiteral(" U+%1").arg(int(c), 4, 16, QLatin1Char('0'));
            }
        }
        qInfo("control pictures in %s:%s", qPrintable(QFontInfo(list.font()).family()),
              qPrintable(pictures));
    }

    void itemsAreTwoStateUserCheckable() {
        TRzCheckList list;
        list.Items().Add("/a");
        const QModelIndex index = list.model()->index(0, 0);
        const Qt::ItemFlags flags = list.model()->flags(index);
        QVERIFY(flags & Qt::ItemIsUserCheckable);
        QVERIFY(flags & Qt::ItemIsEnabled);
        QVERIFY(!(flags & Qt::ItemIsUserTristate));
        QVERIFY(!(flags & Qt::ItemIsEditable));
        // The model accepts a partial state, but the item stays unchecked; only a full Qt::Checked
        // sets it.
        QVERIFY(list.model()->setData(index, Qt::PartiallyChecked, Qt::CheckStateRole));
        QVERIFY(!list.Items().Checked(0));
        QVERIFY(list.model()->setData(index, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(list.Items().Checked(0));
        // Text changes only through the data. The model refuses the write and the stored bytes
        // stay as they were.
        QVERIFY(!list.model()->setData(index, QStringLiteral("x"), Qt::DisplayRole));
        QCOMPARE(list.Items().Text(0), std::string_view("/a"));
    }

    void toggles_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("Space") << QStringLiteral("space") << true;
        QTest::newRow("click on the box") << QStringLiteral("box") << true;
        QTest::newRow("click on the text") << QStringLiteral("text") << false;
        QTest::newRow("right click on the box") << QStringLiteral("rightbox") << false;
    }
    void toggles() {
        QFETCH(QString, how);
        QFETCH(bool, toggles);
        Shown w;
        CheckListData& items = w.list->Items();
        for (const char* path : {"/a", "/b", "/c"}) {
            items.Add(path);
        }
        QVERIFY(w.Ready());
        w.list->setFocus();
        const int row = 1;
        // Space acts on the current item, so the middle row is made current. Its neighbours on
        // both sides can then show whether the wrong row was hit.
        w.list->setCurrentIndex(w.list->model()->index(row, 0));
        // The same action is done twice. Where it toggles, the row is checked after the first pass
        // and unchecked after the second; where it does not, both passes expect false.
        for (bool expected : {toggles, false}) {
            const QRect box = CheckBoxRect(*w.list, row);
            if (how == QLatin1String("space")) {
                QTest::keyClick(w.list, Qt::Key_Space);
            } else if (how == QLatin1String("box")) {
                QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, box.center());
            } else if (how == QLatin1String("rightbox")) {
                QTest::mouseClick(w.list->viewport(), Qt::RightButton, {}, box.center());
            } else {
                const QRect item = w.list->visualRect(w.list->model()->index(row, 0));
                // Thirty pixels past the box and at half the height of the row, the click lands on
                // the item but clearly outside its check box.
                QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {},
                                  QPoint(box.right() + 30, item.center().y()));
            }
            QCOMPARE(items.Checked(row), expected);
            QCOMPARE(CheckedInView(*w.list, row), expected);
            QVERIFY(!items.Checked(0));
            QVERIFY(!items.Checked(2));
        }
    }

    void followsTheData() {
        TRzCheckList list;
        // Watches the model from before the first change and checks that its signals and row
        // counts agree. What it finds is reported as a failure of this test.
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
        CheckListData& items = list.Items();

        items.Add("/a");
        items.Add("/b");
        items.Add("/c");
        QCOMPARE(list.model()->rowCount(), 3);
        QCOMPARE(inserted.count(), 3);
        // Argument 1 of rowsInserted is the first new row, so the third item must be announced as
        // row 2.
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QVERIFY(!CheckedInView(list, 0));

        items.CheckAll();
        // One signal covers rows 0 to 2. A signal for each row would be costly in a long list.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 2);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(CheckedInView(list, row));
        }

        items.SetChecked(1, false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QVERIFY(!CheckedInView(list, 1));

        items.SetText(2, "/\xe8");
        QCOMPARE(ShownText(list, 2), QStringLiteral("/\u010D"));
        // Row 2 was checked by CheckAll, and a new text must not clear that.
        QVERIFY(CheckedInView(list, 2));

        items.BeginUpdate();
        items.Clear();
        items.Add("/x");
        items.Add("/y");
        // Between BeginUpdate and EndUpdate the data has already changed but the model has not yet
        // reported it. EndUpdate then sums up the clearing and both additions in a single reset.
        QCOMPARE(reset.count(), 0);
        items.EndUpdate();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(list.model()->rowCount(), 2);
        QCOMPARE(ShownText(list, 1), QStringLiteral("/y"));

        items.Clear();
        // Outside an update there is nothing to wait for, so Clear resets the model at once and
        // the count goes from 1 to 2.
        QCOMPARE(reset.count(), 2);
        QCOMPARE(list.model()->rowCount(), 0);
    }

    void paintsSafelyInsideAnUpdate() {
        Shown w;
        for (int i = 0; i < 50; ++i) {
            w.list->Items().Add("/item " + std::to_string(i));
        }
        QVERIFY(w.Ready());
        w.list->Items().BeginUpdate();
        w.list->Items().Clear();
        // The view still counts the old rows; it must paint without touching them.
        QVERIFY(!w.list->grab().isNull());
        // Row 10 was among the fifty old rows but has no item behind it any more. The answer has
        // to be an invalid QVariant and not a read past the end of the data.
        QVERIFY(!w.list->model()->index(10, 0).data(Qt::DisplayRole).isValid());
        w.list->Items().EndUpdate();
        QCOMPARE(w.list->model()->rowCount(), 0);
    }

    void itemHeightIsFifteen() {
        Shown w;
        // The long name is there to show that the height of a row does not depend on its text.
        for (const char* path : {"/a", "/b", "/a much longer name than the others.txt"}) {
            w.list->Items().Add(path);
        }
        QVERIFY(w.Ready());
        QVERIFY(w.list->uniformItemSizes());
        QCOMPARE(w.list->ItemHeight(), 15);
        for (int row = 0; row < 3; ++row) {
            const QRect rect = w.list->visualRect(w.list->model()->index(row, 0));
            QCOMPARE(rect.height(), 15);
            // Rows follow each other without gaps, at 0, 15 and 30.
            QCOMPARE(rect.top(), 15 * row);
            QCOMPARE(rect.width(), w.list->viewport()->width());
        }
        // The form can set it by name.
        QVERIFY(w.list->setProperty("ItemHeight", 18));
        // Two rows of 18 pixels put the third at 36, so the new height must already be in the
        // layout. setProperty returns true only for a declared property, so a misspelt name would
        // have failed before this.
        QCOMPARE(w.list->visualRect(w.list->model()->index(2, 0)).top(), 36);
    }

    void textIsPlain() {
        Shown w;
        w.list->Items().Add("<b>x</b>.txt");
        w.list->Items().Add("x.txt");
        QVERIFY(w.Ready());
        QCOMPARE(ShownText(*w.list, 0), QStringLiteral("<b>x</b>.txt"));
        // A focus mark on a row would count as ink and spoil the measurement.
        w.list->clearFocus();

        // Only the viewport is grabbed: its coordinates match visualRect, and the list's frame is
        // not in the picture to be taken for ink.
        const QImage image = w.list->viewport()->grab().toImage();
        const QRgb base = w.list->palette().color(QPalette::Base).rgb();
        const QRect literal = w.list->visualRect(w.list->model()->index(0, 0));
        const QRect plain = w.list->visualRect(w.list->model()->index(1, 0));
        // The markup is drawn as characters: its row is as much wider than "x.txt" as
        // the seven characters of the tags.
        const QFontMetrics metrics(w.list->font());
        const int extra = metrics.horizontalAdvance(QStringLiteral("<b>x</b>.txt")) -
                          metrics.horizontalAdvance(QStringLiteral("x.txt"));
        // The first and last pixel lines of the rows are left out, which keeps marks at their
        // edges out of the count. Both texts start at the same column, so the distance between
        // their right ends is the difference in width.
        const int grown = InkRight(image, literal.top() + 1, literal.bottom() - 1, base) -
                          InkRight(image, plain.top() + 1, plain.bottom() - 1, base);
        // Two pixels allow for rounding in the drawing. Interpreted markup would leave both rows
        // nearly equally wide, with a difference near 0 and far from the width of the tags.
        QVERIFY2(qAbs(grown - extra) <= 2,
                 qPrintable(QStringLiteral("grown %1, tags %2").arg(grown).arg(extra)));
        plavun::raize::test::Snapshot(*w.list, QStringLiteral("raize-checklist-plain"));
    }

    void longTextIsShortenedInTheMiddle() {
        TRzCheckList list;
        // A cut in the middle keeps both the start of the path and the file name at its end
        // readable.
        QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
    }

    void frameStaysFlatWithFocus() {
        Shown w;
        w.list->Items().Add("/a");
        QVERIFY(w.Ready());
        const QColor frame = plavun::raize::test::FrameColor(*w.list);
        const QImage before = w.list->grab().toImage();
        w.list->setFocus();
        QVERIFY(w.list->hasFocus());
        const QImage after = w.list->grab().toImage();
        QVERIFY(plavun::raize::test::OutlineHas(before, before.rect(), frame));
        QVERIFY(plavun::raize::test::OutlineHas(after, after.rect(), frame));
        // Half the height is row 108, well below the only item, so the pixel just inside the frame
        // must show the empty background.
        QCOMPARE(after.pixel(1, after.height() / 2), w.list->palette().color(QPalette::Base).rgb());
    }

    void holdsAMillionItems() {
        Shown w;
        QVERIFY(w.Ready());
        QElapsedTimer timer;
        timer.start();
        CheckListData& items = w.list->Items();
        // Outside an update, Add announces its row at once. Here a million additions and the
        // CheckAll reach the view as one reset.
        items.BeginUpdate();
        for (int i = 0; i < 1000000; ++i) {
            items.Add("/home/jana/Dokumenty/\xc3\x9a\xc4\x8dty/fakt\xc3\xbara " +
                      std::to_string(i) + ".pdf");
        }
        items.CheckAll();
        items.EndUpdate();
        const QPixmap first = w.list->grab();
        // The times are only logged, so a slow machine does not fail the test.
        qInfo("1,000,000 items filled and painted in %lld ms", timer.elapsed());
        QVERIFY(!first.isNull());
        QCOMPARE(w.list->model()->rowCount(), 1000000);
        // Row 13 ends 14 * 15 = 210 pixels down, within the 217 of the list, so it belongs to the
        // first screen and must be laid out already.
        QVERIFY(w.list->visualRect(w.list->model()->index(13, 0)).isValid());

        // The rows beyond the first batch are laid out as events are processed.
        const QModelIndex last = w.list->model()->index(999999, 0);
        // QTRY_VERIFY keeps processing events until the condition holds or its time runs out. A
        // plain QVERIFY would look before the later batches are done.
        QTRY_VERIFY(w.list->visualRect(last).isValid());
        qInfo("layout of every row done after %lld ms", timer.elapsed());
        // Scrolling waits until the last row has its place, so that the bottom reached is the real
        // one.
        w.list->scrollToBottom();
        QVERIFY(w.list->viewport()->rect().intersects(w.list->visualRect(last)));
        QCOMPARE(w.list->visualRect(last).height(), 15);
        QCOMPARE(ShownText(*w.list, 999999),
                 QStringLiteral("/home/jana/Dokumenty/\u00DA\u010Dty/fakt\u00FAra 999999.pdf"));
        QVERIFY(CheckedInView(*w.list, 999999));
        QVERIFY(!w.list->grab().isNull());
        plavun::raize::test::Snapshot(*w.list, QStringLiteral("raize-checklist-million"));
    }
};

// The .moc is included after the class because Q_OBJECT is used in a .cpp file, and the generated
// code needs the full declaration.
QTEST_MAIN(RzCheckListTest)
#include "RzCheckListTest.moc"
