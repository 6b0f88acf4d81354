/*
 * Loads a receiver model with known settings, then steps through the configuration view's tree by
 * arrow key and times how long each page takes to show them. The settings exist twice, as device
 * state in config_walk_prepare and as expected widget text in shownOn, with satRecord shared by
 * both sides, so the two must change together. The device has to be prepared before
 * ConfigWalk::run. Its constructor makes one PageCheck per page id, and run polls the current
 * page's check between batches of events until nothing differs or the deadline passes.
 */
#include "config_walk.h"

#include "ConfigureView.h"
#include "ReceiverDeviceModel.h"
#include "config_records.h"
#include "config_test_support.h"
#include "time_limits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace config_records;

namespace {

const char kChipId[] = "0011AABB";

// One CFG-SAT record per system: satellite n of system s is off, signal
// only or in use by (n + s) % 3.
QByteArray satRecord(int system)
{
    // Byte 0 names the system, bytes 1 to 3 stay zero, and bytes 4 to 51 hold one state for each
    // of the 48 satellites.
    QByteArray record(52, '\0');
    record[0] = char(system);
    for (int n = 0; n < 48; ++n)
        record[4 + n] = char((n + system) % 3);
    return record;
}

// The state each page must reach, as config_test_value writes it. The satellite page is absent
// because PageCheck compares its grid itself.
QStringList shownOn(int pageId)
{
    switch (pageId) {
    case ConfigureView::PageBaudrate:
        return {"comboBoxBaudrate=38400"};
    case ConfigureView::PageUpdateRate:
        // This is the 100 ms fix interval of config_walk_prepare: 1000 / 100 = 10 per second.
        return {"comboBoxUpdateRate=10Hz"};
    case ConfigureView::PageSentences: {
        // Fields 10 and 11 of the device have no line on the page.
        QStringList out;
        const int shown[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
        for (int i = 0; i < 12; ++i)
            out << QStringLiteral("lineEditSentence_%1=%2").arg(i + 1).arg(shown[i] % 3);
        return out;
    }
    case ConfigureView::PageConstellation:
        return {"checkBoxGps=1",     "checkBoxBds=1",     "checkBoxGln=0",
                "checkBoxGal=1",     "checkBoxIRnss=1",   "checkBoxGps_L1CA=1",
                "checkBoxGal_E5A=1", "checkBoxBds_B2I=1", "checkBoxIRnss_L5=1"};
    case ConfigureView::PageVersion:
        return {"comboBoxVersion=Compatible with 2.2"};
    case ConfigureView::PageDevInfo:
        return {QStringLiteral("labelChipId=") + QLatin1String(kChipId),
                "labelGnssCodeVersion=FW 4.5.6", "labelHardwareType=KEO8021",
                "labelBootloaderVersion=BL 1.9"};
    case ConfigureView::PageDynamicModel:
        return {"comboBoxDynamicModel=Airborne<1g"};
    case ConfigureView::PageUart:
        return kPortShown;
    case ConfigureView::PageCfgTp:
        return kTpShown;
    case ConfigureView::PageCfgTMode:
        return kTModeUserLocationShown;
    case ConfigureView::PageCfgNavX:
        return kNavXShown;
    case ConfigureView::PageCfgRestart:
        // The first byte of the stored record, 0x11, is the 17 in the item's text.
        return {"comboBoxBinaryCfgRst2=HotSearchSVs(17)"};
    case ConfigureView::PageCfgTpx:
        return kTpxShown;
    case ConfigureView::PageCfgSys:
        // The stored 0xf3 has bits 0 and 1 set and bits 2 and 3 clear, matching two ticked boxes
        // and two clear ones.
        return {"checkBoxBinaryCfgSysGps=1", "checkBoxBinaryCfgSysBds=1",
                "checkBoxBinaryCfgSysGln=0", "checkBoxBinaryCfgSysGal=0"};
    case ConfigureView::PageCfgWnRef:
        return {"spinBoxBinaryCfgWnRollOver=2048"};
    case ConfigureView::PageCfgNavLmt:
        return kNavLmtShown;
    case ConfigureView::PageCfgTpGrp:
        return kTpGrpShown;
    // An empty list never differs, so a page without an entry counts as shown at the first check.
    default:
        return {};
    }
}

} // namespace

void config_walk_prepare(ReceiverDeviceModel &device)
{
    device.setBaudrate(38400);
    device.setFixIntervalMs(100);
    for (int i = 0; i < 14; ++i)
        device.setRate(i, i % 3);
    // GPS L1C/A, Galileo E5A, BDS B2I (bit 18), IRNSS L5.
    device.setSignalMask((1u << 0) | (1u << 8) | (1u << 18) | (1u << 23));
    device.setNmeaVersion(9);
    device.setDynamicModel(5);
    device.setDeviceInfo("FW 4.5.6", "KEO8021", "BL 1.9", kChipId);
    device.setCfgRecord(0x00, QByteArray::fromHex(kPort));
    device.setCfgRecord(0x03, QByteArray::fromHex(kTp));
    device.setCfgRecord(0x06, QByteArray::fromHex(kTModeUserLocation));
    device.setCfgRecord(0x07, QByteArray::fromHex(kNavX));
    device.setCfgRecord(0x11, QByteArray::fromHex("11000000"));
    device.setCfgRecord(0x12, QByteArray::fromHex(kTpx));
    device.setCfgRecord(0x13, QByteArray::fromHex("f3000000"));
    // Little-endian 00080000 is 0x0800, the 2048 expected on this page.
    device.setCfgRecord(0x14, QByteArray::fromHex("00080000"));
    device.setCfgRecord(0x15, QByteArray::fromHex(kNavLmt));
    device.setCfgRecord(0x20, QByteArray::fromHex("9cffc80001800000"));
    QList<QByteArray> sat;
    // The records go in out of order, so a record's place in the list is not its system number:
    // the first one belongs to system 3. Byte 0 is what identifies it.
    for (int system : {3, 0, 5, 1, 4, 2})
        sat << satRecord(system);
    device.setCfgSatRecords(sat);
}

// What one page must show, its widgets looked up once: the walk checks it
// after every batch of events, and a lookup by name over the whole view
// would cost more than the page's own work.
class ConfigWalk::PageCheck
{
public:
    // The widgets must exist when the check is made and outlive it, since only plain pointers are
    // kept.
    PageCheck(const ConfigureView *view, int pageId) : m_page(pageId)
    {
        if (pageId == ConfigureView::PageCfgSat) {
            m_system = view->findChild<QComboBox *>(QStringLiteral("comboBoxCfgSatSys"));
            m_grid = view->findChild<QTableWidget *>(QStringLiteral("tableWidgetNavSat"));
            return;
        }
        const QStringList shown = shownOn(pageId);
        for (const QString &expected : shown) {
            // A name that is not found is stored as null. It reads as empty text later, so the
            // page is reported as differing and the check does not crash.
            m_widgets << view->findChild<QWidget *>(expected.section(QLatin1Char('='), 0, 0));
            m_expected << expected;
        }
    }
    // Returns the first difference as text for the failure message; an empty string means that the
    // page shows all it should.
    QString mismatch() const
    {
        if (m_page == ConfigureView::PageCfgSat)
            return satGridMismatch();
        for (int i = 0; i < m_widgets.size(); ++i) {
            const QString got = config_test_value(m_widgets.at(i));
            if (got != m_expected.at(i))
                return QStringLiteral("%1 instead of %2").arg(got, m_expected.at(i));
        }
        return QString();
    }

private:
    // The satellite grid against the record of the system it shows.
    QString satGridMismatch() const
    {
        if (!m_system || !m_grid)
            return QStringLiteral("no satellite grid");
        // The combo's index serves as the system number, so its items must stand in system order
        // from 0. It is read on each call, so the grid is checked against whichever system is
        // selected at that moment.
        const int system = m_system->currentIndex();
        const QByteArray record = satRecord(system);
        for (int n = 0; n < 48; ++n) {
            // Cells not yet filled count as a difference, so the walk goes on waiting for them.
            const auto *signal = qobject_cast<const QCheckBox *>(m_grid->cellWidget(n, 1));
            const auto *use = qobject_cast<const QCheckBox *>(m_grid->cellWidget(n, 2));
            if (!signal || !use)
                return QStringLiteral("satellite grid incomplete");
            // Folds two boxes into the record's states: signal and use ticked give 2, signal alone
            // 1, and no signal 0 whatever the use box says.
            const int shown = signal->isChecked() ? (use->isChecked() ? 2 : 1) : 0;
            if (shown != record[4 + n])
                return QStringLiteral("satellite %1 of system %2 shows %3")
                    .arg(n)
                    .arg(system)
                    .arg(shown);
        }
        return QString();
    }

    int m_page;
    QList<const QWidget *> m_widgets;
    QStringList m_expected;
    const QComboBox *m_system = nullptr;
    const QTableWidget *m_grid = nullptr;
};

// Page ids index m_checks, so the checks must be added in order from 0 with no gaps.
ConfigWalk::ConfigWalk(ConfigureView *view) : m_view(view)
{
    for (int id = 0; id < ConfigureView::PageCount; ++id)
        m_checks.push_back(std::make_unique<PageCheck>(view, id));
}

// Defined here because destroying the unique_ptr elements needs the complete PageCheck type.
ConfigWalk::~ConfigWalk() = default;

QString ConfigWalk::mismatch(int pageId) const
{
    // An id out of range yields a text and not an empty string, so it cannot pass for a page that
    // is shown.
    return pageId >= 0 && pageId < int(m_checks.size()) ? m_checks[size_t(pageId)]->mismatch()
                                                        : QStringLiteral("no page %1").arg(pageId);
}

config_walk_result ConfigWalk::run(int pageTimeoutMs)
{
    config_walk_result result;
    auto *tree = m_view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    auto *query = m_view->findChild<QAbstractButton *>(QStringLiteral("pushButtonQueryOnSelect"));
    if (!query->isChecked())
        query->click();
    // The wake-up timer only makes sure the loop returns at the deadline;
    // every answer that arrives returns it as well.
    QTimer wake;
    wake.setSingleShot(true);
    QTreeWidgetItem *first = tree->topLevelItem(0);
    // Selecting an item that is already current emits no change. Clearing the selection first
    // makes the first page load like the others.
    tree->setCurrentItem(nullptr);
    // itemBelow follows the visible rows, the same order in which the Down key moves, so children
    // of a collapsed item are passed over.
    for (QTreeWidgetItem *item = first; item; item = tree->itemBelow(item)) {
        // Started before the selection, so the shown time includes the select time.
        QElapsedTimer clock;
        clock.start();
        if (item == first)
            tree->setCurrentItem(first);
        else
            QTest::keyClick(tree, Qt::Key_Down);
        result.selectNs << clock.nsecsElapsed();
        // If the key did not move the selection to this item, the wait below would measure the
        // wrong page. On this exit selectNs has one entry more than pages and shownNs.
        if (tree->currentItem() != item) {
            result.failure = QStringLiteral("the arrow key did not reach %1").arg(item->text(0));
            return result;
        }
        const int page = item->data(0, Qt::UserRole).toInt();
        result.pages << page;
        const QDeadlineTimer deadline(time_limit(pageTimeoutMs));
        // Checked once before waiting, so a page that is already right is not held up by the event
        // loop.
        QString missing = mismatch(page);
        while (!missing.isEmpty() && !deadline.hasExpired()) {
            // WaitForMoreEvents can block for as long as nothing happens, so the timer has to be
            // armed again on each round. The minimum of 1 covers a deadline that runs out between
            // the loop's test and this line.
            wake.start(int(qMax<qint64>(1, deadline.remainingTime())));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            missing = mismatch(page);
        }
        // Recorded on a timeout as well, which keeps the three lists equally long when a page
        // fails.
        result.shownNs << clock.nsecsElapsed();
        if (!missing.isEmpty()) {
            result.failure = QStringLiteral("page %1: %2").arg(page).arg(missing);
            return result;
        }
    }
    return result;
}

config_walk_result config_walk(ConfigureView *view, int pageTimeoutMs)
{
    return ConfigWalk(view).run(pageTimeoutMs);
}

void config_walk_polls(const QList<int> &pages, QList<QByteArray> *sentences,
                       QList<QByteArray> *frames)
{
    for (int page : pages) {
        const QList<QByteArray> polls = ConfigureView::pollMessages(page);
        for (const QByteArray &poll : polls) {
            // Sentences lose their '$' and everything from '*' on: "$PKEO20*13" becomes "PKEO20".
            // Other messages are kept whole. Both lists are appended to and not cleared, so a
            // caller can gather over several calls.
            if (poll.startsWith('$'))
                sentences->append(poll.mid(1, poll.indexOf('*') - 1));
            else
                frames->append(poll);
        }
    }
}
