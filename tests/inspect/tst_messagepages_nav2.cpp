#include "appearance.h"
#include "message_page_rig.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

struct sat_record
{
    int gnssid;
    int flagx;
    int quality;
    int sigid;
    int elev;
    int azim;
    int prresi;
    QStringList texts; // gnssid to prresi(m) as shown
};

// Records cycle through these; each row's chn and svid follow its index.
const sat_record satRecords[] = {
    {2,
     0x05,
     0x00,
     0,
     0xF6,
     0xFFFF,
     -15,
     {"2(GLN)", "0x5", "0x0", "0(GPS L1 C/A)", "246", "65535", "-1.5"}},
    {9,
     0xFF,
     0x07,
     23,
     45,
     300,
     7,
     {"9(Unknown)", "0xFF", "0x7", "23(IRNSS N5I)", "45", "300", "0.7"}},
    {6, 0x00, 0x1F, 24, 0, 0, 0, {"6(IRNSS)", "0x0", "0x1F", "24(Unknown)", "0", "0", "0.0"}},
};

QByteArray nav2SatPayload(int count, int cn0 = 40)
{
    QByteArray p(2412, '\0');
    putField<quint32>(p, 0, 1000);
    putByteField(p, 4, count);
    putByteField(p, 5, qMin(count, 12));
    for (int k = 0; k < 200; ++k) {
        const sat_record &s = satRecords[k % 3];
        const int at = 12 + 12 * k;
        putByteField(p, at, k);
        putByteField(p, at + 1, k + 1);
        putByteField(p, at + 2, s.gnssid);
        putByteField(p, at + 3, s.flagx);
        putByteField(p, at + 4, s.quality);
        putByteField(p, at + 5, cn0);
        putByteField(p, at + 6, s.sigid);
        putByteField(p, at + 7, s.elev);
        putField<quint16>(p, at + 8, quint16(s.azim));
        putField<qint16>(p, at + 10, qint16(s.prresi));
    }
    return p;
}

// A NAV2-CLK with numSyst records; record k is system k % 6 at its byte 20
// and carries the system id 9 at byte 22, which is not its own.
QByteArray nav2ClkPayload(int numSyst)
{
    QByteArray p(312, '\0');
    putField<quint32>(p, 0, 432018000);
    putField<float>(p, 4, 0.5f);
    putField<float>(p, 8, 0.25f);
    putField<float>(p, 12, 9.5f);
    putByteField(p, 22, 2);
    putByteField(p, 23, numSyst);
    for (int k = 0; k < 12; ++k) {
        const int at = 24 + 24 * k;
        putField<quint32>(p, at, 1000u + k);
        putField<qint32>(p, at + 4, -7 * k);
        putField<float>(p, at + 8, 1.5f);
        putField<quint16>(p, at + 12, 2410);
        putByteField(p, at + 14, k == 1 ? 0xFF : 18);
        putByteField(p, at + 15, k == 2 ? 0xFF : 0);
        putField<float>(p, at + 16, -0.25f);
        putByteField(p, at + 20, k % 6);
        putByteField(p, at + 22, 9);
    }
    return p;
}

} // namespace

class TestMessagePagesNav2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void satPage_data();
    void satPage();
    void satRowsEmptiedOnlyWhereFilled();
    void solutionPages_data();
    void solutionPages();
    void systemNames_data();
    void systemNames();
    void clockPage();
    void looksFinished_data();
    void looksFinished();

private:
    std::unique_ptr<MessagePageRig> page;
};

void TestMessagePagesNav2::init()
{
    page = std::make_unique<MessagePageRig>();
    QVERIFY(page->view);
}

void TestMessagePagesNav2::cleanup()
{
    page.reset();
}

void TestMessagePagesNav2::satPage_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filled");
    QTest::newRow("none after 200") << 200 << 0 << 0;
    QTest::newRow("40 after 200") << 200 << 40 << 40;
    QTest::newRow("250 after 3") << 3 << 250 << 200;
}

void TestMessagePagesNav2::satPage()
{
    QFETCH(int, before);
    QFETCH(int, count);
    QFETCH(int, filled);
    QTableWidget *header = page->table("tableWidgetNav2Sat");
    QTableWidget *sats = page->table("tableWidgetNav2SatInfo");
    QCOMPARE(sats->rowCount(), 200);
    QCOMPARE(sats->verticalHeaderItem(199)->text(), QStringLiteral("200"));
    QCOMPARE(sats->horizontalHeaderItem(9)->text(), QStringLiteral("prresi(m)"));
    for (int c = 0; c < 10; ++c)
        QVERIFY(sats->columnWidth(c) >= qMax(60, sats->horizontalHeader()->sectionSizeHint(c)));
    QVERIFY(MessagePageRig::fitsOneRow(header, page->view->tableRowHeight()));
    QCOMPARE(header->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    page->show("NAV2 > SAT");
    page->send(0x11, 0x04, nav2SatPayload(before));
    page->send(0x11, 0x04, nav2SatPayload(count));
    QVERIFY(page->lit("NAV2 > SAT"));
    QCOMPARE(MessagePageRig::rowTexts(header, 0),
             QStringList({"1000ms", QString::number(count), QString::number(qMin(count, 12))}));
    QCOMPARE(MessagePageRig::filledRows(sats), filled);
    for (int r = 0; r < filled; ++r) {
        const sat_record &s = satRecords[r % 3];
        QCOMPARE(MessagePageRig::rowTexts(sats, r),
                 QStringList({QString::number(r), QString::number(r + 1), s.texts[0], s.texts[1],
                              s.texts[2], "40", s.texts[3], s.texts[4], s.texts[5], s.texts[6]}));
    }
}

// A 40-satellite list after a 200-satellite one empties rows 40 to 199;
// after another 40-satellite one it touches no cell below row 40.
void TestMessagePagesNav2::satRowsEmptiedOnlyWhereFilled()
{
    QTableWidget *sats = page->table("tableWidgetNav2SatInfo");
    page->show("NAV2 > SAT");
    page->send(0x11, 0x04, nav2SatPayload(200));
    QSignalSpy changed(sats->model(), &QAbstractItemModel::dataChanged);
    page->send(0x11, 0x04, nav2SatPayload(40));
    QCOMPARE(MessagePageRig::filledRows(sats), 40);
    QCOMPARE(changed.size(), 160 * 10); // the same first 40 records
    for (const QList<QVariant> &args : changed)
        QVERIFY(args.at(0).toModelIndex().row() >= 40);
    changed.clear();
    page->send(0x11, 0x04, nav2SatPayload(40, 41));
    QCOMPARE(changed.size(), 40); // the C/N0 of each row, nothing else
    for (const QList<QVariant> &args : changed) {
        QVERIFY(args.at(0).toModelIndex().row() < 40);
        QCOMPARE(args.at(0).toModelIndex().column(), 5);
    }
}

void TestMessagePagesNav2::solutionPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("texts");

    QByteArray dop(28, '\0');
    putField<quint32>(dop, 0, 1000);
    const float dops[] = {1.5f, 0.75f, 1.25f, 0.5f, 0.625f, -0.0625f};
    for (int i = 0; i < 6; ++i)
        putField<float>(dop, 4 + 4 * i, dops[i]);
    QTest::newRow("DOP") << "NAV2 > DOP" << 0x01 << QByteArray("tableWidgetNav2Dop") << dop
                         << QStringList{"1000ms",   "1.500000", "0.750000", "1.250000",
                                        "0.500000", "0.625000", "-0.062500"};

    QByteArray sol(80, '\0');
    putField<quint32>(sol, 0, 432018000);
    const int head[] = {7, 9, 1, 3, 16, 6, 3, 2, 5, 0, 1, 255};
    for (int i = 0; i < 12; ++i)
        putByteField(sol, 4 + i, head[i]);
    putField<quint16>(sol, 22, 2410);
    putField<quint32>(sol, 24, 432018000);
    putField<qint32>(sol, 28, -125);
    putField<double>(sol, 32, -2850123.4567891);
    putField<double>(sol, 40, 4651234.5);
    putField<double>(sol, 48, 0.0);
    const float tail[] = {1.5f, 0.125f, -0.25f, 0.0f, 0.5f, 1.75f};
    for (int i = 0; i < 6; ++i)
        putField<float>(sol, 56 + 4 * i, tail[i]);
    const QStringList solutionHead = {"432018000ms", "7(3D)", "9(Unkown)", "1(BDS)", "3(GPS+BDS)",
                                      "16",          "6",     "3",         "2",      "5",
                                      "0",           "1",     "255"};
    QTest::newRow("SOL") << "NAV2 > SOL" << 0x02 << QByteArray("tableWidgetNav2Sol") << sol
                         << solutionHead +
                                QStringList{
                                    "2410",           "432018000", "-125",     "-2850123.456789",
                                    "4651234.500000", "0.000000",  "1.500000", "0.125000",
                                    "-0.250000",      "0.000000",  "0.500000", "1.750000"};

    QByteArray pvh(80, '\0');
    putField<quint32>(pvh, 0, 1000);
    putByteField(pvh, 7, 128);
    putField<double>(pvh, 16, 121.473701234);
    putField<double>(pvh, 24, -31.2304);
    const float pvhTail[] = {12.5f, 9.75f,  0.75f, 0.5f,  -0.125f, 0.909f,
                             0.9f,  56.25f, 1.2f,  1.75f, 0.0625f, 0.5f};
    for (int i = 0; i < 12; ++i)
        putField<float>(pvh, 32 + 4 * i, pvhTail[i]);
    QTest::newRow("PVH") << "NAV2 > PVH" << 0x03 << QByteArray("tableWidgetNav2Pvh") << pvh
                         << QStringList{"1000ms",
                                        "0(Invalid)",
                                        "0(Invalid)",
                                        "0(GPS)",
                                        "128()",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "121.47370123",
                                        "-31.23040000",
                                        "12.500000m",
                                        "9.750000m",
                                        "0.750000m/s",
                                        "0.500000m/s",
                                        "-0.125000m/s",
                                        "0.909000m/s",
                                        "0.900000m/s",
                                        "56.250000",
                                        "1.200000m",
                                        "1.750000m",
                                        "0.062500m/s",
                                        "0.500000"};

    for (int flags : {0, 255}) {
        QByteArray t(24, '\0');
        putField<quint32>(t, 0, 1000);
        putField<float>(t, 4, 12.5f);
        putField<qint32>(t, 8, -230);
        putField<quint16>(t, 12, 999);
        putField<quint16>(t, 14, 2026);
        const int date[] = {3, 14, 23, 59, 60};
        for (int i = 0; i < 5; ++i)
            putByteField(t, 16 + i, date[i]);
        putByteField(t, 21, flags);
        putByteField(t, 22, flags ? 5 : 0);
        putByteField(t, 23, flags ? 0xFF : 18);
        QTest::addRow("TIME-UTC flags %d", flags)
            << "NAV2 > TIME-UTC" << 0x05 << QByteArray("tableWidgetNav2TimeUtc") << t
            << QStringList{"1000",
                           "12.500000",
                           "-230",
                           "999",
                           "2026",
                           "3",
                           "14",
                           "23",
                           "59",
                           "60",
                           flags ? "0xFF" : "0x0",
                           flags ? "5(Unkown)" : "0(GPS)",
                           flags ? "-1" : "18"};
    }

    QByteArray tp(44, '\0');
    putField<quint32>(tp, 0, 1000);
    putField<float>(tp, 4, 0.5f);
    putField<float>(tp, 8, 0.25f);
    putField<quint32>(tp, 12, 86399);
    putField<qint32>(tp, 16, -42);
    putField<quint32>(tp, 20, 16875);
    putField<float>(tp, 24, 9.5f);
    putField<qint16>(tp, 28, -3);
    putField<float>(tp, 36, -0.5f);
    putByteField(tp, 40, 0xEE);
    putByteField(tp, 41, 0);
    putByteField(tp, 42, 255);
    putByteField(tp, 43, 4);
    QTest::newRow("TP") << "NAV2 > TP" << 0x08 << QByteArray("tableWidgetNav2Tp") << tp
                        << QStringList{"1000",  "0.500000", "0.250000", "86399",     "-42",
                                       "16875", "9.500000", "-3",       "-0.500000", "-18",
                                       "0x0",   "0xFF",     "0x4(IRN)"};
}

// Each one-record NAV2 page shows every field of the last message, in the
// single right-aligned column "Value".
void TestMessagePagesNav2::solutionPages()
{
    QFETCH(QString, path);
    QFETCH(int, sub);
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, texts);
    QTableWidget *t = page->table(table.constData());
    QCOMPARE(t->rowCount(), texts.size());
    QCOMPARE(t->columnCount(), 1);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    QCOMPARE(t->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    page->show(path);
    page->send(0x11, sub, payload);
    QVERIFY(page->lit(path));
    QCOMPARE(MessagePageRig::columnTexts(t, 0), texts);
}

void TestMessagePagesNav2::systemNames_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0u << "0x0(GPS+QZS+SBA)";
    QTest::newRow("2") << 2u << "0x2(GLN)";
    QTest::newRow("4") << 4u << "0x4(IRN)";
    QTest::newRow("5") << 5u << "0x5()";
    QTest::newRow("10") << 10u << "0xa()";
    QTest::newRow("0x101") << 0x101u << "0x1(BDS)";
}

void TestMessagePagesNav2::systemNames()
{
    QFETCH(uint, id);
    QFETCH(QString, text);
    QCOMPARE(MessageView::nav2SystemName(id), text);
}

// The header, then numSyst records from row 0 with each record's own time
// system; rows past the count are empty.
void TestMessagePagesNav2::clockPage()
{
    QTableWidget *header = page->table("tableWidgetNav2Clk");
    QTableWidget *systems = page->table("tableWidgetNav2ClkRepeat");
    QCOMPARE(header->rowCount(), 1);
    QVERIFY(MessagePageRig::fitsOneRow(header, page->view->tableRowHeight()));
    QCOMPARE(systems->rowCount(), 12);
    QCOMPARE(systems->horizontalHeaderItem(7)->text(), QStringLiteral("tSysId"));
    page->show("NAV2 > CLK");
    page->send(0x11, 0x07, nav2ClkPayload(3));
    QCOMPARE(MessagePageRig::rowTexts(header, 0),
             QStringList({"432018000", "0.500000", "0.250000", "9.500000", "0x2(GLN)", "3"}));
    QCOMPARE(MessagePageRig::filledRows(systems), 3);
    QCOMPARE(MessagePageRig::rowTexts(systems, 0),
             QStringList(
                 {"1000", "0", "1.500000", "2410", "18", "0x0", "-0.250000", "0x0(GPS+QZS+SBA)"}));
    QCOMPARE(MessagePageRig::rowTexts(systems, 1),
             QStringList({"1001", "-7", "1.500000", "2410", "-1", "0x0", "-0.250000", "0x1(BDS)"}));
    QCOMPARE(MessagePageRig::text(systems, 2, 5), QStringLiteral("0xFF"));

    page->send(0x11, 0x07, nav2ClkPayload(1));
    QCOMPARE(MessagePageRig::filledRows(systems), 1);
    page->send(0x11, 0x07, nav2ClkPayload(40));
    QCOMPARE(MessagePageRig::filledRows(systems), 12);
    QCOMPARE(MessagePageRig::text(systems, 11, 7), QStringLiteral("0x5()"));
    page->send(0x11, 0x07, nav2ClkPayload(0));
    QCOMPARE(MessagePageRig::filledRows(systems), 0);
    QCOMPARE(MessagePageRig::text(header, 0, 5), QStringLiteral("0"));
}

void TestMessagePagesNav2::looksFinished_data()
{
    MessagePageRig::addLooksFinishedColumns();
    QTest::newRow("SAT") << "NAV2 > SAT"
                         << "Nav2Sat" << QByteArray("tableWidgetNav2SatInfo") << 40;
    QTest::newRow("CLK") << "NAV2 > CLK"
                         << "Nav2Clk" << QByteArray("tableWidgetNav2ClkRepeat") << 3;
    QTest::newRow("PVH") << "NAV2 > PVH"
                         << "Nav2Pvh" << QByteArray("tableWidgetNav2Pvh") << 27;
    QTest::newRow("TP") << "NAV2 > TP"
                        << "Nav2Tp" << QByteArray("tableWidgetNav2Tp") << 13;
}

// The pages after the generated recording; under Xvfb with
// ORBALYX_SCREENSHOT_DIR they are saved for a look.
void TestMessagePagesNav2::looksFinished()
{
    page.reset();
    QString fault;
    page = MessagePageRig::runLooksFinished(fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestMessagePagesNav2)
#include "tst_messagepages_nav2.moc"
