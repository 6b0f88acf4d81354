/*
 * Checks the pages for version, hardware, interference and aiding messages by sending hand-built
 * payloads into a live view and reading the table cells back as text. The value tests turn to a
 * page, send class, id and payload, check that the page's item lights up, and then compare cells.
 * The payload builders put fields at fixed byte offsets, so an offset changed there must agree
 * with what the page decodes. A new rig is built before each test function and data row, so no
 * cell text carries over. The final test swaps that rig for one returned by the shared recorded
 * run.
 */
#include "appearance.h"
#include "message_page_rig.h"
#include "time_limits.h"

#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>
#include <QTranslator>
#include <QTest>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

// A 4-byte head and 16 records of 8 bytes make 4 + 16 * 8 = 132. All 16 records are filled
// whatever jamNum says, so a blank row in the table can only come from the page obeying jamNum,
// not from zero data.
QByteArray cwiPayload(int enabled, int jamNum)
{
    QByteArray p(132, '\0');
    putByteField(p, 0, enabled);
    putByteField(p, 1, jamNum);
    putByteField(p, 2, 7);
    putByteField(p, 3, 10);
    for (int k = 0; k < 16; ++k) {
        const int at = 4 + 8 * k;
        putField<quint32>(p, at, 1575420000u + 1000u * k);
        // Record 0 alone gets a non-zero byte here, so the first two rows cover both texts, "Y(3)"
        // and "N(0)". The other fields vary with k, which makes a wrong stride or swapped columns
        // visible.
        putByteField(p, at + 4, k == 0 ? 3 : 0);
        putByteField(p, at + 5, k);
        putByteField(p, at + 6, k + 1);
        putByteField(p, at + 7, 40 + k);
    }
    return p;
}

// pAcc and tAcc are squares on the wire: the page shows their roots, so 0.25 comes back as 0.5.
// The week is cut to 16 bits, which makes 65535 the largest value that survives. Bytes 48 to 51
// stay zero.
QByteArray aidIniPayload(int week, double tow, float pAcc, float tAcc, float fAcc, int source)
{
    QByteArray p(56, '\0');
    putField<double>(p, 0, 31.2304);
    putField<double>(p, 8, -121.4737);
    putField<double>(p, 16, 12.5);
    putField<double>(p, 24, tow);
    putField<float>(p, 32, -1.25f);
    putField<float>(p, 36, pAcc);
    putField<float>(p, 40, tAcc);
    putField<float>(p, 44, fAcc);
    putField<quint16>(p, 52, quint16(week));
    putByteField(p, 54, source);
    putByteField(p, 55, 0x0B);
    return p;
}

// Sets TZ for the life of the object.
class ZoneGuard
{
public:
    // The old value is read in the initialiser, before the body overwrites it. Without tzset() the
    // C library may go on using the zone it has already loaded.
    explicit ZoneGuard(const char *zone) : old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs also when a failing QCOMPARE returns early from the test, so the zone set here does not
    // reach the following rows.
    ~ZoneGuard()
    {
        qputenv("TZ", old);
        tzset();
    }

private:
    QByteArray old;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for its
// namesake, and init() and cleanup() surround every row, not just every function.
class TestMessagePagesMonAid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tablesShape();
    void versionTexts_data();
    void versionTexts();
    void hardwarePage();
    void interferencePage();
    void aidIniPage_data();
    void aidIniPage();
    void aidIniToolTipIsTranslated();
    void looksFinished_data();
    void looksFinished();

private:
    std::unique_ptr<MessagePageRig> page;
};

void TestMessagePagesMonAid::init()
{
    page = std::make_unique<MessagePageRig>();
    // When a check fails in init(), Qt Test skips the test function, so the tests use the view
    // without looking for null themselves.
    QVERIFY(page->view);
}

void TestMessagePagesMonAid::cleanup()
{
    page.reset();
}

void TestMessagePagesMonAid::tablesShape()
{
    const struct
    {
        const char *name;
        int rows;
        int columns;
        const char *lastRow;
        const char *lastColumn;
    } shapes[] = {
        {"tableWidgetMonVer", 2, 1, "HwVersion", "Value"},
        {"tableWidgetMonHw", 1, 5, "Value", "RfchEn"},
        {"tableWidgetMonHwJam", 8, 4, "8", "ID"},
        {"tableWidgetMonVer1", 4, 1, "SN", "Value"},
        {"tableWidgetMonCwi", 1, 4, "Value", "DifMask"},
        {"tableWidgetMonCwiJam", 16, 5, "16", "Jn0(dB-Hz)"},
        {"tableWidgetAidIni", 13, 1, "UtcTime*", "Value"},
    };
    for (const auto &shape : shapes) {
        QTableWidget *t = page->table(shape.name);
        QCOMPARE(t->rowCount(), shape.rows);
        QCOMPARE(t->columnCount(), shape.columns);
        // Comparing the last label along with the count catches a label list that is shifted or
        // cut short, without spelling out every name.
        QCOMPARE(t->verticalHeaderItem(shape.rows - 1)->text(), QLatin1String(shape.lastRow));
        QCOMPARE(t->horizontalHeaderItem(shape.columns - 1)->text(),
                 QLatin1String(shape.lastColumn));
        // No message has been sent in this test, so the item must exist before any data arrives; a
        // cell created only on arrival would be null here.
        QCOMPARE(t->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    }
    const int rowHeight = page->view->tableRowHeight();
    QVERIFY(MessagePageRig::fitsOneRow(page->table("tableWidgetMonHw"), rowHeight));
    QVERIFY(MessagePageRig::fitsOneRow(page->table("tableWidgetMonCwi"), rowHeight));
}

void TestMessagePagesMonAid::versionTexts_data()
{
    QTest::addColumn<QByteArray>("sw");
    QTest::addColumn<QByteArray>("hw");
    QTest::addColumn<QString>("swText");
    QTest::addColumn<QString>("hwText");
    const QByteArray full(32, 'S');
    const QByteArray hwFull(32, 'H');
    QTest::newRow("terminated") << QByteArray("KX1210.0.3.412") << QByteArray("HW3")
                                << "KX1210.0.3.412"
                                << "HW3";
    // A field without a zero byte runs on into the next one, never past the
    // record.
    QTest::newRow("software unterminated")
        << full << QByteArray("HW3") << QString(full + "HW3") << "HW3";
    // The software text becomes 64 characters, 32 S and 32 H, and the hardware text stops after 32
    // because the record ends there.
    QTest::newRow("both unterminated")
        << full << hwFull << QString(full + hwFull) << QString(hwFull);
    // The first six bytes decode to two characters; read as Latin-1 they would give six. The empty
    // hardware field starts with a zero byte and must show as an empty cell.
    QTest::newRow("UTF-8") << QByteArray("\xe7\x89\x88\xe6\x9c\xac 1") << QByteArray()
                           << QString::fromUtf8("\xe7\x89\x88\xe6\x9c\xac 1") << "";
}

void TestMessagePagesMonAid::versionTexts()
{
    QFETCH(QByteArray, sw);
    QFETCH(QByteArray, hw);
    QFETCH(QString, swText);
    QFETCH(QString, hwText);
    QByteArray ver(64, '\0');
    // Each replace swaps equally many bytes, so the record keeps its 64 bytes and the zeros after
    // a short text still end it. The hardware field starts at 32, so a software text must not be
    // longer than that.
    ver.replace(0, sw.size(), sw);
    ver.replace(32, hw.size(), hw);
    page->show("MON > VER");
    page->send(0x0A, 0x04, ver);
    QVERIFY(page->lit("MON > VER"));
    QCOMPARE(MessagePageRig::columnTexts(page->table("tableWidgetMonVer"), 0),
             QStringList({swText, hwText}));

    // MON-VER1: the hardware text is bounded by the 28-byte record the same
    // way; a 16-byte text runs on into the part number's bytes.
    QByteArray ver1(28, '\0');
    for (int i = 0; i < 4; ++i)
        putByteField(ver1, i, i + 1);
    // Clipping to 16 bytes keeps the text within offsets 4 to 19 and the record at 28 bytes; the
    // numbers at 20 and 24 are written afterwards.
    ver1.replace(4, qMin<qsizetype>(hw.size(), 16), hw.left(16));
    // 0x4241 is stored low byte first as 0x41, 0x42, 0, 0: the letters "AB" and a zero that ends
    // the overrunning text. The same bytes still read as the number 16961. Rows with a shorter
    // hardware text use -5 instead, which checks the sign.
    putField<qint32>(ver1, 20, hw.size() >= 16 ? 0x4241 : -5);
    putField<qint32>(ver1, 24, 2147483647);
    page->show("MON > VER1");
    page->send(0x0A, 0x0A, ver1);
    const QString hw1 = hw.size() >= 16 ? QString(hw.left(16) + "AB") : hwText;
    QCOMPARE(MessagePageRig::columnTexts(page->table("tableWidgetMonVer1"), 0),
             QStringList({"1.2.3.4", hw1, hw.size() >= 16 ? "16961" : "-5", "2147483647"}));
}

void TestMessagePagesMonAid::hardwarePage()
{
    QByteArray hw(80, '\0');
    // The largest 32-bit value must appear as 4294967295; a signed reading would show -1.
    putField<quint32>(hw, 0, 0xFFFFFFFFu);
    putField<quint32>(hw, 4, 812);
    putField<quint32>(hw, 8, 0);
    putByteField(hw, 14, 2);
    putByteField(hw, 15, 3);
    for (int k = 0; k < 8; ++k) {
        const int at = 16 + 8 * k;
        // Unlike the counters in the head, this field is signed, so record 0 must show -1. Records
        // start at 16 and take 8 bytes each, 16 + 8 * 8 = 80.
        putField<qint32>(hw, at, k == 0 ? -1 : 1000 * k);
        putByteField(hw, at + 4, k);
        putByteField(hw, at + 5, 255 - k);
        putByteField(hw, at + 6, k * 2);
        putByteField(hw, at + 7, 99); // not shown
    }
    page->show("MON > HW");
    page->send(0x0A, 0x09, hw);
    QVERIFY(page->lit("MON > HW"));
    QCOMPARE(MessagePageRig::rowTexts(page->table("tableWidgetMonHw"), 0),
             QStringList({"4294967295", "812", "0", "2", "3"}));
    QTableWidget *jams = page->table("tableWidgetMonHwJam");
    QCOMPARE(MessagePageRig::rowTexts(jams, 0), QStringList({"-1", "0", "255", "0"}));
    // Record 7 holds 1000 * 7, 7, 255 - 7 and 7 * 2. The 248 also shows that the third column is
    // an unsigned byte.
    QCOMPARE(MessagePageRig::rowTexts(jams, 7), QStringList({"7000", "7", "248", "14"}));
}

// The interferers up to JamNum, the rest empty; a later message with fewer
// empties the rows the earlier one filled.
void TestMessagePagesMonAid::interferencePage()
{
    QTableWidget *summary = page->table("tableWidgetMonCwi");
    QTableWidget *jams = page->table("tableWidgetMonCwiJam");
    page->show("MON > CWI");
    page->send(0x0A, 0x00, cwiPayload(1, 2));
    QVERIFY(page->lit("MON > CWI"));
    QCOMPARE(MessagePageRig::rowTexts(summary, 0), QStringList({"On(1)", "2", "7", "0x0A(10)"}));
    QCOMPARE(MessagePageRig::filledRows(jams), 2);
    QCOMPARE(MessagePageRig::rowTexts(jams, 0),
             QStringList({"1575420000", "Y(3)", "0", "1", "40"}));
    QCOMPARE(MessagePageRig::rowTexts(jams, 1),
             QStringList({"1575421000", "N(0)", "1", "2", "41"}));

    // The payload still carries 16 filled records, but a count of 0 must clear the two rows left
    // by the message before.
    page->send(0x0A, 0x00, cwiPayload(0, 0));
    QCOMPARE(MessagePageRig::rowTexts(summary, 0), QStringList({"Off(0)", "0", "7", "0x0A(10)"}));
    QCOMPARE(MessagePageRig::filledRows(jams), 0);
    // A count of 200 claims more than the 16 records present, so the table must stop at 16 rows.
    // The last one shows 40 + 15 = 55. Any non-zero enable byte, here 255, reads as On.
    page->send(0x0A, 0x00, cwiPayload(255, 200));
    QCOMPARE(MessagePageRig::text(summary, 0, 0), QStringLiteral("On(255)"));
    QCOMPARE(MessagePageRig::filledRows(jams), 16);
    QCOMPARE(MessagePageRig::text(jams, 15, 4), QStringLiteral("55"));
}

void TestMessagePagesMonAid::aidIniPage_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<double>("tow");
    QTest::addColumn<float>("pAcc");
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("texts"); // Tow, PAcc, TAcc, FAcc, WN, TimeSource, date, time
    // PAcc is the root of the payload value, so 4.0 gives 2.000000m. Week 0 and second 0 must land
    // on the GPS epoch, 1980-01-06.
    QTest::newRow("epoch") << 0 << 0.0 << 4.0f << 1
                           << QStringList{"0.000000s", "2.000000m", "0.500000s",  "0.000000m/s",
                                          "0",         "1(BDS)",    "1980-01-06", "00:00:00.000"};
    QTest::newRow("day and a half second")
        << 0 << 86400.5 << 0.0f << 7
        << QStringList{"86400.500000s", "0.000000m",  "0.500000s",   "0.000000m/s", "0",
                       "7(Unkown)",     "1980-01-07", "00:00:00.500"};
    // Summer in a zone with daylight saving: still the UTC date and time.
    QTest::newRow("summer") << 2216 << 43200.25 << 2500.0f << 0
                            << QStringList{"43200.250000s", "50.000000m",  "0.500000s",
                                           "0.000000m/s",   "2216",        "0(GPS)",
                                           "2022-06-26",    "12:00:00.250"};
    // Without a finite time of week there is no date to compute: the date and time cells stay
    // empty while the other cells are still filled.
    QTest::newRow("tow not a number")
        << 2410 << std::nan("") << 1.0f << 3
        << QStringList{"nans", "1.000000m",  "0.500000s", "0.000000m/s",
                       "2410", "3(GALILEO)", "",          ""};
    // The value is finite but far beyond any date. Its expected text is built with the same %f
    // format because it runs to about 300 digits.
    QTest::newRow("absurd tow") << 2410 << 1e300 << 1.0f << 4
                                << QStringList{QString::asprintf("%fs", 1e300),
                                               "1.000000m",
                                               "0.500000s",
                                               "0.000000m/s",
                                               "2410",
                                               "4(IRNSS)",
                                               "",
                                               ""};
    // The largest 16-bit week with the last half second of a week checks that the date arithmetic
    // does not overflow. The root of -4 is not a number, hence "nanm".
    QTest::newRow("negative square")
        << 65535 << 604799.5 << -4.0f << 2
        << QStringList{"604799.500000s", "nanm",       "0.500000s",  "0.000000m/s",
                       "65535",          "2(GLONASS)", "3236-01-12", "23:59:59.500"};
}

void TestMessagePagesMonAid::aidIniPage()
{
    QFETCH(int, week);
    QFETCH(double, tow);
    QFETCH(float, pAcc);
    QFETCH(int, source);
    QFETCH(QStringList, texts);
    // Set before the message is sent, so that a conversion through local time would show up: the
    // summer row would read 14:00:00.250 instead of 12:00:00.250.
    ZoneGuard zone("Europe/Berlin");
    page->show("AID > INI");
    page->send(0x0B, 0x01, aidIniPayload(week, tow, pAcc, 0.25f, 0.0f, source));
    QVERIFY(page->lit("AID > INI"));
    QStringList shown = MessagePageRig::columnTexts(page->table("tableWidgetAidIni"), 0);
    // These cells are the same for every data row, so they are checked here; the varying ones are
    // gathered below in the order given at the "texts" column.
    QCOMPARE(shown.mid(0, 3), QStringList({"31.230400", "-121.473700", "12.500000"}));
    QCOMPARE(shown.at(4), QStringLiteral("-1.250000"));
    QCOMPARE(shown.at(10), QStringLiteral("0xB"));
    // The not-a-number text is the formatting's, whatever its sign.
    for (QString &text : shown)
        text.replace(QLatin1String("-nan"), QLatin1String("nan"));
    QCOMPARE(QStringList({shown.at(3), shown.at(5), shown.at(6), shown.at(7), shown.at(8),
                          shown.at(9), shown.at(11), shown.at(12)}),
             texts);
}

void TestMessagePagesMonAid::aidIniToolTipIsTranslated()
{
    const QString english =
        QStringLiteral("Convert from 'WN' and 'Tow', NOT include leap seconds.");
    QTableWidget *ini = page->table("tableWidgetAidIni");
    QCOMPARE(ini->item(11, 0)->toolTip(), english);
    QCOMPARE(ini->item(12, 0)->toolTip(), english);
    QVERIFY(ini->item(10, 0)->toolTip().isEmpty());

    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/translate/zh")));
    QCoreApplication::installTranslator(&chinese);
    // The view is rebuilt with the translator in place, so its tool tips are set in the new
    // language. The old rig is destroyed first, as make_unique would otherwise build the second
    // while the first still lives.
    page.reset();
    page = std::make_unique<MessagePageRig>();
    const QString tip = page->table("tableWidgetAidIni")->item(11, 0)->toolTip();
    QCoreApplication::removeTranslator(&chinese);
    QVERIFY(!tip.isEmpty());
    QVERIFY(tip != english);
    // Read after the translator has been removed, so the tool tips must also keep the text they
    // were given when the page was built.
    QCOMPARE(page->table("tableWidgetAidIni")->item(12, 0)->toolTip(), tip);
}

void TestMessagePagesMonAid::looksFinished_data()
{
    MessagePageRig::addLooksFinishedColumns();
    // The interference table is listed with 2 of its 16 rows; the other three numbers equal the
    // full row counts in tablesShape().
    QTest::newRow("CWI") << "MON > CWI"
                         << "MonCwi" << QByteArray("tableWidgetMonCwiJam") << 2;
    QTest::newRow("HW") << "MON > HW"
                        << "MonHw" << QByteArray("tableWidgetMonHwJam") << 8;
    QTest::newRow("VER") << "MON > VER"
                         << "MonVer" << QByteArray("tableWidgetMonVer") << 2;
    QTest::newRow("INI") << "AID > INI"
                         << "AidIni" << QByteArray("tableWidgetAidIni") << 13;
}

// The pages after the generated recording, AID-INI with the tool tip of its
// date open; under Xvfb with ORBALYX_SCREENSHOT_DIR they are saved for a
// look.
void TestMessagePagesMonAid::looksFinished()
{
    // The run supplies its own rig, so the one from init() goes first and the two never exist
    // together.
    page.reset();
    QString fault;
    page = MessagePageRig::runLooksFinished(fault, [](MessagePageRig &shown) {
        QTableWidget *t = shown.table("tableWidgetAidIni");
        // The callback serves every data row, but only the AID-INI row has this table on screen.
        if (!t->isVisible())
            return;
        // Row 11 is the date cell. Its rectangle is in viewport coordinates, so the centre is
        // mapped to the screen for showText(), while the rectangle itself is passed unmapped
        // together with the viewport.
        const QRect cell = t->visualItemRect(t->item(11, 0));
        QToolTip::showText(t->viewport()->mapToGlobal(cell.center()), t->item(11, 0)->toolTip(),
                           t->viewport(), cell);
        (void)QTest::qWaitFor([] { return QToolTip::isVisible(); }, time_limit(5000));
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (page->table("tableWidgetAidIni")->isVisible()) {
        // The wait inside the callback drops its result; a tool tip that never opened is reported
        // here.
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), page->table("tableWidgetAidIni")->item(11, 0)->toolTip());
    }
    // The tool tip belongs to the application, not to the page, and could otherwise remain open
    // into the next row.
    QToolTip::hideText();
}

QTEST_MAIN(TestMessagePagesMonAid)
#include "tst_messagepages_monaid.moc"
