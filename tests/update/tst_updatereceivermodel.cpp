// The update device model, driven through whole updates by a plain host
// loop built on the frame codec and the section table: without a transport
// and over a pseudo-terminal pair, cleanly and with each fault.
#include "NmeaParser.h"
#include "PtyPair.h"
#include "UpdateReceiverModel.h"
#include "time_limits.h"
#include "ubf_fixtures.h"
#include "ubf_section_table.h"
#include "vqbup.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using Model = UpdateReceiverModel;

namespace {

// Timeout means that three waits passed without a matching answer. Refused and CheckFailed come
// from answers that did arrive, with a nonzero ack or check result. Two cases are folded together:
// a nonzero ack to the rate change ends as Timeout, and in runModule a reboot that stays
// unanswered ends as Refused.
enum class Outcome
{
    Done,
    Timeout,
    Refused,
    CheckFailed
};

// What an updater does, as a loop: send, wait for the matching answer,
// resend twice on silence, give up on the third.
class HostLoop
{
public:
    // Sends bytes to the device.
    std::function<void(const QByteArray &)> send;
    // Returns what arrived within at most ms milliseconds (empty: silence).
    std::function<QByteArray(int ms)> wait;
    // The host's own baud rate follows the update, as the updater's port does.
    std::function<void(int)> setRate = [](int) {};
    // Handed to wait on every call. The in-process tests leave it at 0, because their wait ignores
    // it and an empty takeOutput already means silence.
    int waitMs = 0;
    // Counts repeated sends over the whole run, frames and sentences alike. The first send is not
    // counted, so a request answered only in its third wait adds 2.
    int resends = 0;

    HostLoop() : m_rx(new vqbup_receiver) { m_rx->clear(); }

    // Enters update mode once, changes the rate, sends the sections in table order and reboots
    // once at the end. A section that fails returns at once, without the reboot, and leaves t
    // standing on that section.
    Outcome runReceiver(ubf_section_table &t)
    {
        if (!sentence("PKEO20", "$PKEO30,3"))
            return Outcome::Timeout;
        // An index into vqbup_rates, not a rate: index 5 is 115200 baud, which overPty reads back
        // from the port at the end.
        uint8_t index = 5;
        vqbup_reply r{};
        if (!frame(build(VQBUP_CMD_BAUDRATE, &index, 1), VQBUP_CMD_BAUDRATE, -1, r) || r.ack)
            return Outcome::Timeout;
        // The host changes its rate only after the reply has arrived, so a repeat of the rate
        // frame still goes out at the old rate.
        setRate(vqbup_rates[index]);
        // The payload builders work from t.current, so the loop steps that field itself instead of
        // a counter of its own.
        t.rewind();
        for (; t.current < t.count; ++t.current) {
            const Outcome o = section(t);
            if (o != Outcome::Done)
                return o;
        }
        return reboot();
    }

    // Unlike runReceiver, this enters update mode and reboots once per chip, because each chip is
    // a separate target behind the controller. The rate is set first, for the whole run.
    Outcome runModule(ubf_section_table &t)
    {
        // Sent without waiting for an answer; the host just moves to 115200. The first sentence
        // that is waited for comes later, in the loop.
        send(Model::sentence("PKEO01,5"));
        setRate(115200);
        t.rewind();
        static const int chipOfSlot[UBF_KORVA_SLOTS] = {2, 1, 0};
        for (; t.current < t.count; ++t.current) {
            // A slot the file has no image for keeps a null data_begin and is passed over.
            if (!t.sections[t.current].data_begin)
                continue;
            // Slots 0, 1 and 2 go to chips 2, 1 and 0. Chip 0 needs no selection, since the
            // selection is put back to 0 after each of the others.
            const int chip = chipOfSlot[t.current];
            if (chip && !selectChip(chip))
                return Outcome::Timeout;
            if (!sentence("PKEO20", "$PKEO30,3"))
                return Outcome::Timeout;
            const Outcome o = section(t);
            if (o != Outcome::Done)
                return o;
            if (reboot() != Outcome::Done)
                return Outcome::Refused;
            // Puts the selection back to the controller before the next slot. Without it the
            // controller's own image, in the last slot, would go to chip 1.
            if (chip && !selectChip(0))
                return Outcome::Timeout;
        }
        return Outcome::Done;
    }

private:
    // The frame's length is known only after escaping, so the buffer starts at the largest size
    // and is cut to what the builder returns.
    QByteArray build(int command, const uint8_t *payload, int n)
    {
        QByteArray out(VQBUP_FRAME_MAX, 0);
        out.truncate(
            vqbup_make_frame(command, payload, n, reinterpret_cast<uint8_t *>(out.data())));
        return out;
    }

    // Takes either of the table's two builders as a member pointer. Both return the length of a
    // complete frame ready to send, not just its payload.
    QByteArray built(int16_t (ubf_section_table::*make)(uint8_t *) const, ubf_section_table &t)
    {
        QByteArray out(VQBUP_FRAME_MAX, 0);
        out.truncate((t.*make)(reinterpret_cast<uint8_t *>(out.data())));
        return out;
    }

    // Runs one section: options, then each package in turn, then the wait for the check result. It
    // expects t to be rewound to the section's first package and leaves it on the last one.
    Outcome section(ubf_section_table &t)
    {
        vqbup_reply r{};
        if (!frame(built(&ubf_section_table::optionsPayload, t), VQBUP_CMD_OPTIONS, -1, r))
            return Outcome::Timeout;
        if (r.ack)
            return Outcome::Refused;
        const ubf_section &s = t.sections[t.current];
        for (;;) {
            const QByteArray package = built(&ubf_section_table::packagePayload, t);
            // Asking for the package number as well as the command drops a late or doubled reply
            // to an earlier package. If the reply to package 1 comes twice, the second copy has
            // value 1 and cannot pass for the answer to package 2.
            if (!frame(package, VQBUP_CMD_PACKAGE, s.package_number, r))
                return Outcome::Timeout;
            // Ack 2 lets the transfer go on just as 0 does; any other value ends it.
            if (r.ack != 0 && r.ack != 2)
                return Outcome::Refused;
            // Tested before nextPackage, so the table still stands on the last package when it is
            // built again below.
            if (s.package_number == s.package_count)
                break;
            t.nextPackage();
        }
        // The check result; silence resends the last package.
        const QByteArray last = built(&ubf_section_table::packagePayload, t);
        // Nothing is sent first, because the device gives the check result unasked after the last
        // package. After a resend, the extra package reply is skipped as the wrong command.
        if (!awaitReply(QByteArray(), VQBUP_CMD_CHECK, -1, r, last))
            return Outcome::Timeout;
        return r.value ? Outcome::CheckFailed : Outcome::Done;
    }

    Outcome reboot()
    {
        vqbup_reply r{};
        const QByteArray f(reinterpret_cast<const char *>(vqbup_reboot_frame),
                           VQBUP_REBOOT_FRAME_SIZE);
        if (!frame(f, VQBUP_CMD_REBOOT, -1, r))
            return Outcome::Timeout;
        return r.ack ? Outcome::Refused : Outcome::Done;
    }

    // The answer must name the same chip after ACK. A refusal does not contain that text, so it is
    // treated like silence and the request goes out again.
    bool selectChip(int chip)
    {
        const QByteArray n = QByteArray::number(chip);
        return sentence("PKEO60," + n, ",ACK,PKEO60," + n);
    }

    bool frame(const QByteArray &f, int command, int number, vqbup_reply &r)
    {
        return awaitReply(f, command, number, r, f);
    }

    // Sends first (unless empty), then waits for a reply of the command (and
    // package number, unless -1); resends `again` on each silence, twice.
    bool awaitReply(const QByteArray &first, int command, int number, vqbup_reply &r,
                    const QByteArray &again)
    {
        // The first send lies outside the loop, so attempt 0 only waits. That makes three waits
        // and at most two resends.
        if (!first.isEmpty())
            send(first);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt) {
                ++resends;
                send(again);
            }
            // Bytes after a reply stay for the next wait: the check result
            // follows the last package's reply at once.
            for (;;) {
                // Bytes left over from an earlier reply are used up before the host waits for
                // more. Waiting first could report silence while the answer is already here.
                if (m_in.isEmpty())
                    m_in = wait(waitMs);
                if (m_in.isEmpty())
                    break;
                int used = 0;
                while (used < m_in.size()) {
                    const uint8_t c = uint8_t(m_in[used++]);
                    // The receiver keeps a partial frame between waits, since it is cleared only
                    // after an end byte. A reply split over two reads is therefore still put
                    // together.
                    m_rx->push(c);
                    if (c != VQBUP_END)
                        continue;
                    m_rx->unescape();
                    vqbup_reply got;
                    const bool ok = m_rx->reply(got);
                    m_rx->clear();
                    // A frame that is damaged, or answers something else, is dropped without a
                    // resend; the scan goes on with the bytes behind it.
                    if (ok && got.command == command && (number < 0 || got.value == number)) {
                        r = got;
                        m_in.remove(0, used);
                        return true;
                    }
                }
                // Everything was consumed without a match. Emptying m_in makes the next round wait
                // again within the same attempt.
                m_in.clear();
            }
        }
        return false;
    }

    // The text counterpart of awaitReply: it looks for the answer as a substring, so other
    // sentences around it do no harm. A checksum is not tested here.
    bool sentence(const QByteArray &body, const QByteArray &answer)
    {
        send(Model::sentence(body));
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt) {
                ++resends;
                send(Model::sentence(body));
            }
            for (;;) {
                // Takes over what a frame wait left behind, once, then reads fresh bytes.
                const QByteArray bytes = m_in.isEmpty() ? wait(waitMs) : m_in;
                m_in.clear();
                if (bytes.isEmpty())
                    break;
                // Text is gathered over several reads, because an answer may arrive cut in the
                // middle. A match clears all of it, including whatever followed the answer.
                m_text += bytes;
                if (m_text.contains(answer)) {
                    m_text.clear();
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<vqbup_receiver> m_rx;
    QByteArray m_text;
    QByteArray m_in;
};

using table_ptr = std::unique_ptr<ubf_section_table, void (*)(ubf_section_table *)>;

// Keeps the file's bytes together with the table parsed from them. The status starts as
// UBF_NO_MAGIC, so an Update that was never parsed fails the UBF_OK check of the tests. The owning
// pointer makes it movable but not copyable.
struct Update
{
    QByteArray file;
    table_ptr table{ubf_section_table::create(), ubf_section_table::destroy};
    ubf_status status = UBF_NO_MAGIC;
};

// Three sections to send (a parameter file, two firmware images) and a
// type-2 one that is skipped.
Update makeReceiverUpdate()
{
    using namespace ubf_fixture;
    Update u;
    // The parameter image shows the package count: 3000 bytes and a 4-byte CRC make 3004, cut into
    // 1024, 1024 and 956. The three sections sent come to 3 + 6 + 7 packages.
    u.file = file(param(3000)) + file(firmware(5600, 0xFEFEFEFE)) + file(firmware(5700)) +
             file(firmware(7000, 0xFEFEFEF3, 0, 0x01020304, "fw", 9));
    u.status =
        ubf_section_table::parseGnss(u.table.get(), u.file.constData(), u.file.size()).status;
    return u;
}

// Two images fill three slots: the first serves chips 2 and 1, and the one marked
// UBF_CONTROLLER_CHIP lands in slot 2 for the controller.
Update makeModuleUpdate()
{
    using namespace ubf_fixture;
    Update u;
    u.file = file(firmware(6100, 1, 3)) + file(firmware(5800, 1, UBF_CONTROLLER_CHIP));
    u.status =
        ubf_section_table::parseKorva(u.table.get(), u.file.constData(), u.file.size()).status;
    return u;
}

// Copies the whole section, closing CRC-32 included, since the device records those four bytes as
// data too.
QByteArray sectionBytes(const ubf_section &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.data_begin), int(s.size));
}

// The host talks through its end of the pty, waiting with the event loop
// running so the device can answer. With `device`, a wait counts only the
// turns of a millisecond in which nothing is on its way on the line: an
// answer held up on a busy machine draws no resend, a lost one still does.
void overPort(HostLoop &host, QSerialPort &port, int waitMs, const Model *device = nullptr)
{
    host.waitMs = waitMs;
    // The write only queues the bytes; they leave once the event loop turns, which happens in the
    // qWait calls below. The lambdas refer to the port, so it must outlive the host's run.
    host.send = [&port](const QByteArray &b) { port.write(b); };
    host.wait = [&port, device](int ms) {
        QDeadlineTimer deadline(time_limit(ms));
        int quiet = 0;
        while (!port.bytesAvailable() &&
               (device ? quiet < ms : !deadline.hasExpired())) {
            QTest::qWait(1);
            // Adds 1 for a quiet turn and 0 for a busy one, and a busy turn does not reset the
            // count. Without a device it stays 0 and the deadline alone ends the wait.
            quiet += device && device->idle() && Model::lineEndEmpty(&port);
        }
        return port.readAll();
    };
    host.setRate = [&port](int rate) { port.setBaudRate(rate); };
}

// One injected fault: from the nth occurrence of the step on, for the given number of times. A
// resend counts as another occurrence. With times 0 the tests add no fault. The ack field is the
// refusal code, or the check result for FailCheck.
struct FaultRow
{
    Model::Step step;
    Model::Fault fault;
    int nth;
    int times;
    int ack;
};

} // namespace

// QTest columns and QFETCH need these types known to the meta-type system. The macro specialises a
// template and has to stand outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(FaultRow)

class TestUpdateReceiverModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiverUpdate_data();
    void receiverUpdate();
    void moduleUpdate_data();
    void moduleUpdate();
    void repliesAndRatesByHand();
    void pacedAtItsRate();
    void overPty_data();
    void overPty();
    void linkDropsMidTransfer();

private:
    // Not a slot, so Qt Test does not run it as a test. It fills the table for both receiverUpdate
    // and overPty, which must agree on outcomes and resend counts.
    void faultRows();
};

void TestUpdateReceiverModel::faultRows()
{
    QTest::addColumn<FaultRow>("fault");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("resends");
    using M = Model;
    QTest::newRow("clean") << FaultRow{M::Package, M::Lose, 0, 0, 0} << Outcome::Done << 0;
    QTest::newRow("enter answer lost")
        << FaultRow{M::EnterUpdate, M::Lose, 1, 1, 0} << Outcome::Done << 1;
    // A damaged reply fails its checksum and counts as silence. The first two are spoiled and the
    // third gets through, hence two resends.
    QTest::newRow("rate reply corrupt")
        << FaultRow{M::Baudrate, M::Corrupt, 1, 2, 0} << Outcome::Done << 2;
    QTest::newRow("rate reply lost thrice")
        << FaultRow{M::Baudrate, M::Lose, 1, 3, 0} << Outcome::Timeout << 2;
    // More times than there are options frames, so every one is doubled. The second copy turns up
    // while the host waits for a package reply and is skipped by its command.
    QTest::newRow("options reply duplicated")
        << FaultRow{M::Options, M::Duplicate, 1, 9, 0} << Outcome::Done << 0;
    QTest::newRow("options refused")
        << FaultRow{M::Options, M::Refuse, 2, 1, 1} << Outcome::Refused << 0;
    // Both lost replies belong to package 2 of the first section: the original and its first
    // resend. The second resend is answered.
    QTest::newRow("package reply lost")
        << FaultRow{M::Package, M::Lose, 2, 2, 0} << Outcome::Done << 2;
    QTest::newRow("package reply duplicated")
        << FaultRow{M::Package, M::Duplicate, 1, 99, 0} << Outcome::Done << 0;
    QTest::newRow("package reply corrupt")
        << FaultRow{M::Package, M::Corrupt, 3, 1, 0} << Outcome::Done << 1;
    // The first section has three packages, so the fourth one opens the second section.
    QTest::newRow("package refused")
        << FaultRow{M::Package, M::Refuse, 4, 1, 1} << Outcome::Refused << 0;
    QTest::newRow("package ack 2")
        << FaultRow{M::Package, M::Refuse, 1, 99, 2} << Outcome::Done << 0;
    // Silence after the last package makes the host send that package again, which draws the check
    // result a second time.
    QTest::newRow("check lost") << FaultRow{M::Check, M::Lose, 1, 1, 0} << Outcome::Done << 1;
    QTest::newRow("check fails") << FaultRow{M::Check, M::FailCheck, 2, 1, 1}
                                 << Outcome::CheckFailed << 0;
    // The stall does not end after one package although times is 1: both resends go unanswered as
    // well.
    QTest::newRow("stall from package 5")
        << FaultRow{M::Package, M::Stall, 5, 1, 0} << Outcome::Timeout << 2;
    QTest::newRow("reboot refused")
        << FaultRow{M::Reboot, M::Refuse, 1, 1, 1} << Outcome::Refused << 0;
}

void TestUpdateReceiverModel::receiverUpdate_data()
{
    faultRows();
}

void TestUpdateReceiverModel::receiverUpdate()
{
    QFETCH(FaultRow, fault);
    QFETCH(Outcome, outcome);
    QFETCH(int, resends);
    Update u = makeReceiverUpdate();
    QCOMPARE(u.status, UBF_OK);
    Model device(false, 9600);
    if (fault.times)
        device.addFault(fault.step, fault.fault, fault.nth, fault.times, fault.ack);
    HostLoop host;
    // The device answers inside receive, so its output is ready when wait asks for it. No clock is
    // involved, and a lost reply shows at once as an empty array.
    host.send = [&](const QByteArray &b) { device.receive(b); };
    host.wait = [&](int) { return device.takeOutput(); };
    QCOMPARE(host.runReceiver(*u.table), outcome);
    QCOMPARE(host.resends, resends);
    if (outcome != Outcome::Done)
        return;
    // Every section arrived whole, once, with its type and flash address.
    QCOMPARE(device.sections().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Model::Section &got = device.sections()[i];
        const ubf_section &s = u.table->sections[i];
        QCOMPARE(got.data, sectionBytes(s));
        QCOMPARE(got.type, int(s.type));
        QCOMPARE(got.address, s.type == 3 ? 0x3E000u : 0u);
        QCOMPARE(got.checkResult, 0);
    }
    // Only faults in these two steps make the host repeat a package; resends of the enter sentence
    // or the rate frame leave the count at 16. A lost check gives 16 + 1, two lost package replies
    // 16 + 2.
    const bool packageResent = fault.step == Model::Package || fault.step == Model::Check;
    QCOMPARE(device.seen(Model::Package), 3 + 6 + 7 + (packageResent ? resends : 0));
    QVERIFY(!device.inUpdateMode());
    QCOMPARE(device.baudrate(), 9600); // rebooted at its own rate
}

void TestUpdateReceiverModel::moduleUpdate_data()
{
    QTest::addColumn<FaultRow>("fault");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<int>>("chips");
    using M = Model;
    QTest::newRow("clean") << FaultRow{M::Package, M::Lose, 0, 0, 0} << Outcome::Done
                           << QList<int>{2, 1, 0};
    QTest::newRow("chip select refused once")
        << FaultRow{M::ChipSelect, M::Refuse, 1, 1, 0} << Outcome::Done << QList<int>{2, 1, 0};
    // The third selection is the one for chip 1, after chip 2 and the return to 0. It is refused
    // three times, so only chip 2 has been updated.
    QTest::newRow("chip select refused")
        << FaultRow{M::ChipSelect, M::Refuse, 3, 3, 0} << Outcome::Timeout << QList<int>{2};
    // The failing section still appears in the device's list, since its data arrived in full
    // before the check.
    QTest::newRow("second chip fails check")
        << FaultRow{M::Check, M::FailCheck, 2, 1, 3} << Outcome::CheckFailed << QList<int>{2, 1};
}

void TestUpdateReceiverModel::moduleUpdate()
{
    QFETCH(FaultRow, fault);
    QFETCH(Outcome, outcome);
    QFETCH(QList<int>, chips);
    Update u = makeModuleUpdate();
    QCOMPARE(u.status, UBF_OK);
    Model device(true, 9600);
    if (fault.times)
        device.addFault(fault.step, fault.fault, fault.nth, fault.times, fault.ack);
    HostLoop host;
    host.send = [&](const QByteArray &b) { device.receive(b); };
    host.wait = [&](int) { return device.takeOutput(); };
    QCOMPARE(host.runModule(*u.table), outcome);
    QCOMPARE(device.baudrate(), 115200); // the controller keeps the update rate
    QList<int> got;
    for (const Model::Section &s : device.sections())
        got.append(s.chip);
    QCOMPARE(got, chips);
    // One section per chip: the chips' image to chips 2 and 1, the
    // controller's to chip 0.
    for (const Model::Section &s : device.sections())
        QCOMPARE(s.data, sectionBytes(u.table->sections[s.chip == 0 ? 2 : 0]));
    if (outcome == Outcome::Done)
        QCOMPARE(device.selectedChip(), 0);
}

void TestUpdateReceiverModel::repliesAndRatesByHand()
{
    // What the device says to single frames, as the workbench's parsers and
    // frame code read it, and the rates it runs at.
    const auto frame = [](int command, const QByteArray &payload) {
        QByteArray out(VQBUP_FRAME_MAX, 0);
        out.truncate(vqbup_make_frame(command, reinterpret_cast<const uint8_t *>(payload.data()),
                                      payload.size(), reinterpret_cast<uint8_t *>(out.data())));
        return out;
    };
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    NmeaParser nmea;
    auto reader = std::make_unique<nmea_reader>();
    nmea_reader_clear(*reader);
    QSignalSpy entered(&nmea, &NmeaParser::broadcastEnterUpdate);
    QSignalSpy selected(&nmea, &NmeaParser::broadcastChipSelected);
    // Feeds the device's text to the real parser, so the two signal spies show whether the
    // application would understand it.
    const auto parse = [&](const QByteArray &bytes) {
        for (char c : bytes)
            nmea.parseByte(*reader, c);
    };

    Model device(false, 9600);
    device.receive("$PKEO20*14\r\n"); // bad checksum: no command
    QCOMPARE(device.takeOutput(), QByteArray());
    // The same command is answered further down, once update mode is on; until then the device
    // stays silent.
    device.receive(frame(1, hex("05"))); // not yet in update mode
    QCOMPARE(device.takeOutput(), QByteArray());
    device.receive("$PKEO20*13\r\n");
    parse(device.takeOutput());
    QCOMPARE(entered.size(), 1);
    QVERIFY(device.inUpdateMode());
    // Rate index 9 is 921600 baud. The reply carries a zero value and ack, not the index.
    device.receive(frame(1, hex("09")));
    QCOMPARE(device.takeOutput().toHex(' '), frame(1, hex("0000")).toHex(' '));
    QCOMPARE(device.baudrate(), 921600);
    // A package before any options is refused.
    device.receive(hex("DB0A000105010001000100DCCBD4DE"));
    // The payload is package number 1, low byte first, and then ack 5.
    QCOMPARE(device.takeOutput().toHex(' '), frame(5, hex("010005")).toHex(' '));
    // A type-3 section of one byte and its CRC-32, in one package.
    device.receive(frame(2, hex("03000500000000E00300")));
    QCOMPARE(device.takeOutput().toHex(' '), frame(2, hex("000000")).toHex(' '));
    QByteArray data = hex("AA");
    const quint32 crc =
        ubf_crc32_update(UBF_CRC_INIT, reinterpret_cast<const uint8_t *>("\xAA"), 1);
    data += QByteArray(reinterpret_cast<const char *>(&crc), 4);
    device.receive(frame(5, hex("010001000500") + data));
    // The last package draws two frames in one go, its own reply and the check result. This is why
    // the host loop keeps the bytes behind a reply.
    QCOMPARE(device.takeOutput().toHex(' '),
             (frame(5, hex("010000")) + frame(0x86, hex("00"))).toHex(' '));
    QCOMPARE(device.sections().size(), 1);
    QCOMPARE(device.sections()[0].data, data);
    QCOMPARE(device.sections()[0].address, 0x3E000u);
    device.receive(QByteArray(reinterpret_cast<const char *>(vqbup_reboot_frame), 7));
    QCOMPARE(device.takeOutput().toHex(' '), frame(6, hex("00")).toHex(' '));
    QCOMPARE(device.baudrate(), 9600);
    QVERIFY(!device.inUpdateMode());

    // The module's controller: its rate codes and chip selection.
    Model module(true, 9600);
    module.addFault(Model::ChipSelect, Model::Refuse, 2);
    module.receive("$PKEO01,5*09\r\n");
    module.takeOutput();
    QCOMPARE(module.baudrate(), 115200);
    module.receive("$PKEO60,2*09\r\n");
    parse(module.takeOutput());
    QCOMPARE(module.selectedChip(), 2);
    module.receive("$PKEO60,0*0B\r\n");
    parse(module.takeOutput());
    // The refused request leaves the selection at chip 2, yet the parser still reports it. The
    // signal's argument is 1 for an accepted selection and 0 for a refused one, not the chip
    // number.
    QCOMPARE(module.selectedChip(), 2);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected[0].at(0).toInt(), 1);
    QCOMPARE(selected[1].at(0).toInt(), 0);
}

// A byte takes ten bits on the line with its start and stop bits, so 4800 / 10 gives the 480 bytes
// a second.
void TestUpdateReceiverModel::pacedAtItsRate()
{
    // 4800 baud carries 480 bytes a second: the chip-select answer (31
    // bytes) takes some 65 ms on the wire.
    PtyPair pty;
    QVERIFY2(pty.start(), "the serial rig did not start");
    Model device(true, 4800);
    QVERIFY(device.attachPty(pty.peerEnd()));
    QSerialPort port(pty.appEnd());
    QVERIFY(port.open(QIODevice::ReadWrite));
    const QByteArray answer = Model::sentence("GNTXT,01,01,02,ACK,PKEO60,1");
    QElapsedTimer clock;
    clock.start();
    port.write(Model::sentence("PKEO60,1"));
    QByteArray got;
    // The condition is evaluated again on each poll and appends what has arrived since, so an
    // answer in pieces is timed to its last byte.
    QTRY_VERIFY_WITH_TIMEOUT((got += port.readAll()).size() >= answer.size(), time_limit(5000));
    // Only a lower bound is tested, a little under the computed time: a busy machine may be
    // slower, but an answer sent without pacing would come far sooner.
    QVERIFY2(clock.elapsed() >= 55, QByteArray::number(clock.elapsed()).constData());
    QCOMPARE(got, answer);
}

void TestUpdateReceiverModel::overPty_data()
{
    faultRows();
}

void TestUpdateReceiverModel::overPty()
{
    QFETCH(FaultRow, fault);
    QFETCH(Outcome, outcome);
    QFETCH(int, resends);
    PtyPair pty;
    QVERIFY2(pty.start(), "the serial rig did not start");
    Update u = makeReceiverUpdate();
    QCOMPARE(u.status, UBF_OK);
    Model device(false, 9600);
    QVERIFY(device.attachPty(pty.peerEnd()));
    if (fault.times)
        device.addFault(fault.step, fault.fault, fault.nth, fault.times, fault.ack);
    QSerialPort port(pty.appEnd());
    port.setBaudRate(9600);
    QVERIFY(port.open(QIODevice::ReadWrite));

    HostLoop host;
    // Passing the device makes the wait count quiet turns only, which keeps the exact resend
    // counts of the table valid on a slow machine.
    overPort(host, port, 1000, &device);
    QCOMPARE(host.runReceiver(*u.table), outcome);
    QCOMPARE(host.resends, resends);
    if (outcome == Outcome::Done) {
        QCOMPARE(device.sections().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(device.sections()[i].data, sectionBytes(u.table->sections[i]));
        // The host stays at the update rate after the reboot, while the device goes back to its
        // own.
        QCOMPARE(port.baudRate(), 115200);
    }
}

void TestUpdateReceiverModel::linkDropsMidTransfer()
{
    PtyPair pty;
    QVERIFY2(pty.start(), "the serial rig did not start");
    Update u = makeReceiverUpdate();
    QCOMPARE(u.status, UBF_OK);
    Model device(false, 115200);
    QVERIFY(device.attachPty(pty.peerEnd()));
    device.addFault(Model::Package, Model::DropLink, 4);
    // Takes the line away at the moment the device drops it. The pty is declared before the
    // device, so it is still alive whenever the lambda can run.
    QObject::connect(&device, &Model::linkDropped, [&pty] { pty.stop(); });
    QSignalSpy dropped(&device, &Model::linkDropped);
    QSerialPort port(pty.appEnd());
    QVERIFY(port.open(QIODevice::ReadWrite));

    HostLoop host;
    // No device is passed here: once the link is gone the waits must end by the clock.
    overPort(host, port, 200);
    QCOMPARE(host.runReceiver(*u.table), Outcome::Timeout);
    QCOMPARE(dropped.size(), 1);
    QVERIFY(!device.isAttached());
    QVERIFY(!pty.isRunning());
    // The two resends after the drop never reach the device, so the count stays at the package
    // that caused it.
    QCOMPARE(device.seen(Model::Package), 4);
    // The first section's three packages were taken; the fourth never
    // was answered.
    QCOMPARE(device.sections().size(), 1);
}

// The serial port and qWait need an application object with an event loop, but no display.
QTEST_GUILESS_MAIN(TestUpdateReceiverModel)
#include "tst_updatereceivermodel.moc"
