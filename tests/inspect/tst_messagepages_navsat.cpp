#include "appearance.h"
#include "message_page_rig.h"

#include <QHeaderView>
#include <QIcon>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// A NAV INFO payload of `count` channel records (at most 32 written): even
// channels in use (flags 0x05), odd ones not (0x04); channel 0 at elevation
// byte 0xF6.
QByteArray infoPayload(int count, int system)
{
    const int records = qMin(count, 32);
    QByteArray p(8 + 12 * records, '\0');
    putField<quint32>(p, 0, 123456);
    putByteField(p, 4, count);
    putByteField(p, 5, 5);
    putByteField(p, 6, system);
    putByteField(p, 7, 0);
    for (int k = 0; k < records; ++k) {
        const int at = 8 + 12 * k;
        putByteField(p, at, k);
        putByteField(p, at + 1, k + 1);
        putByteField(p, at + 2, k % 2 ? 0x04 : 0x05);
        putByteField(p, at + 3, 0x07);
        putByteField(p, at + 4, 40 + k);
        putByteField(p, at + 5, k == 0 ? 0xF6 : k);
        putByteField(p, at + 6, 0x2C); // azimuth 300
        putByteField(p, at + 7, 0x01);
        putField<float>(p, at + 8, -1.25f);
    }
    return p;
}

// A NAV-SATINFO payload with the four in-view counts; fix counts are view
// minus 3 (or 0). Record k: system k % 6, residual -15 tenths.
QByteArray satInfoPayload(const QList<int> &view)
{
    QByteArray p(780, '\0');
    putField<quint32>(p, 0, 777);
    for (int s = 0; s < 4; ++s) {
        putByteField(p, 4 + 2 * s, view[s]);
        putByteField(p, 5 + 2 * s, qMax(view[s] - 3, 0));
    }
    for (int k = 0; k < 64; ++k) {
        const int at = 12 + 12 * k;
        putByteField(p, at, k);
        putByteField(p, at + 1, 100 + k);
        putByteField(p, at + 2, k % 6);
        putByteField(p, at + 3, 0x0D);
        putByteField(p, at + 4, 0x07);
        putByteField(p, at + 5, 44);
        putByteField(p, at + 7, 0xF6);
        putField<qint16>(p, at + 8, -20);
        putField<qint16>(p, at + 10, -15);
    }
    return p;
}

QByteArray svtPayload(int timeSource, quint32 runTime)
{
    QByteArray p(24, '\0');
    putField<quint32>(p, 0, runTime);
    putByteField(p, 4, 7);
    putByteField(p, 5, 2);
    putByteField(p, 6, 3);
    putByteField(p, 7, 18);
    putByteField(p, 8, timeSource);
    putByteField(p, 10, 0x2C); // WN 2348
    putByteField(p, 11, 0x09);
    putField<quint32>(p, 12, 432018);
    putField<double>(p, 16, 432018.25);
    return p;
}

} // namespace

class TestMessagePagesNavSat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void infoTablesShape();
    void infoPage_data();
    void infoPage();
    void satInfoPage_data();
    void satInfoPage();
    void svtColumns();
    void suvPage_data();
    void suvPage();
    void looksFinished_data();
    void looksFinished();

private:
    std::unique_ptr<MessagePageRig> page;
};

void TestMessagePagesNavSat::init()
{
    page = std::make_unique<MessagePageRig>();
    QVERIFY(page->view);
}

void TestMessagePagesNavSat::cleanup()
{
    page.reset();
}

void TestMessagePagesNavSat::infoTablesShape()
{
    const int rowHeight = page->view->tableRowHeight();
    for (const char *name :
         {"tableWidgetNavGpsInfo", "tableWidgetNavBdsInfo", "tableWidgetNavGlnInfo"}) {
        QTableWidget *header = page->table(name);
        QTableWidget *channels = page->table(QByteArray(name).append("_2").constData());
        QCOMPARE(header->rowCount(), 1);
        QCOMPARE(header->horizontalHeaderItem(1)->text(), QStringLiteral("NumViewSv"));
        QCOMPARE(header->columnWidth(0), 120);
        QCOMPARE(header->columnWidth(4), 69);
        QVERIFY(MessagePageRig::fitsOneRow(header, rowHeight));
        QCOMPARE(header->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(channels->rowCount(), 32);
        QCOMPARE(channels->verticalHeaderItem(31)->text(), QStringLiteral("32"));
        QCOMPARE(channels->horizontalHeaderItem(3)->text(), QStringLiteral("InUse"));
        // The given widths, wider only where the font would clip a label.
        const int widths[] = {40, 40, 40, 40, 50, 40, 40, 40, 120};
        for (int c = 0; c < 9; ++c) {
            const int needed = channels->horizontalHeader()->sectionSizeHint(c);
            QCOMPARE(channels->columnWidth(c), qMax(widths[c], needed));
        }
        QCOMPARE(channels->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    }
}

void TestMessagePagesNavSat::infoPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filled");
    QTest::newRow("GPS none") << "NAV > GPSINFO" << 0x20 << QByteArray("tableWidgetNavGpsInfo") << 0
                              << 0;
    QTest::newRow("GPS 6") << "NAV > GPSINFO" << 0x20 << QByteArray("tableWidgetNavGpsInfo") << 6
                           << 6;
    QTest::newRow("BDS 40") << "NAV > BDSINFO" << 0x21 << QByteArray("tableWidgetNavBdsInfo") << 40
                            << 32;
    QTest::newRow("GLN 1") << "NAV > GLNINFO" << 0x22 << QByteArray("tableWidgetNavGlnInfo") << 1
                           << 1;
}

// Each INFO page after a longer list: the header, the channels up to the
// count with their flags and icons, every row past it empty and without an
// icon; the other two INFO pages untouched.
void TestMessagePagesNavSat::infoPage()
{
    QFETCH(QString, path);
    QFETCH(int, sub);
    QFETCH(QByteArray, table);
    QFETCH(int, count);
    QFETCH(int, filled);
    page->show(path);
    page->send(0x01, sub, infoPayload(32, sub - 0x20));
    page->send(0x01, sub, infoPayload(count, sub - 0x20));
    QVERIFY(page->lit(path));
    QTableWidget *header = page->table(table.constData());
    QTableWidget *channels = page->table(table + "_2");
    QCOMPARE(
        MessagePageRig::rowTexts(header, 0),
        QStringList({"123456", QString::number(count), "5", QString::number(sub - 0x20), "0"}));
    QCOMPARE(MessagePageRig::filledRows(channels), filled);
    const QImage valid = iconImage(QIcon(QStringLiteral(":/gfx/valid.png")));
    const QImage invalid = iconImage(QIcon(QStringLiteral(":/gfx/invalid.png")));
    for (int r = 0; r < 32; ++r) {
        const QIcon icon = channels->item(r, 3)->icon();
        if (r >= filled) {
            QVERIFY(icon.isNull());
            continue;
        }
        const bool inUse = r % 2 == 0;
        QCOMPARE(MessagePageRig::rowTexts(channels, r),
                 QStringList({QString::number(r), QString::number(r + 1), inUse ? "0x05" : "0x04",
                              inUse ? "Y" : "N", "0x07", QString::number(40 + r),
                              r == 0 ? "-10" : QString::number(r), "300", "-1.250000"}));
        QCOMPARE(iconImage(icon), inUse ? valid : invalid);
    }
    for (const char *other :
         {"tableWidgetNavGpsInfo", "tableWidgetNavBdsInfo", "tableWidgetNavGlnInfo"})
        if (table != other) {
            QCOMPARE(MessagePageRig::filledRows(page->table(other)), 0);
            QCOMPARE(MessagePageRig::filledRows(page->table(QByteArray(other) + "_2")), 0);
        }
}

void TestMessagePagesNavSat::satInfoPage_data()
{
    QTest::addColumn<QList<int>>("view");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QStringList>("header");
    QTest::newRow("10 8 6 0") << QList<int>{10, 8, 6, 0} << 24
                              << QStringList{"777", "7/10", "5/8", "3/6", "0/0"};
    QTest::newRow("sum above 64") << QList<int>{40, 20, 10, 5} << 64
                                  << QStringList{"777", "37/40", "17/20", "7/10", "2/5"};
    QTest::newRow("none") << QList<int>{0, 0, 0, 0} << 0
                          << QStringList{"777", "0/0", "0/0", "0/0", "0/0"};
    QTest::newRow("255 each") << QList<int>{255, 255, 255, 255} << 64
                              << QStringList{"777", "252/255", "252/255", "252/255", "252/255"};
}

void TestMessagePagesNavSat::satInfoPage()
{
    QFETCH(QList<int>, view);
    QFETCH(int, filled);
    QFETCH(QStringList, header);
    QTableWidget *top = page->table("tableWidgetNavSatInfo");
    QTableWidget *sats = page->table("tableWidgetNavSatInfo_2");
    QCOMPARE(sats->rowCount(), 64);
    QCOMPARE(sats->verticalHeaderItem(63)->text(), QStringLiteral("64"));
    QVERIFY(MessagePageRig::fitsOneRow(top, page->view->tableRowHeight()));
    QCOMPARE(top->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Sent while another page shows, written when the user switches to it.
    page->show("NAV > GPSINFO");
    page->send(0x01, 0x32, satInfoPayload({30, 20, 10, 4}));
    page->send(0x01, 0x32, satInfoPayload(view));
    QCOMPARE(MessagePageRig::filledRows(sats), 0);
    page->show("NAV > SATINFO");
    QVERIFY(page->lit("NAV > SATINFO"));
    QCOMPARE(MessagePageRig::rowTexts(top, 0), header);
    QCOMPARE(MessagePageRig::filledRows(sats), filled);
    const QString systems[] = {"0(GPS)", "1(BDS)", "2(GLN)", "3(GAL)", "4(Unkown)", "5(Unkown)"};
    for (int r = 0; r < filled; ++r)
        QCOMPARE(MessagePageRig::rowTexts(sats, r),
                 QStringList({QString::number(r), QString::number(100 + r), systems[r % 6], "0x0D",
                              "0x07", "44", "-10", "-20", "-1.5"}));
}

// Each time base has its column; a source above 2 changes no cell but is
// still highlighted.
void TestMessagePagesNavSat::svtColumns()
{
    QTableWidget *svt = page->table("tableWidgetNavSvt");
    QCOMPARE(svt->rowCount(), 9);
    QCOMPARE(svt->columnCount(), 3);
    QCOMPARE(svt->horizontalHeaderItem(2)->text(), QStringLiteral("GLN"));
    QCOMPARE(svt->verticalHeaderItem(8)->text(), QStringLiteral("Tow"));
    page->show("NAV > SVT");
    page->send(0x01, 0x33, svtPayload(1, 1000));
    const QStringList bds = {"1000",   "7(3D)", "2(From SVs)", "3(Valid)",     "18s",
                             "1(BDS)", "2348",  "432018s",     "432018.250000"};
    QCOMPARE(MessagePageRig::columnTexts(svt, 1), bds);
    QCOMPARE(MessagePageRig::columnTexts(svt, 0), QStringList(9, QString()));
    QCOMPARE(MessagePageRig::columnTexts(svt, 2), QStringList(9, QString()));

    page->send(0x01, 0x33, svtPayload(0, 2000));
    QCOMPARE(MessagePageRig::text(svt, 0, 0), QStringLiteral("2000"));
    QCOMPARE(MessagePageRig::text(svt, 5, 0), QStringLiteral("0(GPS)"));
    QCOMPARE(MessagePageRig::columnTexts(svt, 1), bds);

    // One ageing pass (five ticks), so the item is no longer at age 0.
    QTimerEvent tick(page->view->ageTimerId());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendEvent(page->view, &tick);
    QVERIFY(!page->lit("NAV > SVT"));
    page->send(0x01, 0x33, svtPayload(3, 3000));
    QVERIFY(page->lit("NAV > SVT"));
    QCOMPARE(MessagePageRig::text(svt, 0, 0), QStringLiteral("2000"));
    QCOMPARE(MessagePageRig::columnTexts(svt, 1), bds);
    QCOMPARE(MessagePageRig::columnTexts(svt, 2), QStringList(9, QString()));
}

void TestMessagePagesNavSat::suvPage_data()
{
    QTest::addColumn<int>("posFlag");
    QTest::addColumn<QString>("text");
    QTest::newRow("4") << 4 << "4(Old)";
    QTest::newRow("7") << 7 << "7(New)";
    QTest::newRow("0") << 0 << "0(Invalid)";
    QTest::newRow("5") << 5 << "5(Invalid)";
}

void TestMessagePagesNavSat::suvPage()
{
    QFETCH(int, posFlag);
    QFETCH(QString, text);
    QByteArray p(48, '\0');
    putField<quint32>(p, 0, 4242);
    putByteField(p, 4, posFlag);
    putField<quint32>(p, 8, 1400000000);
    putField<quint32>(p, 12, 1400000123);
    putField<quint32>(p, 16, 17);
    putField<float>(p, 20, 1.5f);
    putField<double>(p, 24, 121.473701234);
    putField<double>(p, 32, -31.2304);
    putField<float>(p, 40, 12.345f);
    page->show("NAV > SUV");
    page->send(0x01, 0x31, p);
    QTableWidget *suv = page->table("tableWidgetNavSuv");
    QCOMPARE(suv->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    QCOMPARE(suv->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(MessagePageRig::columnTexts(suv, 0),
             QStringList({"4242", text, "1400000000s", "1400000123s", "17", "1.500000m",
                          "121.47370123", "-31.23040000", "12.35m"}));
}

void TestMessagePagesNavSat::looksFinished_data()
{
    MessagePageRig::addLooksFinishedColumns();
    QTest::newRow("GPSINFO") << "NAV > GPSINFO"
                             << "NavGpsInfo" << QByteArray("tableWidgetNavGpsInfo_2") << 6;
    QTest::newRow("SATINFO") << "NAV > SATINFO"
                             << "NavSatInfo" << QByteArray("tableWidgetNavSatInfo_2") << 11;
    QTest::newRow("SVT") << "NAV > SVT"
                         << "NavSvt" << QByteArray("tableWidgetNavSvt") << 9;
}

// The pages after the generated recording: every listed satellite and no
// empty header row. Under Xvfb with ORBALYX_SCREENSHOT_DIR they are saved
// for a look at widths, icons and clipping.
void TestMessagePagesNavSat::looksFinished()
{
    page.reset();
    QString fault;
    page = MessagePageRig::runLooksFinished(fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestMessagePagesNavSat)
#include "tst_messagepages_navsat.moc"
