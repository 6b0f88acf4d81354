// Page 14: the output rate of one message (CFG-MSG). The page only sends;
// the receiver's CFG-MSG record is not shown.

#include "ConfigureView.h"
#include "ui_ConfigureView.h"

#include <QDebug>
#include <iterator>

namespace {

// Fills a class combo and a message combo from constant tables and builds the frame that sets the
// chosen message's output rate. Choosing a class rebuilds the message list; both combos carry the
// ids as item data, and the frame is built from those ids, not from positions or names. The tables
// can therefore be reordered without changing what is sent.
constexpr int kCfgMsgDataRole = Qt::UserRole;

// A name of exactly 12 characters fills its field without a terminator.
struct cfg_msg_entry
{
    uint32_t id;
    char name[12];
};

// Joins a class's own id and name to its message table. A class without messages has a null
// pointer and count 0, so the count must be checked before the pointer is used.
struct cfg_msg_class
{
    cfg_msg_entry entry;
    const cfg_msg_entry *messages;
    int count;
};

// The receiver's lists, in its own order (not sorted by id).
const cfg_msg_entry kNav[] = {
    {0x00, "STATUS"}, {0x01, "DOP"},    {0x02, "SOL"},     {0x03, "PV"},      {0x10, "TIMEUTC"},
    {0x11, "CLOCK"},  {0x13, "CLOCKB"}, {0x20, "GPSINFO"}, {0x21, "BDSINFO"}, {0x22, "GLNINFO"},
    {0x06, "IMUATT"}, {0x30, "PT"},     {0x31, "SUV"},     {0x32, "SATINFO"}, {0x33, "SVT"},
};
// Message ids are unique only within a class: 0x03 is PV in NAV but PVH here.
const cfg_msg_entry kNav2[] = {
    {0x01, "DOP"},      {0x02, "SOL"}, {0x03, "PVH"}, {0x04, "SAT"},
    {0x05, "TIME-UTC"}, {0x07, "CLK"}, {0x08, "TP"},
};
const cfg_msg_entry kTim[] = {{0x00, "TP"}, {0x30, "DTSYS"}};
const cfg_msg_entry kRxm[] = {{0x10, "MEASX"}, {0x11, "SVPOS"}, {0x07, "SENSOR"}};
const cfg_msg_entry kRxm2[] = {{0x00, "MEASX"}, {0x01, "SVPOS"}, {0x05, "SFRBX"}};
const cfg_msg_entry kMsg[] = {
    {0x00, "BDSUTC"}, {0x01, "BDSION"}, {0x02, "BDSEPH"}, {0x05, "GPSUTC"}, {0x06, "GPSION"},
    {0x07, "GPSEPH"}, {0x08, "GLNEPH"}, {0x20, "SFGPS"},  {0x21, "SFBDS"},  {0x22, "SFGLN"},
};
const cfg_msg_entry kMon[] = {{0x04, "VER"}, {0x09, "HW"}, {0x0A, "VER1"}, {0x00, "CWI"}};
const cfg_msg_entry kAid[] = {{0x01, "INI"}, {0x03, "HUI"}};
// NMEA sentences by the receiver's sentence number.
const cfg_msg_entry kNmea[] = {
    {0x00, "GGA"}, {0x01, "GLL"}, {0x02, "GSA"}, {0x03, "GSV"}, {0x04, "RMC"},
    {0x05, "VTG"}, {0x08, "ZDA"}, {0x13, "DHV"}, {0x07, "GST"},
};

const cfg_msg_class kClasses[] = {
    {{0x01, "NAV"}, kNav, int(std::size(kNav))},
    {{0x11, "NAV2"}, kNav2, int(std::size(kNav2))},
    {{0x02, "TIM"}, kTim, int(std::size(kTim))},
    {{0x03, "RXM"}, kRxm, int(std::size(kRxm))},
    {{0x13, "RXM2"}, kRxm2, int(std::size(kRxm2))},
    {{0x05, "ACK"}, nullptr, 0},
    {{0x06, "CFG"}, nullptr, 0},
    {{0x08, "MSG"}, kMsg, int(std::size(kMsg))},
    {{0x0A, "MON"}, kMon, int(std::size(kMon))},
    {{0x0B, "AID"}, kAid, int(std::size(kAid))},
    {{0x4E, "NMEA"}, kNmea, int(std::size(kNmea))},
};

// Acknowledgements and configuration messages have no output rate.
bool offersRate(uint32_t classId)
{
    // If these classes were offered, their empty tables would leave the message combo without an
    // item, and message id 0 would be sent.
    return classId != 0x05 && classId != 0x06;
}

QString entryName(const cfg_msg_entry &entry)
{
    // The length is capped at the field's 12 bytes, because a name that fills it has no terminator
    // to stop at.
    return QString::fromLocal8Bit(entry.name, qstrnlen(entry.name, sizeof entry.name));
}

} // namespace

void ConfigureView::initCfgMsgWidget()
{
    QComboBox *classes = ui->comboBoxCfgMsgClass;
    classes->clear();
    for (const cfg_msg_class &c : kClasses)
        if (offersRate(c.entry.id))
            classes->addItem(entryName(c.entry), uint(c.entry.id));
    // The first list is filled by hand and the signal connected afterwards, so adding the classes
    // does not trigger rebuilds. Call this once: another call would add a second connection and
    // run the slot twice per change.
    onCfgMsgClassChanged(classes->currentIndex());
    connect(classes, &QComboBox::currentIndexChanged, this, &ConfigureView::onCfgMsgClassChanged);
}

void ConfigureView::onCfgMsgClassChanged(int index)
{
    // addItem stores its data under Qt::UserRole, the role read here. With index -1 there is no
    // data, the id becomes 0, no class matches and the message list stays empty.
    const int classId = ui->comboBoxCfgMsgClass->itemData(index, kCfgMsgDataRole).toInt();
    qDebug() << "CfgMsg classId changed" << index << classId;
    QComboBox *messages = ui->comboBoxCfgMsgId;
    messages->clear();
    for (const cfg_msg_class &c : kClasses) {
        if (int(c.entry.id) != classId)
            continue;
        for (int i = 0; i < c.count; ++i)
            messages->addItem(entryName(c.messages[i]), uint(c.messages[i].id));
        break;
    }
}

QByteArray ConfigureView::cfgMsgMessage() const
{
    CfgMsg msg{};
    // NAV with PV chosen gives class 0x01 and id 0x03. A combo without a current item yields 0.
    msg.msgClass = uint8_t(ui->comboBoxCfgMsgClass->currentData(kCfgMsgDataRole).toInt());
    msg.msgId = uint8_t(ui->comboBoxCfgMsgId->currentData(kCfgMsgDataRole).toInt());
    msg.interval = uint16_t(ui->spinBoxCfgMsgInterval->value());
    return cfgFrame(0x01, msg);
}
