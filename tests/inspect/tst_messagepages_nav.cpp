// The NAV solution, NAV clock and TIM pages: KEOBIN frames with payloads
// written at their offsets go through the window's parser into a message
// view opened by the view factory; the page is then brought on screen and
// read cell by cell.

#include "InspectionRecording.h"
#include "MainWindow.h"
#include "MessageView.h"
#include "appearance.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"
#include "message_page_probe.h"
#include "screenshot_appearance.h"
#include "timer_turns.h"

#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace message_page_probe;

namespace {

// These are resource paths that cells() turns into images for comparison, except NoIcon: "-" is a
// marker meaning the cell must have no icon at all. An empty icon string is a third case and means
// the icon is not looked at.
const QString ValidIcon = QStringLiteral(":/gfx/valid.png");
const QString InvalidIcon = QStringLiteral(":/gfx/invalid.png");
const QString NoIcon = QStringLiteral("-");

// The parameter is an int so that table rows can pass literals such as 0xEE without a cast. The
// value is narrowed to one byte here, so only its low eight bits reach the payload.
QByteArray u8(int v)
{
    return le<quint8>(quint8(v));
}
QByteArray u16(int v)
{
    return le<quint16>(quint16(v));
}
QByteArray u32(quint32 v)
{
    return le<quint32>(v);
}
QByteArray f32(float v)
{
    return le<float>(v);
}
QByteArray f64(double v)
{
    return le<double>(v);
}

// A NAV-CLOCK payload with all three system records filled and every
// validity bit set, so a later message shows what it clears.
QByteArray fullClock(int size = 64)
{
    // Bytes not written below stay zero, and the first word is 77 so that a test can recognise the
    // head of this message. The size picks the number of records: 64 gives (64 - 16) / 16 = 3, 48
    // gives 2, 16 gives none and 80 gives 4.
    QByteArray p = at(size, 0, u32(77));
    for (int i = 0; i < (size - 16) / 16; ++i) {
        // A record is 16 bytes, starting after a 16-byte head. The time of week differs per
        // record, 2000, 4000, 6000 and so on in milliseconds, so the seconds shown (4.000s for the
        // second) also tell which record a row was read from.
        p = at(p, 16 + 16 * i, f64(2000.0 * (i + 1)));
        p = at(p, 16 + 16 * i + 8, f32(1e-9f));
        p = at(p, 16 + 16 * i + 12, u16(2410));
        p = at(p, 16 + 16 * i + 14, u8(18));
        // Bits 0, 1 and 2 mark time of week, week number and leap seconds as valid. With the three
        // of them set, an icon that is missing afterwards can only come from the later message.
        p = at(p, 16 + 16 * i + 15, u8(0x07));
    }
    return p;
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() before and cleanup() after
// each test and each data row. The tests share one window through rig and view: tablesAsSetUp()
// gets a new one that has received nothing, the rows of cells() keep reusing another, and the
// later tests start from new windows. Messages go in through the rig as framed bytes, and results
// are read from the table widgets of the view, so parser, dispatch and formatting are tested
// together.
class TestMessagePagesNav : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tablesAsSetUp();
    void cells_data();
    void cells();
    void otherPagesUntouched();
    void recordingFillsThePages();
    void looksFinished();

private:
    // Owns the window under test. The view below is obtained from it, so the two are replaced or
    // cleared together; a view kept after its rig is gone would dangle.
    std::unique_ptr<InspectWindowRig> rig;
    MessageView *view = nullptr;
};

void TestMessagePagesNav::initTestCase()
{
    // QSettings objects built without arguments find their storage through these two names, so
    // they are set once here, before init() builds the first window.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

// One window for the whole table of cells: every case writes the cell it
// reads, so the cases do not depend on each other.
void TestMessagePagesNav::init()
{
    // After a data row the window is still there and is used again. After a test without data rows
    // cleanup() has dropped it, and a new one is built.
    if (rig)
        return;
    rig = std::make_unique<InspectWindowRig>();
    view = rig->open<MessageView>(8);
    QVERIFY(view);
}

void TestMessagePagesNav::cleanup()
{
    // A data tag is present only while a row of cells() is running, so the window outlives those
    // rows, the last one included. That is why otherPagesUntouched(), which comes next, builds its
    // own.
    if (QTest::currentDataTag() && *QTest::currentDataTag())
        return;
    rig.reset();
    view = nullptr;
}

void TestMessagePagesNav::cells_data()
{
    // The names and types here must match the QFETCH calls in cells(), and their order must match
    // the order in which the row helper streams its values. Qt Test checks both only at run time.
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("before"); // an earlier message of the same kind, if any
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon"); // empty: not checked; "-": none

    const QByteArray none;
    // The expected text is a QString parameter, so a literal such as "-23.457°" is decoded as
    // UTF-8 on the way in. Leaving out the icon gives an empty string, which cells() takes as not
    // checked.
    const auto row = [](const char *name, int cls, int id, const QByteArray &before,
                        const QByteArray &payload, const char *table, int r, int c,
                        const QString &text, const QString &icon = QString()) {
        QTest::newRow(name) << cls << id << before << payload << QString::fromLatin1(table) << r
                            << c << text << icon;
    };

    // NAV-STATUS: a one-row summary, then a grid of status bytes per system.
    const char *status = "tableWidgetNavStatus";
    // The grid's bytes lie one system after the other: 32 for GPS from offset 8, 24 for GLN from
    // 40 and 14 for BDS from 64. The column is the satellite number minus one, so GLN satellite 24
    // is offset 63 and column 23.
    const char *grid = "tableWidgetNavStatus_2";
    // The largest 32-bit value shows that this field is printed unsigned; read as signed it would
    // appear as -1.
    row("status runtime", 1, 0x00, none, at(80, 0, u32(4294967295u)), status, 0, 0, "4294967295");
    row("status interval", 1, 0x00, none, at(80, 4, u16(100)), status, 0, 1, "100ms");
    row("status pos 3D", 1, 0x00, none, at(80, 6, u8(7)), status, 0, 2, "7(3D)");
    row("status vel past list", 1, 0x00, none, at(80, 7, u8(9)), status, 0, 3, "9(Unkown)");
    row("status GPS flags", 1, 0x00, none, at(80, 78, u8(3)), status, 0, 4, "0x03");
    row("status BDS flags", 1, 0x00, none, at(80, 79, u8(0xA1)), status, 0, 5, "0xA1");
    row("status GPS sat 3", 1, 0x00, none, at(80, 8 + 2, u8(0x23)), grid, 0, 2, "23");
    row("status GPS sat 32", 1, 0x00, none, at(80, 8 + 31, u8(0x31)), grid, 0, 31, "31");
    // A zero status byte is written as "00". It is not left blank, which keeps it apart from the
    // cells past a system's last satellite.
    row("status GPS zero", 1, 0x00, none, at(80, 0, u32(1)), grid, 0, 0, "00");
    row("status GLN sat 24", 1, 0x00, none, at(80, 40 + 23, u8(0x12)), grid, 1, 23, "12");
    // The whole payload is 0x33, so a loop that ran past GLN's 24 satellites would read the first
    // BDS byte at offset 64 and show "33" here. Only a cell that is really skipped stays empty.
    row("status GLN col 25 empty", 1, 0x00, none, QByteArray(80, '\x33'), grid, 1, 24, "");
    row("status GLN col 32 empty", 1, 0x00, none, QByteArray(80, '\x33'), grid, 1, 31, "");
    row("status BDS sat 14", 1, 0x00, none, at(80, 64 + 13, u8(0x03)), grid, 2, 13, "03");
    row("status BDS col 15 empty", 1, 0x00, none, QByteArray(80, '\x33'), grid, 2, 14, "");

    const char *dop = "tableWidgetNavDop";
    // The fields are four bytes each in row order, so row r sits at offset 4 * r: the last one,
    // row 6, is at 24.
    row("dop runtime", 1, 0x01, none, at(28, 0, u32(12)), dop, 0, 0, "12");
    row("dop pdop", 1, 0x01, none, at(28, 4, f32(1.25f)), dop, 1, 0, "1.250000");
    row("dop tdop", 1, 0x01, none, at(28, 24, f32(0.5f)), dop, 6, 0, "0.500000");

    const char *sol = "tableWidgetNavSol";
    row("sol pos", 1, 0x02, none, at(72, 4, u8(6)), sol, 1, 0, "6(2D)");
    row("sol time source", 1, 0x02, none, at(72, 6, u8(1)), sol, 3, 0, "1(BDS)");
    row("sol time source past", 1, 0x02, none, at(72, 6, u8(5)), sol, 3, 0, "5(Unkown)");
    // The system byte is a bit mask whose names are joined in bit order, starting with GPS, BDS
    // and GLN at bits 0, 1 and 2. So 5 is GPS+GLN and 3 is GPS+BDS, no bit gives empty brackets,
    // and bit 7 has no name: 0x81 prints 129 but lists GPS alone.
    row("sol system none", 1, 0x02, none, at(72, 7, u8(0)), sol, 4, 0, "0()");
    row("sol system 5", 1, 0x02, none, at(72, 7, u8(5)), sol, 4, 0, "5(GPS+GLN)");
    row("sol system 3", 1, 0x02, none, at(72, 7, u8(3)), sol, 4, 0, "3(GPS+BDS)");
    row("sol system bit 7", 1, 0x02, none, at(72, 7, u8(0x81)), sol, 4, 0, "129(GPS)");
    row("sol numsv gln", 1, 0x02, none, at(72, 11, u8(4)), sol, 8, 0, "4");
    row("sol week", 1, 0x02, none, at(72, 14, u16(2410)), sol, 10, 0, "2410");
    row("sol tow", 1, 0x02, none, at(72, 16, f64(345600.1234)), sol, 11, 0, "345600.123s");
    row("sol ecef x", 1, 0x02, none, at(72, 24, f64(-2850123.4567)), sol, 12, 0,
        "-2850123.456700m");
    // The accuracy arrives as a variance and is shown as its square root, 4 becoming 2 m. A
    // negative variance has no real root, so the text is "nan" with the unit still attached.
    row("sol pacc sqrt", 1, 0x02, none, at(72, 48, f32(4.0f)), sol, 15, 0, "2.000000m");
    row("sol pacc negative", 1, 0x02, none, at(72, 48, f32(-1.0f)), sol, 15, 0, "nanm");
    row("sol vz", 1, 0x02, none, at(72, 60, f32(-0.25f)), sol, 18, 0, "-0.250000m/s");
    row("sol sacc sqrt", 1, 0x02, none, at(72, 64, f32(0.0625f)), sol, 19, 0, "0.250000m/s");
    row("sol pdop", 1, 0x02, none, at(72, 68, f32(2.0f)), sol, 20, 0, "2.000000");

    const char *pv = "tableWidgetNavPv";
    row("pv pos 3D", 1, 0x03, none, at(80, 4, u8(7)), pv, 1, 0, "7(3D)");
    row("pv pos past list", 1, 0x03, none, at(80, 4, u8(9)), pv, 1, 0, "9(Unkown)");
    // The first message, with code 9, is shown on the page before the second arrives, so this
    // fails if a later message does not overwrite cells already filled.
    row("pv second replaces first", 1, 0x03, at(80, 4, u8(9)), at(80, 4, u8(7)), pv, 1, 0, "7(3D)");
    row("pv system all", 1, 0x03, none, at(80, 6, u8(0x7F)), pv, 3, 0,
        "127(GPS+BDS+GLN+GAL+QZS+SBS+IRN)");
    row("pv geoid flag", 1, 0x03, none, at(80, 11, u8(1)), pv, 8, 0, "1");
    row("pv longitude first", 1, 0x03, none, at(80, 16, f64(121.4737)), pv, 10, 0, "121.473700");
    row("pv latitude", 1, 0x03, none, at(80, 24, f64(-31.5)), pv, 11, 0, "-31.500000");
    row("pv height", 1, 0x03, none, at(80, 32, f32(12.5f)), pv, 12, 0, "12.500000m");
    // The accuracies on this page are square roots too: 2.25 gives 1.5 m here, 0.01 gives 0.1 m/s
    // and 0.25 gives 0.5 degrees further down. Heading is shown as sent.
    row("pv hacc", 1, 0x03, none, at(80, 40, f32(2.25f)), pv, 14, 0, "1.500000m");
    row("pv vacc negative", 1, 0x03, none, at(80, 44, f32(-9.0f)), pv, 15, 0, "nanm");
    row("pv heading", 1, 0x03, none, at(80, 68, f32(56.25f)), pv, 21, 0, "56.250000");
    row("pv sacc", 1, 0x03, none, at(80, 72, f32(0.01f)), pv, 22, 0, "0.100000m/s");
    row("pv cacc degrees", 1, 0x03, none, at(80, 76, f32(0.25f)), pv, 23, 0, "0.500000°");
    // This cell is expected to be still empty, and the window is shared by the rows of this table.
    // The row therefore has to stay ahead of the NAV-CLOCK rows, which fill that page.
    row("pv leaves clock page", 1, 0x03, none, at(80, 0, u32(5)), "tableWidgetNavClock", 0, 0, "");

    const char *utc = "tableWidgetNavTimeUtc";
    // Binary 101: bits 0 and 2 are set and bit 1 is clear, so time of week and leap seconds read
    // "Y" while the week number between them reads "N". A swapped pair of flags would show up.
    const QByteArray valid5 = at(24, 21, u8(0x05));
    // The square root of 4e-18 is 2e-9 s, which is below the six decimals shown and prints as
    // zero. The row after it shows that a negative variance still comes out as nan.
    row("utc tacc", 1, 0x10, none, at(24, 4, f32(4e-18f)), utc, 1, 0, "0.000000s");
    row("utc tacc negative", 1, 0x10, none, at(24, 4, f32(-4.0f)), utc, 1, 0, "nans");
    row("utc mserr", 1, 0x10, none, at(24, 8, f32(-0.5f)), utc, 2, 0, "-0.500000ms");
    row("utc ms", 1, 0x10, none, at(24, 12, u16(999)), utc, 3, 0, "999ms");
    row("utc year", 1, 0x10, none, at(24, 14, u16(2026)), utc, 4, 0, "2026");
    row("utc second", 1, 0x10, none, at(24, 20, u8(60)), utc, 9, 0, "60");
    row("utc valid byte", 1, 0x10, none, valid5, utc, 10, 0, "0x5");
    row("utc valid tow", 1, 0x10, none, valid5, utc, 11, 0, "Y", ValidIcon);
    row("utc valid wn", 1, 0x10, none, valid5, utc, 12, 0, "N", InvalidIcon);
    row("utc valid leaps", 1, 0x10, none, valid5, utc, 13, 0, "Y", ValidIcon);
    // 0xF8 has the five upper bits set and the three flag bits clear. The byte is printed whole,
    // yet the flags must read "N", so a test for a nonzero byte instead of a single bit would
    // fail.
    row("utc valid high bits", 1, 0x10, none, at(24, 21, u8(0xF8)), utc, 10, 0, "0xF8");
    row("utc high bits not flags", 1, 0x10, none, at(24, 21, u8(0xF8)), utc, 11, 0, "N",
        InvalidIcon);
    row("utc time source", 1, 0x10, none, at(24, 22, u8(1)), utc, 14, 0, "1(BDS)");
    row("utc date valid", 1, 0x10, none, at(24, 23, u8(2)), utc, 15, 0, "2(From GNSS)");
    row("utc date valid past", 1, 0x10, none, at(24, 23, u8(4)), utc, 15, 0, "4(Unkown)");

    const char *imu = "tableWidgetNavImuAtt";
    // Time of week is signed on this page, so all bits set prints -1, unlike the run time of
    // NAV-STATUS. The week number after it is unsigned and reaches 65535.
    row("imu tow", 1, 0x06, none, at(32, 0, u32(0xFFFFFFFF)), imu, 0, 0, "-1");
    row("imu week", 1, 0x06, none, at(32, 4, u16(65535)), imu, 1, 0, "65535");
    row("imu flag valid", 1, 0x06, none, at(32, 6, u8(1)), imu, 2, 0, "Valid(0x01)");
    row("imu flag invalid", 1, 0x06, none, at(32, 6, u8(2)), imu, 2, 0, "Invalid(0x02)");
    // Angles are integers in units of 1e-5 degree: -2345678 is -23.45678, rounded to three
    // decimals. The accuracies use the same scale but are unsigned, so all bits set is 42949.673
    // and not a small negative angle.
    row("imu roll", 1, 0x06, none, at(32, 8, le<qint32>(-2345678)), imu, 4, 0, "-23.457°");
    row("imu heading", 1, 0x06, none, at(32, 16, le<qint32>(18000000)), imu, 6, 0, "180.000°");
    row("imu roll acc unsigned", 1, 0x06, none, at(32, 20, u32(0xFFFFFFFF)), imu, 7, 0,
        "42949.673°");

    const char *pt = "tableWidgetNavPt";
    row("pt tow flag", 1, 0x30, none, at(80, 5, u8(8)), pt, 2, 0, "8(GNSS+DR)");
    row("pt wn flag", 1, 0x30, none, at(80, 6, u8(2)), pt, 3, 0, "2(From SVs)");
    row("pt wn flag past", 1, 0x30, none, at(80, 6, u8(3)), pt, 3, 0, "3(Unkown)");
    // The mask has the same bit order as in NAV-SOL and NAV-PV: 0x0A has bits 1 and 3 set, which
    // are BDS and GAL.
    row("pt systems", 1, 0x30, none, at(80, 8, u8(0x0A)), pt, 5, 0, "10(BDS+GAL)");
    row("pt num gal", 1, 0x30, none, at(80, 13, u8(5)), pt, 10, 0, "5");
    // As a float, 1.255 is stored slightly below that value, about 1.254999995, so two decimals
    // give 1.25 and not 1.26.
    row("pt pdop", 1, 0x30, none, at(80, 20, f32(1.255f)), pt, 11, 0, "1.25");
    row("pt longitude", 1, 0x30, none, at(80, 24, f64(121.123456789)), pt, 12, 0, "121.12345679");
    row("pt height", 1, 0x30, none, at(80, 40, f32(-3.5f)), pt, 14, 0, "-3.50");
    // No square root here, unlike the position accuracy of NAV-SOL and NAV-PV: 4 stays 4.
    row("pt pacc as sent", 1, 0x30, none, at(80, 48, f32(4.0f)), pt, 15, 0, "4.000000");
    row("pt gps sec", 1, 0x30, none, at(80, 52, u32(1300000000)), pt, 16, 0, "1300000000s");
    row("pt gps tow", 1, 0x30, none, at(80, 56, f64(345600.5)), pt, 17, 0, "345600.500s");
    // This field, the leap seconds and the seconds to the leap are read as signed numbers, hence
    // -1 for all bits set.
    row("pt tacc all bits", 1, 0x30, none, at(80, 64, u32(0xFFFFFFFF)), pt, 18, 0, "-1ns");
    row("pt dtutc", 1, 0x30, none, at(80, 68, le<qint32>(-7)), pt, 19, 0, "-7ns");
    // Bit 0 is validity, bit 1 a coming leap and bit 2 the sign, where a set bit means plus. So
    // 0x03 answers yes twice with a minus, 0x04 no twice with a plus, and 0x80 touches none of the
    // three and shows the same answers as zero would.
    row("pt utc flag 03", 1, 0x30, none, at(80, 74, u8(0x03)), pt, 21, 0,
        "0x03(Valid:Y, AboutToLeap:Y, Sign: -)");
    row("pt utc flag 04", 1, 0x30, none, at(80, 74, u8(0x04)), pt, 21, 0,
        "0x04(Valid:N, AboutToLeap:N, Sign: +)");
    row("pt utc flag 80", 1, 0x30, none, at(80, 74, u8(0x80)), pt, 21, 0,
        "0x80(Valid:N, AboutToLeap:N, Sign: -)");
    row("pt leaps", 1, 0x30, none, at(80, 75, u8(0xFF)), pt, 22, 0, "-1");
    row("pt sec to leap", 1, 0x30, none, at(80, 76, le<qint32>(-86400)), pt, 23, 0, "-86400");

    // NAV-CLOCK: the count n = (payload length - 16) / 16 decides how many
    // system rows are written; the others are emptied, icons too.
    const char *clock = "tableWidgetNavClock";
    const char *systems = "tableWidgetNavClock_2";
    // The bias is in metres per second and is divided by the speed of light: 3 / 299792458 is
    // 1.0007e-8, or 0.010007 parts per million.
    row("clock freq bias", 1, 0x11, none, at(64, 4, f32(3.0f)), clock, 1, 0, "0.010007ppm");
    // A root and a unit change together: the variance 4 gives 2 m, and 2 m at the speed of light
    // takes 0.006671 microseconds. The frequency accuracy goes the same way, 9 giving 3 m/s and so
    // 0.010007ppm.
    row("clock tacc", 1, 0x11, none, at(64, 8, f32(4.0f)), clock, 2, 0, "0.006671us");
    row("clock tacc negative", 1, 0x11, none, at(64, 8, f32(-1.0f)), clock, 2, 0, "nanus");
    row("clock facc", 1, 0x11, none, at(64, 12, f32(9.0f)), clock, 3, 0, "0.010007ppm");
    row("clock facc negative", 1, 0x11, none, at(64, 12, f32(-9.0f)), clock, 3, 0, "nanppm");
    // Both values belong to the first system record, which starts at offset 16. The time of week
    // is in milliseconds, so 1000 shows as 1.000s, and the UTC offset at 24 is in seconds, so
    // 1.5e-8 shows as 15.0ns.
    const QByteArray gps = at(at(64, 16, f64(1000.0)), 24, f32(1.5e-8f));
    row("clock tow", 1, 0x11, none, gps, systems, 0, 0, "1.000s");
    row("clock dtutc", 1, 0x11, none, gps, systems, 0, 1, "15.0ns");
    // Head, plus one whole record for GPS, plus 12 inside the record: the week number of BDS, the
    // second row.
    row("clock wn", 1, 0x11, none, at(64, 16 + 16 + 12, u16(1054)), systems, 1, 2, "1054");
    // The leap seconds are a signed byte: 0xEE is 238 - 256 = -18.
    row("clock leaps", 1, 0x11, none, at(64, 16 + 14, u8(0xEE)), systems, 0, 3, "-18");
    // Bits 0 and 1 are set in the third record and bit 2 is not, so time of week and week number
    // get the valid icon and leap seconds the invalid one. The icons sit on the values they judge;
    // the column with the raw byte has none.
    const QByteArray valid3 = at(64, 16 + 32 + 15, u8(0x03));
    row("clock valid 3 text", 1, 0x11, none, valid3, systems, 2, 4, "0x3");
    row("clock valid 3 tow", 1, 0x11, none, valid3, systems, 2, 0, "0.000s", ValidIcon);
    row("clock valid 3 wn", 1, 0x11, none, valid3, systems, 2, 2, "0", ValidIcon);
    row("clock valid 3 leaps", 1, 0x11, none, valid3, systems, 2, 3, "0", InvalidIcon);
    row("clock valid 3 column", 1, 0x11, none, valid3, systems, 2, 4, "0x3", NoIcon);
    // With 48 bytes n is 2, so GPS and BDS are written again and GLN must lose the text and icons
    // the earlier full message gave it. Without that earlier message an untouched row would pass
    // as an emptied one.
    row("clock n=2 fills BDS", 1, 0x11, fullClock(), fullClock(48), systems, 1, 0, "4.000s",
        ValidIcon);
    row("clock n=2 empties GLN", 1, 0x11, fullClock(), fullClock(48), systems, 2, 0, "", NoIcon);
    row("clock n=2 empties GLN leaps", 1, 0x11, fullClock(), fullClock(48), systems, 2, 3, "",
        NoIcon);
    row("clock n=2 empties GLN valid", 1, 0x11, fullClock(), fullClock(48), systems, 2, 4, "");
    // A payload that is only the head still updates the head table, while the system rows are
    // emptied.
    row("clock n=0 head", 1, 0x11, fullClock(), fullClock(16), clock, 0, 0, "77");
    row("clock n=0 empties GPS", 1, 0x11, fullClock(), fullClock(16), systems, 0, 2, "", NoIcon);
    // Integer division rounds towards zero, so (15 - 16) / 16 is 0 and not -1.
    row("clock 15 bytes n=0", 1, 0x11, fullClock(), at(15, 0, u32(9)), systems, 0, 0, "", NoIcon);
    // Here the count is (0 - 16) / 16 = -1. A negative count has to behave like zero and empty the
    // rows; taken as an unsigned number it would be huge.
    row("clock empty n=-1", 1, 0x11, fullClock(), QByteArray(), systems, 1, 1, "");
    // A fourth record is counted but the table has three rows, so filling must stop at GLN, whose
    // time of week is 6000 ms.
    row("clock n=4 shows three", 1, 0x11, none, fullClock(80), systems, 2, 0, "6.000s", ValidIcon);

    const char *clockB = "tableWidgetNavClockB";
    row("clockb tow", 1, 0x13, none, at(20, 0, u32(345600000)), clockB, 0, 0, "345600000ms");
    row("clockb bias unsigned", 1, 0x13, none, at(20, 4, u32(0xFFFFFFFF)), clockB, 1, 0,
        "4294967295ns");
    row("clockb drift", 1, 0x13, none, at(20, 8, u32(812)), clockB, 2, 0, "812ns/s");
    row("clockb tacc", 1, 0x13, none, at(20, 12, u32(20)), clockB, 3, 0, "20ns");
    row("clockb facc", 1, 0x13, none, at(20, 16, u32(48)), clockB, 4, 0, "48ps/s");

    const char *tp = "tableWidgetTimTp";
    row("tp qerr rounds", 2, 0x00, none, at(24, 4, f32(0.0000002f)), tp, 1, 0, "0.000s");
    row("tp tow", 2, 0x00, none, at(24, 8, f64(345601.0)), tp, 2, 0, "345601.000s");
    row("tp wn", 2, 0x00, none, at(24, 16, u16(2410)), tp, 3, 0, "2410");
    // The byte holds two codes. In these cases the low hex digit picks the first name and the high
    // digit the second: 0x10 is GPS with GNSS, 0x01 is BDS with UTC, and 0x23 lies past the end of
    // both lists.
    row("tp ref 0x10", 2, 0x00, none, at(24, 18, u8(0x10)), tp, 4, 0, "16(GPS,GNSS)");
    row("tp ref 0x01", 2, 0x00, none, at(24, 18, u8(0x01)), tp, 4, 0, "1(BDS,UTC)");
    row("tp ref 0x23", 2, 0x00, none, at(24, 18, u8(0x23)), tp, 4, 0, "35(Unkown,Unkown)");
    row("tp ref 0x02", 2, 0x00, none, at(24, 18, u8(0x02)), tp, 4, 0, "2(GLN,UTC)");
    row("tp utc valid", 2, 0x00, none, at(24, 19, u8(3)), tp, 5, 0, "3(Valid)");
    row("tp t valid", 2, 0x00, none, at(24, 20, u8(7)), tp, 6, 0, "7(Sate(checked))");
    // Code 4 is a gap inside the list of names and shows "?", whereas a code beyond the list's
    // end, as in the next row, gets the other fallback text.
    row("tp t valid gap", 2, 0x00, none, at(24, 20, u8(4)), tp, 6, 0, "4(?)");
    row("tp pps past list", 2, 0x00, none, at(24, 21, u8(2)), tp, 7, 0, "2(Unkown)");
    row("tp ms ambiguity", 2, 0x00, none, at(24, 22, u8(1)), tp, 8, 0, "1(<10ms)");
    row("tp res", 2, 0x00, none, at(24, 23, u8(200)), tp, 9, 0, "200");

    // TIM-DTSYS: whole seconds rounded half away from zero, the rest in
    // nanoseconds; whole seconds beyond 32 bits or not finite as a double.
    const char *dts = "tableWidgetTimDtSys";
    // The three offsets are doubles at 8, 16 and 24 for GPS, BDS and GLN, and each fills two rows,
    // whole seconds and then the remainder.
    const auto gpsOffset = [](double x) { return at(32, 8, f64(x)); };
    row("dt gps flag", 2, 0x30, none, at(32, 4, u8(0xFF)), dts, 1, 0, "-1");
    row("dt gln flag", 2, 0x30, none, at(32, 6, u8(2)), dts, 3, 0, "2");
    row("dt 14.0000000123 s", 2, 0x30, none, gpsOffset(14.0000000123), dts, 4, 0, "14s");
    row("dt 14.0000000123 ns", 2, 0x30, none, gpsOffset(14.0000000123), dts, 5, 0, "12.3ns");
    row("dt 2.7 s", 2, 0x30, none, gpsOffset(2.7), dts, 4, 0, "3s");
    // 2.7 rounds up to 3, so the remainder is -0.3 s. The two rows must add up to the value sent,
    // which is why the second can be negative.
    row("dt 2.7 ns", 2, 0x30, none, gpsOffset(2.7), dts, 5, 0, "-300000000.0ns");
    // The halves tell rounding away from zero from rounding to even, which would give 0 here and 2
    // for 2.5. The remainder keeps the sum right: -1 s and +0.5 s.
    row("dt -0.5 s", 2, 0x30, none, gpsOffset(-0.5), dts, 4, 0, "-1s");
    row("dt -0.5 ns", 2, 0x30, none, gpsOffset(-0.5), dts, 5, 0, "500000000.0ns");
    row("dt 2.5 s", 2, 0x30, none, gpsOffset(2.5), dts, 4, 0, "3s");
    row("dt 2.5 ns", 2, 0x30, none, gpsOffset(2.5), dts, 5, 0, "-500000000.0ns");
    row("dt int32 max", 2, 0x30, none, gpsOffset(2147483647.25), dts, 4, 0, "2147483647s");
    // The .5 rounds up to 2147483648, one more than a 32-bit integer can hold, while the row
    // before rounds down to the largest that fits. The range has to be judged after rounding, not
    // before.
    row("dt just past int32", 2, 0x30, none, gpsOffset(2147483647.5), dts, 4, 0, "2147483648s");
    row("dt int32 min", 2, 0x30, none, gpsOffset(-2147483648.0), dts, 4, 0, "-2147483648s");
    row("dt below int32", 2, 0x30, none, gpsOffset(-3e9), dts, 4, 0, "-3000000000s");
    // This is beyond 64-bit integers as well, so the digits can only come from printing the double
    // itself.
    row("dt huge", 2, 0x30, none, gpsOffset(1e20), dts, 4, 0, "100000000000000000000s");
    row("dt nan s", 2, 0x30, none, gpsOffset(std::nan("")), dts, 4, 0, "nans");
    row("dt nan ns", 2, 0x30, none, gpsOffset(std::nan("")), dts, 5, 0, "nanns");
    row("dt infinity s", 2, 0x30, none, gpsOffset(std::numeric_limits<double>::infinity()), dts, 4,
        0, "infs");
    row("dt bds", 2, 0x30, none, at(32, 16, f64(-14.0)), dts, 6, 0, "-14s");
    row("dt bds ns", 2, 0x30, none, at(32, 16, f64(-14.0)), dts, 7, 0, "0.0ns");
    row("dt gln", 2, 0x30, none, at(32, 24, f64(0.25)), dts, 9, 0, "250000000.0ns");
}

// Each message arrives while another page is on screen; the page shows it
// when the user turns to it.
void TestMessagePagesNav::cells()
{
    QFETCH(int, cls);
    QFETCH(int, id);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, payload);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, icon);

    QTableWidget *t = message_page_probe::table(view, table);
    QVERIFY(t);
    // An empty byte array stands for no earlier message, so a table row cannot ask for an earlier
    // message with an empty payload. An empty main payload is still sent as a frame.
    if (!before.isEmpty()) {
        rig->feed(keobin_make_frame(cls, id, before));
        show(view, t);
        // Turning to an unrelated page after the first message has been drawn hides the page
        // again, so the second message also arrives while it is off screen.
        show(view, message_page_probe::table(view, QStringLiteral("tableWidgetAckAck")));
    }
    rig->feed(keobin_make_frame(cls, id, payload));
    show(view, t);
    QCOMPARE(message_page_probe::text(t, row, column), text);
    // The marker has to be tested before the general case, since it is not empty and would
    // otherwise be loaded as an image path.
    if (icon == NoIcon)
        QVERIFY(message_page_probe::icon(t, row, column).isNull());
    else if (!icon.isEmpty())
        QCOMPARE(message_page_probe::icon(t, row, column), iconImage(icon));
}

void TestMessagePagesNav::tablesAsSetUp()
{
    const int rowHeight = view->tableRowHeight();
    const MessagePages &p = view->pageWidgets();
    struct shape
    {
        // The labels at both ends of each header are compared as well as the counts, so a label
        // that is added, dropped or shifted shows up without listing them all.
        QTableWidget *table;
        int rows, columns;
        const char *firstRow, *lastRow, *firstColumn, *lastColumn;
    };
    const shape shapes[] = {
        {p.tableWidgetNavStatus, 1, 6, "Value", "Value", "RunTime", "BdsUtcIonFlag"},
        {p.tableWidgetNavStatus_2, 3, 32, "GPS", "BDS", "1", "32"},
        {p.tableWidgetNavDop, 7, 1, "RunTime", "TDop", "Value", "Value"},
        {p.tableWidgetNavSol, 21, 1, "RunTime", "PDop", "Value", "Value"},
        {p.tableWidgetNavPv, 24, 1, "RunTime", "CAcc", "Value", "Value"},
        {p.tableWidgetNavTimeUtc, 16, 1, "RunTime", "DateValid", "Value", "Value"},
        {p.tableWidgetNavClock, 4, 1, "RunTime", "FAcc", "Value", "Value"},
        {p.tableWidgetNavClock_2, 3, 5, "GPS", "GLN", "Tow", "Valid"},
        {p.tableWidgetNavClockB, 5, 1, "Tow", "FAcc", "Value", "Value"},
        {p.tableWidgetNavImuAtt, 10, 1, "Tow", "HeadingAcc", "Value", "Value"},
        {p.tableWidgetNavPt, 24, 1, "RunTime", "SecToLeap", "Value", "Value"},
        {p.tableWidgetTimTp, 10, 1, "RunTime", "Res", "Value", "Value"},
        {p.tableWidgetTimDtSys, 10, 1, "RunTime", "dtGln2Gps_ns", "Value", "Value"},
    };
    for (const shape &s : shapes) {
        QTableWidget *t = s.table;
        // The counts come first because QCOMPARE leaves the function on a mismatch; the header
        // lookups below index by the expected counts and use the items without a null check.
        QCOMPARE(t->rowCount(), s.rows);
        QCOMPARE(t->columnCount(), s.columns);
        QCOMPARE(t->verticalHeaderItem(0)->text(), QString::fromLatin1(s.firstRow));
        QCOMPARE(t->verticalHeaderItem(s.rows - 1)->text(), QString::fromLatin1(s.lastRow));
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QString::fromLatin1(s.firstColumn));
        QCOMPARE(t->horizontalHeaderItem(s.columns - 1)->text(), QString::fromLatin1(s.lastColumn));
        // No message has been fed to this window yet, so the first cell's item must exist from the
        // set-up alone.
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
    }
    const auto alignment = [](QTableWidget *t) { return t->item(0, 0)->textAlignment(); };
    QCOMPARE(alignment(p.tableWidgetNavPv), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(alignment(p.tableWidgetNavStatus), int(Qt::AlignCenter | Qt::AlignVCenter));
    QCOMPARE(alignment(p.tableWidgetNavStatus_2), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(alignment(p.tableWidgetNavClock_2), int(Qt::AlignCenter | Qt::AlignVCenter));
    QCOMPARE(alignment(p.tableWidgetTimDtSys), int(Qt::AlignRight | Qt::AlignVCenter));
    // The widths the pages ask for, wider where the font needs it.
    const struct
    {
        QTableWidget *table;
        int column, width;
    } widths[] = {
        {p.tableWidgetNavStatus, 3, 120},  {p.tableWidgetNavStatus, 4, 100},
        {p.tableWidgetNavStatus, 5, 100},  {p.tableWidgetNavStatus_2, 31, 22},
        {p.tableWidgetNavSol, 0, 100},     {p.tableWidgetNavPv, 0, 120},
        {p.tableWidgetNavClock_2, 0, 120}, {p.tableWidgetNavClock_2, 1, 80},
        {p.tableWidgetNavClock_2, 4, 120}, {p.tableWidgetTimDtSys, 0, 120},
    };
    for (const auto &w : widths) {
        // The width is a lower bound with 40 pixels of slack, since the font in use may widen a
        // column. A column asked to be 120 wide may measure 120 to 160.
        QVERIFY(w.table->columnWidth(w.column) >= w.width);
        QVERIFY(w.table->columnWidth(w.column) <= w.width + 40);
    }
    QCOMPARE(p.tableWidgetNavStatus->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The fixed heights hold the header and every row.
    for (QTableWidget *t : {p.tableWidgetNavStatus, p.tableWidgetNavClock}) {
        // The page is brought on screen first, because the scroll bar's range is only meaningful
        // once the table has been laid out.
        show(view, t);
        QCOMPARE(t->maximumHeight(), t->minimumHeight());
        // A maximum of 0 means nothing is left to scroll, so the fixed height is enough. The check
        // after it bounds the height from above: four rows must take less than six row heights,
        // header included.
        QCOMPARE(t->verticalScrollBar()->maximum(), 0);
        QVERIFY(t->maximumHeight() < (t->rowCount() + 2) * rowHeight);
    }
    QCOMPARE(p.tableWidgetTimTp->rowHeight(9), rowHeight);
}

// A message writes its own page only: two NAV-PV messages leave the clock,
// status and TIM pages empty and only the second one's values.
void TestMessagePagesNav::otherPagesUntouched()
{
    // The new rig is built before the assignment destroys the old one, and view points into the
    // old window until the next line replaces it.
    rig = std::make_unique<InspectWindowRig>(); // not the cells' window
    view = rig->open<MessageView>(8);
    rig->feed(keobin_make_frame(1, 0x03, at(80, 4, u8(9))));
    // This message sets only the run time, so its position code is zero. Reading "0(Invalid)"
    // below, and not the 9 sent first, shows that the page takes the second message whole and does
    // not merge the two.
    rig->feed(keobin_make_frame(1, 0x03, at(80, 0, u32(42))));
    const MessagePages &p = view->pageWidgets();
    show(view, p.tableWidgetNavPv);
    QCOMPARE(message_page_probe::text(p.tableWidgetNavPv, 0, 0), QStringLiteral("42"));
    QCOMPARE(message_page_probe::text(p.tableWidgetNavPv, 1, 0), QStringLiteral("0(Invalid)"));
    for (QTableWidget *t : {p.tableWidgetNavClock, p.tableWidgetNavClock_2, p.tableWidgetNavStatus,
                            p.tableWidgetNavSol, p.tableWidgetTimTp}) {
        show(view, t);
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                QVERIFY2(t->item(r, c)->text().isEmpty(), qPrintable(t->objectName()));
    }
    // An age of -1 marks a message that has not been received; one that has just arrived has age
    // 0, as recordingFillsThePages() checks.
    QCOMPARE(item(view, "NAV > CLOCK")->data(0, MessageView::AgeRole).toInt(), -1);
}

// The generated recording's NAV and TIM messages, written at their offsets,
// read back through the parser as the values they were made from.
void TestMessagePagesNav::recordingFillsThePages()
{
    InspectionRecording recording(1);
    rig->feed(recording.epochs(3));
    // Each kind must occur once per epoch. This is checked on the recording itself, so a generator
    // that stops producing a message is not mistaken for a page that fails to show it.
    for (const char *name : {"NAV-STATUS", "NAV-SOL", "NAV-DOP", "NAV-TIMEUTC", "NAV-CLOCK",
                             "NAV-CLOCKB", "NAV-IMUATT", "NAV-PT", "TIM-TP", "TIM-DTSYS"})
        QCOMPARE(recording.messages(name).size(), 3);
    const MessagePages &p = view->pageWidgets();
    const struct
    {
        QTableWidget *table;
        int row, column;
        const char *text;
    } expected[] = {
        {p.tableWidgetNavStatus_2, 0, 1, "33"},
        {p.tableWidgetNavStatus_2, 0, 6, "32"},
        {p.tableWidgetNavSol, 15, 0, "1.500000m"},
        {p.tableWidgetNavDop, 2, 0, "0.900000"},
        {p.tableWidgetNavTimeUtc, 4, 0, "2026"},
        {p.tableWidgetNavTimeUtc, 9, 0, "2"},
        {p.tableWidgetNavClock, 1, 0, "0.010007ppm"},
        {p.tableWidgetNavClock_2, 1, 3, "4"},
        {p.tableWidgetNavClock_2, 2, 4, "0x7"},
        {p.tableWidgetNavClockB, 4, 0, "48ps/s"},
        {p.tableWidgetNavImuAtt, 4, 0, "-1.235°"},
        {p.tableWidgetNavPt, 21, 0, "0x01(Valid:Y, AboutToLeap:N, Sign: -)"},
        {p.tableWidgetTimTp, 4, 0, "16(GPS,GNSS)"},
        {p.tableWidgetTimDtSys, 6, 0, "14s"},
        {p.tableWidgetTimDtSys, 7, 0, "12.3ns"},
    };
    for (const auto &e : expected) {
        show(view, e.table);
        // The texts are decoded as UTF-8 because of the degree sign in the IMU row; as Latin-1 it
        // would turn into two characters and never match.
        QCOMPARE(message_page_probe::text(e.table, e.row, e.column), QString::fromUtf8(e.text));
    }
    for (const char *path : {"NAV > STATUS", "NAV > CLOCK", "NAV > PT", "TIM > DTSYS"})
        QVERIFY(item(view, path)->data(0, MessageView::AgeRole).toInt() == 0);
}

// The most used pages with a recording replayed: every text fits its
// column, icon included. With ORBALYX_SCREENSHOT_DIR set
// (scripts/view-screenshots.sh, under Xvfb) each page is saved in the theme
// and language of ORBALYX_THEME and ORBALYX_LANGUAGE, after ORBALYX_SAMPLE.
void TestMessagePagesNav::looksFinished()
{
    const QString dir = applyScreenshotAppearance();
    // init() has already built a window, before the theme and language were applied. For
    // screenshots it is replaced by one created afterwards.
    if (!dir.isEmpty()) {
        rig = std::make_unique<InspectWindowRig>();
        view = rig->open<MessageView>(8);
        QVERIFY(view);
    }
    // Column widths and images depend on the size of the window, so it is fixed, and the view
    // fills the whole MDI area.
    rig->window->resize(1300, 800);
    rig->window->findChild<QMdiArea *>()->activeSubWindow()->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window));
    const QByteArray samplePath = qgetenv("ORBALYX_SAMPLE");
    if (!samplePath.isEmpty()) {
        QFile f(QString::fromLocal8Bit(samplePath));
        QVERIFY2(f.open(QIODevice::ReadOnly), samplePath.constData());
        // The sample goes in before the generated recording, so where both contain a message the
        // generated values arrive last.
        rig->feed(f.readAll());
    }
    InspectionRecording recording(1);
    rig->feed(recording.epochs(5));
    view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"))->expandAll();

    const MessagePages &p = view->pageWidgets();
    const struct
    {
        const char *name;
        QTableWidget *table;
    } shown[] = {
        {"GGA", p.tableWidgetNmeaGGA},
        {"GSV-GPS", p.tableWidgetNmeaGSV_GPS},
        {"NAV-STATUS", p.tableWidgetNavStatus_2},
        {"NAV-PV", p.tableWidgetNavPv},
        {"NAV-TIMEUTC", p.tableWidgetNavTimeUtc},
        {"NAV-CLOCK", p.tableWidgetNavClock_2},
        {"TIM-TP", p.tableWidgetTimTp},
    };
    // Texts that do not fit are collected and reported together at the end, so one run names them
    // all instead of stopping at the first.
    QStringList clipped;
    for (const auto &page : shown) {
        show(view, page.table);
        // Gives timers that are already pending their turn, so that neither the image nor the
        // measurements are taken from a page still waiting on one.
        QVERIFY(let_earlier_timers_fire(50));
        if (!dir.isEmpty())
            view->grab().save(QDir(dir).filePath(
                QStringLiteral("%1-%2-MessageView-%3.png")
                    .arg(appTheme, screenshotLanguage(), QLatin1String(page.name))));
        // The table named above only selects the page; its neighbours under the same parent are
        // measured too.
        for (QTableWidget *t : page.table->parentWidget()->findChildren<QTableWidget *>()) {
            const QFontMetrics metrics(t->font());
            bool any = false;
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c) {
                    const QString text = t->item(r, c)->text();
                    // Empty cells always fit, so a table without any text would pass the width
                    // check for nothing. This flag makes that a failure.
                    any = any || !text.isEmpty();
                    // A centred text beside an icon needs more than the hint.
                    const int need = t->sizeHintForIndex(t->model()->index(r, c)).width() +
                                     (icon(t, r, c).isNull() ? 0 : 8);
                    if (need > t->columnWidth(c))
                        clipped.append(QStringLiteral("%1 (%2, %3) %4: %5 > %6")
                                           .arg(t->objectName())
                                           .arg(r)
                                           .arg(c)
                                           .arg(text)
                                           .arg(need)
                                           .arg(t->columnWidth(c)));
                }
            QVERIFY2(any, qPrintable(t->objectName()));
            // The header's labels fit their sections too.
            for (int c = 0; c < t->columnCount(); ++c) {
                const QString label = t->horizontalHeaderItem(c)->text();
                // The 8 pixels are room around the label, which horizontalAdvance() does not
                // include.
                if (metrics.horizontalAdvance(label) + 8 > t->columnWidth(c))
                    clipped.append(t->objectName() + QStringLiteral(" header ") + label);
            }
        }
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// The generated main() creates the application object the widgets need. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMessagePagesNav)
#include "tst_messagepages_nav.moc"
