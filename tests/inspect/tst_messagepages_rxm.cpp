/*
 * Builds raw RXM payloads for MEASX, SVPOS and SENSOR, sends them into a live message view and
 * checks the tables and the painted comparison of two antennas. A table is written from the latest
 * message kept for its page once that page is on screen, whereas the comparison's satellite data
 * takes in MEASX messages as they arrive, shown or not. Tests read that data through measXTable
 * and measx_summarize, and the painting through grabbed images, checked by pixel or against text
 * drawn afresh. A new clock and rig are made for each test, the clock before the rig and released
 * after it.
 */
#include "InspectionRecording.h"
#include "MainWindow.h"
#include "ManualGnssClock.h"
#include "MessageView.h"
#include "ManualMonotonicClock.h"
#include "PaintCounter.h"
#include "appearance.h"
#include "message_page_rig.h"
#include "time_limits.h"
#include "timer_turns.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSettings>
#include <QTableWidget>
#include <QTranslator>
#include <QTreeWidget>
#include <QtEndian>
#include <QTest>
#include <memory>

namespace {

// T sets how many bytes are written, so calls name it in angle brackets: a plain int would put
// four bytes where the field has two. The bytes are little-endian on any host, and p must already
// be long enough for offset + sizeof(T).
template <typename T> void putRxm(QByteArray &p, int offset, T value)
{
    qToLittleEndian(value, p.data() + offset);
}

// One measurement as a test states it. measX cuts each member to a single byte, so values belong
// in 0 to 255.
struct meas
{
    int gnssid;
    int svid;
    int cn0;
    int trkStat;
};

// An RXM-MEASX payload: the header and one 32-byte record per measurement;
// numMeas as given (or the number of records when -1).
QByteArray measX(int antenna, const QList<meas> &list, int numMeas = -1, int recStat = 0)
{
    // Sized in full and zero-filled first, so the writes by offset below stay inside the array and
    // bytes that no line sets are 0.
    QByteArray p(16 + 32 * int(list.size()), '\0');
    putRxm<double>(p, 0, 345600.125);
    putRxm<qint16>(p, 8, 2410);
    p[10] = char(-18);
    // The count byte is independent of the list, so a test can claim more records than it sends,
    // or fewer.
    p[11] = char(numMeas < 0 ? list.size() : numMeas);
    p[12] = char(recStat);
    p[14] = char(antenna);
    for (int k = 0; k < list.size(); ++k) {
        // Records start at 16, 48, 80 and so on. The values at record offsets 0 and 24 grow by one
        // per record, which tells neighbours apart.
        const int at = 16 + 32 * k;
        putRxm<double>(p, at, 21000000.5 + k);
        putRxm<double>(p, at + 8, -1234.25);
        putRxm<float>(p, at + 16, 12.5f);
        p[at + 20] = char(list[k].gnssid);
        p[at + 21] = char(list[k].svid);
        p[at + 23] = char(3);
        putRxm<quint16>(p, at + 24, 700 + k);
        p[at + 26] = char(list[k].cn0);
        p[at + 30] = char(list[k].trkStat);
    }
    return p;
}

// Cuts off the rectangle's top pixel row, as reference does with its own image. The two cuts must
// stay the same, or the images would differ in size and never compare equal.
QImage crop(const QImage &img, const QRectF &rect)
{
    return img.copy(rect.toAlignedRect().adjusted(0, 1, 0, 0));
}

// Loads an expected icon at the same 16 by 16 size that iconOf asks for, so the two images can be
// compared directly.
QImage rxmIconImage(const char *path)
{
    return QIcon(QString::fromLatin1(path)).pixmap(16, 16).toImage();
}

QImage iconOf(QTableWidgetItem *item)
{
    return item->icon().pixmap(16, 16).toImage();
}

const int RxmCls = 0x03;
const int IdMeasX = 0x10;
const int IdSvPos = 0x11;
const int IdSensor = 0x07;

} // namespace

class TestMessagePagesRxm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void antennaPicksThePage_data();
    void antennaPicksThePage();
    void measurementRowsFollowNumMeas_data();
    void measurementRowsFollowNumMeas();
    void trackingFlags_data();
    void trackingFlags();
    void systemNames_data();
    void systemNames();
    void svPosIdentifiersAtTheRecordsEnd();
    void sensorFormats_data();
    void sensorFormats();
    void pageOffScreenIsWrittenWhenShown();

    void comparisonColours_data();
    void comparisonColours();
    void comparisonLabelsAndSummary();
    void comparisonExpiresAfterThreeSeconds();
    void comparisonIgnores_data();
    void comparisonIgnores();
    void slotsPastNumMeasAreNotStored();
    void comparisonRepaintIsThrottled();

    void looksFinished_data();
    void looksFinished();
    void recordingFillsTheComparison();

private:
    // Declared before probe, so destroying the test object also releases the rig first and the
    // clock after it.
    std::unique_ptr<ManualGnssClock> clock;
    std::unique_ptr<MessagePageRig> probe;
    const MessagePages &pages() const { return probe->view->pageWidgets(); }
    QImage grabComparison(QWidget *widget);
    QImage reference(QWidget *widget, const QImage &grab, const QRectF &rect, const QString &text,
                     int flags);
};

void TestMessagePagesRxm::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestMessagePagesRxm::init()
{
    clock = std::make_unique<ManualGnssClock>();
    probe = std::make_unique<MessagePageRig>();
    QVERIFY(probe->view);
}

void TestMessagePagesRxm::cleanup()
{
    probe.reset();
    clock.reset();
}

// ------------------------------------------------------------ RXM tables

void TestMessagePagesRxm::antennaPicksThePage_data()
{
    QTest::addColumn<int>("antennaByte");
    QTest::addColumn<int>("filled"); // antenna whose page is filled
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    // An antenna byte beyond the two antennas is expected on page 1, not dropped.
    QTest::newRow("7") << 7 << 1;
}

void TestMessagePagesRxm::antennaPicksThePage()
{
    QFETCH(int, antennaByte);
    QFETCH(int, filled);
    QTableWidget *header[2] = {pages().tableWidgetRxmMeasX0, pages().tableWidgetRxmMeasX1};
    QTableWidget *raw[2] = {pages().tableWidgetRxmMeasXRaw0, pages().tableWidgetRxmMeasXRaw1};
    const QString path[2] = {"RXM > MEASX > 0", "RXM > MEASX > 1"};
    // The same message is sent with each page on screen in turn. A page that wrote whatever
    // arrived while it was shown would be caught by the checks on the other page below.
    for (int a = 0; a < 2; ++a) {
        probe->show(path[a]);
        probe->send(RxmCls, IdMeasX, measX(antennaByte, {{0, 5, 40, 0x0F}}, -1, 5));
    }
    const int other = 1 - filled;
    QVERIFY(probe->lit(path[filled]));
    QVERIFY(!probe->lit(path[other]));
    QCOMPARE(MessagePageRig::text(header[filled], 0, 0), QStringLiteral("345600.125"));
    QCOMPARE(MessagePageRig::text(header[filled], 0, 1), QStringLiteral("2410"));
    QCOMPARE(MessagePageRig::text(header[filled], 0, 2), QStringLiteral("-18"));
    QCOMPARE(MessagePageRig::text(header[filled], 0, 3), QStringLiteral("1"));
    QCOMPARE(MessagePageRig::text(header[filled], 0, 4), QStringLiteral("5"));
    // These are the values measX wrote for record 0. The byte 0x0F shows as 0xF and has bits 0 to
    // 2 set, hence the three Y; the last three numbers are printed with three decimals.
    const QStringList row = {"0(GPS)", "5", "3",   "40",           "0xF",       "Y",
                             "Y",      "Y", "700", "21000000.500", "-1234.250", "12.500"};
    for (int c = 0; c < row.size(); ++c)
        QCOMPARE(MessagePageRig::text(raw[filled], 0, c), row[c]);
    QCOMPARE(MessagePageRig::text(header[other], 0, 0), QString());
    QCOMPARE(MessagePageRig::text(raw[other], 0, 1), QString());
    // The tables as set up: the header table shows its row whole, the
    // narrow columns as given unless the font needs more.
    QVERIFY(MessagePageRig::fitsOneRow(header[filled], probe->view->tableRowHeight()));
    QVERIFY(raw[filled]->columnWidth(1) >= 40);
    QVERIFY(raw[filled]->columnWidth(0) >= 60);
    QVERIFY(raw[filled]->columnWidth(0) >=
            raw[filled]->fontMetrics().horizontalAdvance(QStringLiteral("0(GPS)")));
    QVERIFY(raw[filled]->columnWidth(9) >= 120);
    QCOMPARE(raw[filled]->horizontalHeaderItem(7)->text(), QStringLiteral("Half cycle valid"));
    QCOMPARE(raw[filled]->item(0, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

void TestMessagePagesRxm::measurementRowsFollowNumMeas_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("numMeas");
    QTest::addColumn<int>("filledRows");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("three") << 3 << 3 << 3;
    // The payload has 32 records but its count byte says 40. Filling must stop at the table's 32
    // rows, while the header table still shows 40 as received.
    QTest::newRow("40 claimed, 32 rows") << 32 << 40 << 32;
}

void TestMessagePagesRxm::measurementRowsFollowNumMeas()
{
    QFETCH(int, records);
    QFETCH(int, numMeas);
    QFETCH(int, filledRows);
    probe->show("RXM > MEASX > 0");
    QList<meas> full;
    for (int k = 0; k < 32; ++k)
        full.append({0, k + 1, 30 + k % 20, 0x07});
    // The full message puts text and icons into all 32 rows first. Without it, empty rows after
    // the second message would prove nothing about clearing.
    probe->send(RxmCls, IdMeasX, measX(0, full));
    QList<meas> list = full.mid(0, records);
    probe->send(RxmCls, IdMeasX, measX(0, list, numMeas));
    QTableWidget *raw = pages().tableWidgetRxmMeasXRaw0;
    QCOMPARE(raw->rowCount(), 32);
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasX0, 0, 3), QString::number(numMeas));
    for (int r = 0; r < 32; ++r) {
        const bool filled = r < filledRows;
        QCOMPARE(MessagePageRig::text(raw, r, 1), filled ? QString::number(r + 1) : QString());
        for (int c = 5; c <= 7; ++c) {
            QCOMPARE(MessagePageRig::text(raw, r, c), filled ? QStringLiteral("Y") : QString());
            // An item keeps its icon apart from its text, so clearing a row has to remove both.
            QCOMPARE(raw->item(r, c)->icon().isNull(), !filled);
        }
    }
}

void TestMessagePagesRxm::trackingFlags_data()
{
    QTest::addColumn<int>("trkStat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("flags");
    // 0x0A is 1010 in binary: bit 0 clear, bit 1 set, bit 2 clear, which gives N, Y, N. The hex
    // text uses capitals and no leading zero.
    QTest::newRow("0x0A") << 0x0A << "0xA"
                          << "NYN";
    QTest::newRow("0x07") << 0x07 << "0x7"
                          << "YYY";
    // Only bits 3 to 7 are set, so none of the three flag columns may show Y.
    QTest::newRow("0xF8") << 0xF8 << "0xF8"
                          << "NNN";
}

void TestMessagePagesRxm::trackingFlags()
{
    QFETCH(int, trkStat);
    QFETCH(QString, text);
    QFETCH(QString, flags);
    probe->show("RXM > MEASX > 1");
    probe->send(RxmCls, IdMeasX, measX(1, {{1, 7, 33, trkStat}}));
    QTableWidget *raw = pages().tableWidgetRxmMeasXRaw1;
    QCOMPARE(MessagePageRig::text(raw, 0, 4), text);
    const QImage valid = rxmIconImage(":/gfx/valid.png");
    const QImage invalid = rxmIconImage(":/gfx/invalid.png");
    // Two icons that failed to load would be equal empty images, and the icon checks below would
    // then pass for either flag.
    QVERIFY(valid != invalid);
    // Bit 0 goes to column 5, bit 1 to column 6 and bit 2 to column 7.
    for (int bit = 0; bit < 3; ++bit) {
        const bool set = flags[bit] == QLatin1Char('Y');
        QCOMPARE(MessagePageRig::text(raw, 0, 5 + bit), QString(flags[bit]));
        QCOMPARE(iconOf(raw->item(0, 5 + bit)), set ? valid : invalid);
    }
}

void TestMessagePagesRxm::systemNames_data()
{
    QTest::addColumn<int>("gnssid");
    QTest::addColumn<QString>("text");
    QTest::newRow("GLN") << 2 << "2(GLN)";
    QTest::newRow("beyond the list") << 4 << "4(Unkown)";
}

void TestMessagePagesRxm::systemNames()
{
    QFETCH(int, gnssid);
    QFETCH(QString, text);
    probe->show("RXM > MEASX > 0");
    probe->send(RxmCls, IdMeasX, measX(0, {{gnssid, 9, 33, 0x0F}}));
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasXRaw0, 0, 0), text);
}

void TestMessagePagesRxm::svPosIdentifiersAtTheRecordsEnd()
{
    probe->show("RXM > SVPOS");
    // Room for three 48-byte records after the 16-byte header. The count byte claims two, so the
    // test can tell whether the page goes by the count or by the payload's length.
    QByteArray p(16 + 48 * 3, '\0');
    putRxm<double>(p, 0, 1.5);
    putRxm<qint16>(p, 8, -2);
    p[10] = 2; // NumMeas: the third record is not shown
    for (int k = 0; k < 3; ++k) {
        const int at = 16 + 48 * k;
        putRxm<double>(p, at, -12345.6789);
        // On the edge of three decimals: 0.0005 must show as 0.001. The 1e7 below must come out in
        // full digits, not with an exponent.
        putRxm<double>(p, at + 8, 0.0005);
        putRxm<double>(p, at + 16, 1e7);
        putRxm<float>(p, at + 24, 0.25f);
        putRxm<float>(p, at + 28, -0.5f);
        putRxm<float>(p, at + 32, 2.375f);
        putRxm<float>(p, at + 36, 3.0f);
        // The identifiers follow the numbers here, at 40 to 42, where a MEASX record has its own
        // from 20. Byte 42 leads the table row as 1(BDS); bytes 40 and 41 come next as 5 and 0.
        p[at + 40] = char(5 + k);
        p[at + 41] = char(k);
        p[at + 42] = char(1);
    }
    probe->send(RxmCls, IdSvPos, p);
    QVERIFY(probe->lit("RXM > SVPOS"));
    QTableWidget *header = pages().tableWidgetRxmSvPos;
    QCOMPARE(MessagePageRig::text(header, 0, 0), QStringLiteral("1.500"));
    QCOMPARE(MessagePageRig::text(header, 0, 1), QStringLiteral("-2"));
    QCOMPARE(MessagePageRig::text(header, 0, 2), QStringLiteral("2"));
    const QStringList row = {"1(BDS)",       "5",     "0",      "-12345.679", "0.001",
                             "10000000.000", "0.250", "-0.500", "2.375",      "3.000"};
    QTableWidget *raw = pages().tableWidgetRxmSvPosRaw;
    for (int c = 0; c < row.size(); ++c)
        QCOMPARE(MessagePageRig::text(raw, 0, c), row[c]);
    QCOMPARE(MessagePageRig::text(raw, 1, 1), QStringLiteral("6"));
    QCOMPARE(MessagePageRig::text(raw, 2, 1), QString());
    QVERIFY(raw->columnWidth(1) >= 40);
}

void TestMessagePagesRxm::sensorFormats_data()
{
    QTest::addColumn<int>("timeSrc");
    QTest::addColumn<QString>("text");
    QTest::newRow("GPS") << 0 << "GPS(0)";
    QTest::newRow("BDS") << 1 << "BDS(1)";
    // Zero reads as GPS and the other values tried as BDS, with the received number kept in
    // brackets.
    QTest::newRow("other") << 2 << "BDS(2)";
}

void TestMessagePagesRxm::sensorFormats()
{
    QFETCH(int, timeSrc);
    QFETCH(QString, text);
    probe->show("RXM > SENSOR");
    QByteArray p(16 + 16 * 2, '\0');
    putRxm<double>(p, 0, 86400.25);
    putRxm<qint16>(p, 8, 2410);
    p[10] = char(18);
    p[11] = 2;
    p[12] = 5;
    p[13] = char(timeSrc);
    p[14] = 3;
    // The samples are signed 16-bit values: read as unsigned, these two bytes would show as 65535.
    putRxm<qint16>(p, 16, -1); // AccX: 0xFF 0xFF
    // Offset 12 in a 16-byte record is its seventh two-byte value, so 2650 belongs in column 6 of
    // row 0. On the next line, offset 10 in the second record is column 5 of row 1.
    putRxm<qint16>(p, 16 + 12, 2650);
    putRxm<qint16>(p, 32 + 10, -32768);
    probe->send(RxmCls, IdSensor, p);
    QTableWidget *header = pages().tableWidgetRxmSensor;
    const QStringList head = {"86400.250", "2410", "18", "2", "0x05", text, "3"};
    for (int c = 0; c < head.size(); ++c)
        QCOMPARE(MessagePageRig::text(header, 0, c), head[c]);
    QTableWidget *raw = pages().tableWidgetRxmSensor_Sensors;
    QCOMPARE(raw->rowCount(), 64);
    QCOMPARE(MessagePageRig::text(raw, 0, 0), QStringLiteral("-1"));
    QCOMPARE(MessagePageRig::text(raw, 0, 6), QStringLiteral("2650"));
    QCOMPARE(MessagePageRig::text(raw, 1, 5), QStringLiteral("-32768"));
    QCOMPARE(MessagePageRig::text(raw, 2, 0), QString());
    // The MEASX header shows its RecStat in decimal.
    probe->show("RXM > MEASX > 0");
    // No records and a count of 0: the 16-byte header alone must be enough to fill the header
    // table.
    probe->send(RxmCls, IdMeasX, measX(0, {}, 0, 5));
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasX0, 0, 4), QStringLiteral("5"));
}

// The page keeps each antenna's latest message while another page is on
// screen and shows it when the user turns to it.
void TestMessagePagesRxm::pageOffScreenIsWrittenWhenShown()
{
    probe->show("RXM > SVPOS");
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 40, 0x0F}}));
    probe->send(RxmCls, IdMeasX, measX(1, {{0, 8, 41, 0x0F}}));
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 6, 42, 0x0F}}));
    // Antenna 0 has had two messages by now, yet its hidden table is still empty. The 6 read after
    // the page is shown therefore comes from the kept message, the second having replaced the
    // first.
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasXRaw0, 0, 1), QString());
    probe->show("RXM > MEASX > 0");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasXRaw0, 0, 1), QStringLiteral("6"));
    // Turning to antenna 0 must leave antenna 1's table unwritten until its own page is shown.
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasXRaw1, 0, 1), QString());
    probe->show("RXM > MEASX > 1");
    QCOMPARE(MessagePageRig::text(pages().tableWidgetRxmMeasXRaw1, 0, 1), QStringLiteral("8"));
}

// ------------------------------------------------------------ comparison

// The comparison page on screen at a known size, painted as it stands.
QImage TestMessagePagesRxm::grabComparison(QWidget *widget)
{
    // Fixes the window size and lets the pending layout run before grabbing. Callers read the
    // widget's height after this call, because the positions they work out from it must belong to
    // the grabbed size.
    probe->show("RXM > MEASX");
    probe->rig.window->resize(1400, 900);
    probe->rig.window->findChild<QMdiArea *>()->activeSubWindow()->showMaximized();
    QCoreApplication::processEvents();
    return widget->grab().toImage();
}

// What text looks like drawn over the grab's background at rect, below its
// first line: the text drawn the way the widget draws it, for comparing with
// crop(grab, rect).
QImage TestMessagePagesRxm::reference(QWidget *widget, const QImage &grab, const QRectF &rect,
                                      const QString &text, int flags)
{
    // Takes the grab's size, format and pixel ratio, so that the text is rasterised alike and an
    // exact match is possible.
    QImage img(grab.size(), grab.format());
    img.setDevicePixelRatio(grab.devicePixelRatio());
    // The background is sampled at mid-width, 25 pixels down, just below the 20-pixel summary
    // lines. The widget must have nothing drawn at that spot, or the reference would be filled
    // with the wrong colour.
    img.fill(grab.pixel(grab.width() / 2, 25));
    QPainter painter(&img);
    painter.setFont(widget->font());
    painter.setPen(widget->palette().color(QPalette::WindowText));
    painter.drawText(rect, flags, text);
    painter.end();
    // The frame's top line crosses the summary lines' rectangles.
    return img.copy(rect.toAlignedRect().adjusted(0, 1, 0, 0));
}

void TestMessagePagesRxm::comparisonColours_data()
{
    QTest::addColumn<int>("cn0a");
    QTest::addColumn<int>("cn0b");
    QTest::addColumn<int>("trk0");
    QTest::addColumn<int>("trk1");
    QTest::addColumn<QColor>("box"); // invalid: transparent box with an outline
    QTest::addColumn<int>("better0");
    QTest::addColumn<int>("better1");
    QTest::newRow("antenna 1 better") << 40 << 44 << 0x0F << 0x07 << QColor(0x3498DB) << 0 << 1;
    QTest::newRow("antenna 0 better") << 47 << 41 << 0x07 << 0x0F << QColor(0xE74C3C) << 1 << 0;
    // A C/N0 of 0 means that no message is sent for that antenna, and its tracking value in this
    // row is then unused.
    QTest::newRow("antenna 0 only") << 40 << 0 << 0x0F << 0x0F << QColor(0xC0392B) << 1 << 0;
    QTest::newRow("antenna 1 only") << 0 << 38 << 0x1F << 0x0F << QColor(0x2980B9) << 0 << 1;
    // A difference of 1 counts for neither antenna, so both better counts are 0 and the box is
    // just an outline.
    QTest::newRow("within 1") << 40 << 41 << 0x0F << 0x0F << QColor() << 0 << 0;
}

void TestMessagePagesRxm::comparisonColours()
{
    QFETCH(int, cn0a);
    QFETCH(int, cn0b);
    QFETCH(int, trk0);
    QFETCH(int, trk1);
    QFETCH(QColor, box);
    QFETCH(int, better0);
    QFETCH(int, better1);
    if (cn0a)
        probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, cn0a, trk0}}));
    if (cn0b)
        probe->send(RxmCls, IdMeasX, measX(1, {{0, 5, cn0b, trk1}}));
    QWidget *gps = pages().widgetMeasXGps;
    const QImage img = grabComparison(gps);
    // The baseline stands 45 pixels above the widget's bottom edge; the box and the label go into
    // the strip below it.
    const int base = gps->height() - 45;
    QVERIFY(base > 100);
    // A C/N0 of 60 would fill the whole height above the baseline. With a base of 300, 40 gives a
    // bar of 200 pixels and 44 one of 220.
    const int h0 = int(cn0a * base / 60.0);
    const int h1 = int(cn0b * base / 60.0);
    // The bars: 20 pixels wide from x 5 and 25, grown from the baseline.
    if (cn0a) {
        // The value 0x0F gets the bright fill, and 0x07, where bit 3 is clear, the duller one.
        // Pixels are read near the foot and at the top of the bar, then three above the top, where
        // the bright fill must have ended.
        QCOMPARE(QColor(img.pixel(7, base - 2)), QColor(trk0 == 0x0F ? 0x63C74D : 0x8B9BB4));
        QCOMPARE(QColor(img.pixel(7, base - h0)), QColor(trk0 == 0x0F ? 0x63C74D : 0x8B9BB4));
        QVERIFY(QColor(img.pixel(7, base - h0 - 3)) != QColor(0x63C74D));
    }
    // x 42 lies inside the second bar, which covers 25 to 44.
    if (cn0b)
        QCOMPARE(QColor(img.pixel(42, base - h1 + 1)), QColor(trk1 == 0x0F ? 0x3E8948 : 0x5A6988));
    const QColor background = img.pixel(gps->width() / 2, 25);
    const QColor entry = gps->palette().color(QPalette::WindowText);
    if (box.isValid()) {
        // Sampled near both ends, at x 6 and x 43, because one box spans the two bars.
        QCOMPARE(QColor(img.pixel(6, base + 5)), box);
        QCOMPARE(QColor(img.pixel(43, base + 18)), box);
    } else {
        QCOMPARE(QColor(img.pixel(5, base + 10)), entry); // the outline
        QCOMPARE(QColor(img.pixel(7, base + 6)), background);
    }
    // The counts come from the stored data and not from the image, so a wrong colour can be traced
    // to the data or to the drawing.
    const measx_summary s = measx_summarize(probe->view->measXTable(), 0);
    QCOMPARE(s.shown, 1);
    QCOMPARE(s.better0, better0);
    QCOMPARE(s.better1, better1);
}

void TestMessagePagesRxm::comparisonLabelsAndSummary()
{
    QWidget *gps = pages().widgetMeasXGps;
    QWidget *bds = pages().widgetMeasXBds;
    // G64 has no report from antenna 1 and so counts for antenna 0, while G05 with 44 against 40
    // counts for antenna 1. That gives the 1 - 1 and the two satellites in view expected below.
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 40, 0x0F}, {0, 64, 30, 0x0F}, {1, 9, 35, 0x0F}}));
    probe->send(RxmCls, IdMeasX, measX(1, {{0, 5, 44, 0x0F}}));
    const QImage img = grabComparison(gps);
    const int base = gps->height() - 45;
    const int flags = Qt::AlignCenter;
    // G05 the first group, G64 the second: groups stand 42 pixels apart.
    const QRectF first(5, base + 24, 40, 16);
    const QRectF second(5 + 42, base + 24, 40, 16);
    QCOMPARE(crop(img, first), reference(gps, img, first, "G05", flags));
    QCOMPARE(crop(img, second), reference(gps, img, second, "G64", flags));
    // A wrong label must not match, or the two checks above could be passing on blank images.
    QVERIFY(crop(img, second) != reference(gps, img, second, "G63", flags));
    const QRectF left(5, 0, 200, 20);
    QCOMPARE(crop(img, left),
             reference(gps, img, left, "SvInView: 2.", Qt::AlignLeft | Qt::AlignVCenter));
    // The corners are given with the right one first, mirroring the left line's 5-pixel margin;
    // normalized puts them in order.
    const QRectF right =
        QRect(QPoint(gps->width() - 5, 0), QPoint(gps->width() - 206, 19)).normalized();
    QCOMPARE(crop(img, right), reference(gps, img, right, "Ant0 vs Ant1:  1 -  1.",
                                         Qt::AlignRight | Qt::AlignVCenter));
    const QImage bdsImg = bds->grab().toImage();
    // The baseline is taken from the BDS widget's own height. B09 stands first here although it
    // was the third record sent, as the groups are laid out separately in each widget.
    const QRectF bdsFirst(5, bds->height() - 45 + 24, 40, 16);
    QCOMPARE(crop(bdsImg, bdsFirst), reference(bds, bdsImg, bdsFirst, "B09", flags));
    QCOMPARE(crop(bdsImg, left),
             reference(bds, bdsImg, left, "SvInView: 1.", Qt::AlignLeft | Qt::AlignVCenter));
    // The status tips.
    QCOMPARE(gps->statusTip(), QStringLiteral("GPS satellites. Left-0, Right-1."));
    QCOMPARE(bds->statusTip(), QStringLiteral("BDS satellites. Left-0, Right-1."));
}

void TestMessagePagesRxm::comparisonExpiresAfterThreeSeconds()
{
    // A multiple of 1000, so offsets fall plainly into whole seconds: 2999 ms later is still
    // second 2, and 3000 ms is second 3.
    const qint64 t0 = 1700000000000;
    ManualGnssClock::set(t0);
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 40, 0x0F}, {1, 9, 35, 0x0F}}));
    probe->send(RxmCls, IdMeasX, measX(1, {{0, 5, 44, 0x0F}}));
    // A reference, so the checks below see what later messages change. The indexes are system,
    // satellite number minus 1, and antenna: G05 from antenna 1 is [0][4][1].
    const measx_sates &table = probe->view->measXTable();
    QCOMPARE(int(table[0][4][1].cn0), 44);
    QCOMPARE(table[0][4][1].time, t0 / 1000);
    // Two whole seconds later both antennas' entries stay.
    ManualGnssClock::set(t0 + 2999);
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 41, 0x0F}}));
    QCOMPARE(int(table[0][4][1].valid), 1);
    // The message just sent does not list B09, but its entry is 2 seconds old and stays.
    QCOMPARE(int(table[1][8][0].valid), 1);
    // At the third, antenna 1's report of G05 and B09 are gone.
    ManualGnssClock::set(t0 + 3000);
    // Antenna 0's G05 was stored again at the previous step and is rewritten here. The entries
    // still stamped at t0 are now 3 seconds old and are emptied, time included.
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 42, 0x0F}}));
    QCOMPARE(int(table[0][4][0].cn0), 42);
    QCOMPARE(int(table[0][4][1].valid), 0);
    QCOMPARE(table[0][4][1].time, qint64(0));
    QCOMPARE(int(table[1][8][0].valid), 0);
    QCOMPARE(measx_summarize(table, 1).shown, 0);
    // No message, no expiry.
    ManualGnssClock::set(t0 + 60000);
    // Old entries are removed while a message is taken in, so moving the clock alone changes
    // nothing.
    QCOMPARE(int(table[0][4][0].valid), 1);
    // A clock set back empties every entry at the next message.
    ManualGnssClock::set(t0 - 10000);
    // The older entries now carry a time later than the clock's. They are dropped, while satellite
    // 7 from this very message stays, at index 6.
    probe->send(RxmCls, IdMeasX, measX(1, {{0, 7, 30, 0x0F}}));
    QCOMPARE(int(table[0][4][0].valid), 0);
    QCOMPARE(int(table[0][6][1].valid), 1);
}

void TestMessagePagesRxm::comparisonIgnores_data()
{
    QTest::addColumn<int>("gnssid");
    QTest::addColumn<int>("svid");
    QTest::addColumn<bool>("stored");
    // Satellite numbers 1 to 64 map to indexes 0 to 63, so 0 and 65 are the nearest values outside
    // and must not be stored.
    QTest::newRow("SV 0") << 0 << 0 << false;
    QTest::newRow("SV 65") << 1 << 65 << false;
    QTest::newRow("system 3") << 3 << 5 << false;
    QTest::newRow("GLN stored, not drawn") << 2 << 5 << true;
}

void TestMessagePagesRxm::comparisonIgnores()
{
    QFETCH(int, gnssid);
    QFETCH(int, svid);
    QFETCH(bool, stored);
    probe->send(RxmCls, IdMeasX, measX(0, {{gnssid, svid, 45, 0x0F}}));
    probe->send(RxmCls, IdMeasX, measX(1, {{gnssid, svid, 40, 0x0F}}));
    const measx_sates &table = probe->view->measXTable();
    int valid = 0;
    // Counts entries over the whole table instead of looking at one index, so a value stored in
    // the wrong place shows up as well.
    for (const auto &system : table)
        for (const auto &sv : system)
            for (const msate &e : sv)
                valid += e.valid;
    QCOMPARE(valid, stored ? 2 : 0);
    // Neither widget draws a bar: only the frame and the summary lines.
    for (QWidget *w : {pages().widgetMeasXGps, pages().widgetMeasXBds}) {
        const QImage img = grabComparison(w);
        const int base = w->height() - 45;
        const QColor background = img.pixel(w->width() / 2, 25);
        // Bars for 45 or 40 would be far taller than 5 pixels, so this line would cross them, and
        // steps of 3 cannot miss a bar 20 pixels wide.
        for (int x = 2; x < 200; x += 3)
            QCOMPARE(QColor(img.pixel(x, base - 5)), background);
    }
}

// A frame may carry slots past "NumMeas" (stale, or its checksum under a
// short slot): none of them reaches the comparison.
void TestMessagePagesRxm::slotsPastNumMeasAreNotStored()
{
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 40, 0x0F}, {0, 9, 45, 0x0F}}, 1));
    const measx_sates &table = probe->view->measXTable();
    QCOMPARE(int(table[0][4][0].valid), 1);
    QCOMPARE(int(table[0][8][0].valid), 0);
    QCOMPARE(measx_summarize(table, 0).shown, 1);
    // A payload ending inside the second slot puts the checksum there.
    QByteArray p = measX(0, {{0, 6, 40, 0x0F}, {0, 0, 0, 0}}, 1);
    // Leaves the header, one whole record and 20 bytes of the second. The bytes that follow in the
    // frame then sit at offsets 20 and 21 of that slot, where the system and the satellite number
    // are read.
    p.truncate(16 + 32 + 20);
    probe->send(RxmCls, IdMeasX, p);
    // Satellite 5 from the first message and 6 from this one. The sum over all systems below
    // catches checksum bytes that happen to read as a satellite of another system.
    QCOMPARE(measx_summarize(table, 0).shown, 2);
    int shownAnywhere = 0;
    for (int s = 0; s < MeasXSystems; ++s)
        shownAnywhere += measx_summarize(table, s).shown;
    QCOMPARE(shownAnywhere, 2);
}

void TestMessagePagesRxm::looksFinished_data()
{
    MessagePageRig::addLooksFinishedColumns();
    // The comparison page has no table; its antenna pages stay unwritten.
    QTest::newRow("MEASX") << "RXM > MEASX"
                           << "RxmMeasX" << QByteArray("tableWidgetRxmMeasX0") << 0;
    // Each antenna misses one of the recording's satellites; SVPOS has all.
    QTest::newRow("MEASX 0") << "RXM > MEASX > 0"
                             << "RxmMeasX0" << QByteArray("tableWidgetRxmMeasXRaw0") << 12;
    QTest::newRow("MEASX 1") << "RXM > MEASX > 1"
                             << "RxmMeasX1" << QByteArray("tableWidgetRxmMeasXRaw1") << 12;
    QTest::newRow("SVPOS") << "RXM > SVPOS"
                           << "RxmSvPos" << QByteArray("tableWidgetRxmSvPosRaw") << 13;
    QTest::newRow("SENSOR") << "RXM > SENSOR"
                            << "RxmSensor" << QByteArray("tableWidgetRxmSensor_Sensors") << 4;
}

// The pages after the generated recording; under Xvfb with
// ORBALYX_SCREENSHOT_DIR they are saved for a look.
void TestMessagePagesRxm::looksFinished()
{
    // The rig made by init goes first; a plain assignment would build the new window while the old
    // one still existed.
    probe.reset();
    QString fault;
    probe = MessagePageRig::runLooksFinished(fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The comparison after the generated recording: both antennas report
// different C/N0.
void TestMessagePagesRxm::recordingFillsTheComparison()
{
    probe.reset();
    probe = MessagePageRig::afterRecording(12);
    // Six GPS satellites reported by either antenna, four better on one.
    const measx_summary gps = measx_summarize(probe->view->measXTable(), 0);
    QCOMPARE(gps.shown, 6);
    // The remaining two of the six are better on neither antenna.
    QCOMPARE(gps.better0 + gps.better1, 4);
    QCOMPARE(measx_summarize(probe->view->measXTable(), 1).shown, 3);
    QCOMPARE(measx_summarize(probe->view->measXTable(), 2).shown, 2);
}

// MEASX messages arriving faster than 10 a second repaint the comparison at
// most every 100 ms by the monotonic clock, however slowly the machine runs;
// while its page is hidden, not at all.
void TestMessagePagesRxm::comparisonRepaintIsThrottled()
{
    ManualMonotonicClock monotonic;
    QWidget *gps = pages().widgetMeasXGps;
    // Puts the page on screen and gets its first paints over with before the counter is installed.
    grabComparison(gps);
    // A window that is not exposed gets no paint events, and a count of 0 would then mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(probe->rig.window));
    QCoreApplication::processEvents();
    PaintCounter counter;
    gps->installEventFilter(&counter);
    // Five messages 15 ms apart, the events processed between them: a
    // repaint per message would paint five times.
    for (int i = 0; i < 5; ++i) {
        // The antenna alternates and the C/N0 rises, so each message has something new to draw.
        // After the loop the clock has moved 5 * 15 = 75 ms, still short of 100.
        probe->send(RxmCls, IdMeasX, measX(i % 2, {{0, 5, 40 + i, 0x0F}}));
        QCoreApplication::processEvents();
        monotonic.advance(15);
    }
    QVERIFY(let_earlier_timers_fire());
    // Not even the first message is painted at once; it starts the wait that the later ones share.
    QCOMPARE(counter.count, 0);
    // 100 ms after the first message: one repaint, and no more without news.
    monotonic.advance(100 - 5 * 15);
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 1, time_limit(5000));
    monotonic.advance(500);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(counter.count, 1);
    // The next message waits its own interval.
    probe->send(RxmCls, IdMeasX, measX(0, {{0, 5, 45, 0x0F}}));
    // More than 100 ms have passed since the last repaint, yet this message still waits. 99 ms and
    // then 1 more pin the limit from both sides.
    monotonic.advance(99);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(counter.count, 1);
    monotonic.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 2, time_limit(5000));

    probe->show("RXM > SVPOS");
    QCoreApplication::processEvents();
    // Leaving the page may itself cause a paint, so counting starts again once the events of the
    // change have been processed.
    counter.count = 0;
    for (int i = 0; i < 3; ++i)
        probe->send(RxmCls, IdMeasX, measX(0, {{0, 6, 40 + i, 0x0F}}));
    monotonic.advance(250);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(counter.count, 0);
    // Turning to the page paints the latest state.
    probe->show("RXM > MEASX");
    // Checked as more than 0, since showing a page may paint it more than once.
    QTRY_VERIFY_WITH_TIMEOUT(counter.count > 0, time_limit(5000));
    // Storing went on while the page was hidden: the third message gave satellite 6 a C/N0 of 40 +
    // 2.
    QCOMPARE(int(probe->view->measXTable()[0][5][0].cn0), 42);
}

QTEST_MAIN(TestMessagePagesRxm)
#include "tst_messagepages_rxm.moc"
