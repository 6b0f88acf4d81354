// Arbitrary bytes through the KEOBIN side: the frame reader, the dispatcher
// with every record and the satellite table, the frame builder, the message
// names and the acknowledged sender.
//
// Random bytes almost never carry a good checksum, so the first input byte
// picks a mode: raw bytes into the reader, or the input cut into messages
// (class, sub id, length, payload) that are framed with a good checksum, so
// the dispatcher sees arbitrary payloads of every length.

#include "KeobinParser.h"
#include "KeobinSender.h"
#include "keobin_names.h"
#include "keobin_reader.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Harness
{
    std::unique_ptr<KeobinParser> parser{new KeobinParser};
    std::unique_ptr<KeobinSender> sender{new KeobinSender};
    std::unique_ptr<keobin_reader> reader{new keobin_reader};
    uint64_t sink = 0;

    Harness()
    {
        keobin_reader_clear(*reader);
        // Receivers touch what they get, so the sanitizers check every byte
        // a record or the table hands out.
        QObject::connect(parser.get(), &KeobinParser::broadcastKeobinMessage,
                         [this](const keobin_reader &r) { sink += r.buf[r.count - 1]; });
        QObject::connect(parser.get(), &KeobinParser::broadcastGnssSatellites,
                         [this](const gnss_sate_table &t) {
                             for (const gnss_sate &s : t.sates)
                                 sink += s.cn0 + s.signals[15].cn0;
                         });
        QObject::connect(parser.get(), &KeobinParser::broadcastNav2Sat,
                         [this](const nav2_sat &m) { sink += m.Svs[199].azim; });
        QObject::connect(parser.get(), &KeobinParser::broadcastAidLtoData,
                         [this](const aid_ltodata &m) { sink += m.sats[31].time; });
        QObject::connect(parser.get(), &KeobinParser::broadcastAckAck, sender.get(),
                         &KeobinSender::onRecvAckAck);
        QObject::connect(parser.get(), &KeobinParser::broadcastAckNAck, sender.get(),
                         &KeobinSender::onRecvAckNAck);
        QObject::connect(parser.get(), &KeobinParser::broadcastNavTimeUtc,
                         [this](const NavTimeUtc &m) {
                             sink += gps_time_to_datetime(m.Year, m.TAcc).isValid();
                         });
        QObject::connect(parser.get(), &KeobinParser::broadcastKeobinUnknown,
                         [this](int cls, int sub) {
                             char name[KEOBIN_MESSAGE_NAME_SIZE];
                             sink += keobin_message_name(unsigned(cls), sub, name)[0];
                         });
    }

    void feed(const QByteArray &bytes)
    {
        for (char c : bytes)
            parser->parseByte(*reader, static_cast<uchar>(c));
    }
};

QCoreApplication *app;
Harness *harness;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The sender's debug lines would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    app = new QCoreApplication(*argc, *argv); // the sender's timer needs one
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));

    QByteArray stream;
    if (data[0] & 1) {
        stream = input;
    } else {
        // cls, sub, len (u16, cut to what is left), payload; repeated.
        int i = 0;
        while (i + 4 <= input.size()) {
            const int cls = static_cast<uint8_t>(input[i]);
            const int sub = static_cast<uint8_t>(input[i + 1]);
            int len = static_cast<uint8_t>(input[i + 2]) | static_cast<uint8_t>(input[i + 3]) << 8;
            i += 4;
            len = std::min(len, static_cast<int>(input.size()) - i);
            stream += keobin_make_frame(cls, sub, input.mid(i, len));
            i += len;
        }
    }
    harness->feed(stream);

    // The same stream through the sender, answering every frame it sends.
    harness->sender->start(stream);
    harness->sender->sendNextPackage();
    for (int step = 0; step < 64; ++step)
        harness->sender->sendNextPackage();

    char name[KEOBIN_MESSAGE_NAME_SIZE];
    keobin_message_name(data[0], size > 1 ? data[1] : -1, name);
    keobin_fix_mode_name(data[0]);
    return 0;
}
