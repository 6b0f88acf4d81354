// Arbitrary receiver bytes through both parsers into the five inspection
// views (NMEA, hex and debug consoles, message tree, package log), each made
// and connected by its own factory row as the main window would, offscreen
// and without the window. The same bytes also go down the send road into the
// package log's outgoing decoder. After each input every page of the message
// view is written, shown or not, and the consoles and the log are flushed, so
// the sanitizers see all the formatting code and not only the queueing; the
// consoles' new lines are formatted as a pane formats what it shows.
//
// The first input byte picks the options:
//   bit 0     NMEA checksum check
//   bit 1     structured: the rest is cut into pieces that get a good
//             checksum (see structured() below), so the views see arbitrary
//             fields and payloads behind every address
//   bit 2     hex view in detail mode (else raw lines)
//   bit 3     hex view at 4 bytes a line (else 32)
//   bit 4     NMEA console time stamps and lengths
//   bit 5     KEOBIN frames on the NMEA console
//   bits 6-7  NMEA console filter and debug view end-line token (a table)
// The views keep their state from one input to the next like a long run.

#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "DebugView.h"
#include "FlushPacer.h"
#include "HexView.h"
#include "KeobinParser.h"
#include "MessageView.h"
#include "NmeaParser.h"
#include "NmeaView.h"
#include "PackageView.h"
#include "ShellWindow.h"
#include "keobin_reader.h"
#include "message_pages.h"
#include "nmea_reader.h"
#include "view_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QTreeWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

view_rows inspect_view_rows();

namespace {

// The window's part the rows connect to: the send road loops back to the
// package log as the window's does; the rest has nothing to do here.
class FuzzShell : public ShellWindow
{
public:
    QSerialPort *serialPortObject() const override { return port; }
    void onStatusMessage(QString, int) override {}
    void onStatusMessage(QString) override {}
    void onSendSerialData(QByteArray data) override { Q_EMIT broadcastSendToReceiver(data); }
    void onBaudrateChanged(int) override {}
    void onPollSerialportBaudrate() override {}
    void onPollSerialportIsOpen() override {}
    void onDiscardSerialPortInput() override {}
    void onResetReaders() override {}
    void onOpenAGNSS() override {}

    QSerialPort *port = new QSerialPort(this);
};

struct Filter
{
    const char *expression; // nullptr: filter off
    const char *token;      // the debug view's end-line token
};
const Filter filters[4] = {
    {nullptr, "ZDA"}, {"GGA|GSA|GSV", ""}, {"((", "$"}, {"^\\$G.*\\*", "\\x"}};

struct Harness
{
    FuzzShell shell;
    NmeaParser nmea;
    KeobinParser keobin;
    std::unique_ptr<nmea_reader> nmeaReader{new nmea_reader};
    std::unique_ptr<keobin_reader> keobinReader{new keobin_reader};
    std::vector<QWidget *> views;
    NmeaView *nmeaView = nullptr;
    HexView *hexView = nullptr;
    MessageView *messageView = nullptr;
    DebugView *debugView = nullptr;
    PackageView *packageView = nullptr;

    Harness()
    {
        nmea_reader_clear(*nmeaReader);
        keobin_reader_clear(*keobinReader);
        const view_wiring wiring{&shell, &nmea, &keobin};
        const view_rows rows = inspect_view_rows();
        for (int i = 0; i < rows.count; ++i) {
            const view_row &row = rows.rows[i];
            QWidget *view = row.create();
            row.connect(wiring, view);
            if (row.setUp)
                row.setUp(wiring, view);
            view->resize(900, 600);
            views.push_back(view);
        }
        nmeaView = find<NmeaView>();
        hexView = find<HexView>();
        messageView = find<MessageView>();
        debugView = find<DebugView>();
        packageView = find<PackageView>();
    }

    ~Harness()
    {
        for (QWidget *view : views)
            delete view;
    }

    template <class View> View *find() const
    {
        for (QWidget *view : views)
            if (auto *v = qobject_cast<View *>(view))
                return v;
        abort(); // a row went missing: nothing of this harness would hold
    }

    template <class Widget> Widget *child(QWidget *view, const char *name) const
    {
        auto *w = view->findChild<Widget *>(QLatin1String(name));
        if (!w)
            abort();
        return w;
    }

    void setOptions(uint8_t options)
    {
        nmea_set_checksum_check(options & 1);
        child<QAbstractButton>(hexView, "pushButtonDetail")->setChecked(options & 4);
        child<QComboBox>(hexView, "comboBoxColumnCount")->setCurrentIndex(options & 8 ? 0 : 3);
        child<QAbstractButton>(nmeaView, "pushButtonTimestamp")->setChecked(options & 16);
        child<QAbstractButton>(nmeaView, "pushButtonMsgLength")->setChecked(options & 16);
        child<QAbstractButton>(nmeaView, "pushButtonShowKeobin")->setChecked(options & 32);
        const Filter &f = filters[options >> 6];
        child<QAbstractButton>(nmeaView, "pushButtonFilter")->setChecked(f.expression != nullptr);
        if (f.expression)
            child<QLineEdit>(nmeaView, "lineEditFilter")->setText(QLatin1String(f.expression));
        child<QLineEdit>(debugView, "lineEditEyeMode")->setText(QLatin1String(f.token));
    }

    // As the window's receive road: the block to the shell's listeners, then
    // every byte to both parsers.
    void receive(const QByteArray &block, bool replay)
    {
        if (replay)
            Q_EMIT shell.broadcastReplayData(block);
        else
            Q_EMIT shell.broadcastSerialData(block);
        for (char c : block) {
            nmea.parseByte(*nmeaReader, c);
            keobin.parseByte(*keobinReader, static_cast<uchar>(c));
        }
    }

    // What a user would see after the input: every page written, every pane
    // filled, the log's pending rows in its table.
    void writeEverything()
    {
        QTreeWidget *tree = child<QTreeWidget>(messageView, "treeWidget");
        for (int page = 0; page < MessagePageCount; ++page)
            if (QTreeWidgetItem *item = messageView->pageItem(page))
                tree->setCurrentItem(item);
        QTimerEvent age(messageView->ageTimerId());
        QCoreApplication::sendEvent(messageView, &age);
        for (QWidget *view : views)
            for (FlushPacer *pacer : view->findChildren<FlushPacer *>())
                pacer->flushNow();
        QTimerEvent flush(packageView->flushTimer());
        QCoreApplication::sendEvent(packageView, &flush);
    }

    // The user's Clear on every console and the log, now and then: a long
    // run stays within the fuzzer's memory limit, and clearing runs too.
    void clearNowAndThen()
    {
        if (++inputs % 256 != 0)
            return;
        for (QWidget *view : views)
            if (auto *clear = view->findChild<QAbstractButton *>(QStringLiteral("pushButtonClear")))
                clear->click();
    }

    // The consoles' lines are formatted only when shown: the lines this
    // input made are formatted here (each pane also paints its end now and
    // then), so the sanitizers see the formatters.
    std::array<ConsolePane *, 3> consolePanes() const
    {
        return {child<ConsolePane>(nmeaView, "plainTextEditConsole"),
                child<ConsolePane>(hexView, "plainTextEdit"),
                child<ConsolePane>(debugView, "plainTextEditRaw")};
    }
    void markConsoles()
    {
        const auto panes = consolePanes();
        for (size_t i = 0; i < panes.size(); ++i)
            consoleEnds[i] = panes[i]->lines()->endLine();
    }
    void formatNewLines()
    {
        const auto panes = consolePanes();
        for (size_t i = 0; i < panes.size(); ++i) {
            const ConsoleLines *lines = panes[i]->lines();
            // The newest line of the debug pane may have grown.
            for (qint64 s = qMax(lines->firstLine(), consoleEnds[i] - 1); s < lines->endLine(); ++s)
                formatted += lines->line(s).size();
            if (inputs % 64 == 0)
                panes[i]->grab();
        }
    }

    unsigned inputs = 0;
    qint64 consoleEnds[3] = {0, 0, 0};
    qint64 formatted = 0;
};

// Pieces of the input as sentences and frames with good checksums: a piece
// whose first byte is below 0x80 is an NMEA body up to the next line feed,
// else a KEOBIN frame of class and sub id from the next two bytes and a
// payload whose length (the first byte's low six bits, times four, plus the
// next byte) is cut to what is left.
QByteArray structured(const QByteArray &input)
{
    QByteArray stream;
    int i = 0;
    while (i < input.size()) {
        const uint8_t kind = static_cast<uint8_t>(input[i]);
        if (kind < 0x80) {
            int end = int(input.indexOf('\n', i));
            if (end < 0)
                end = int(input.size());
            stream += nmea_make_sentence(input.mid(i, end - i));
            i = end + 1;
            continue;
        }
        if (i + 4 > input.size())
            break;
        const int cls = static_cast<uint8_t>(input[i + 1]);
        const int sub = static_cast<uint8_t>(input[i + 2]);
        int len = (kind & 0x3F) * 4 + static_cast<uint8_t>(input[i + 3]);
        i += 4;
        len = std::min(len, int(input.size()) - i);
        stream += keobin_make_frame(cls, sub, input.mid(i, len));
        i += len;
    }
    return stream;
}

QApplication *app;
QTemporaryDir *settingsDir;
Harness *harness;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The views keep their options in the settings store: one of the run's
    // own, never the user's.
    settingsDir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", settingsDir->path().toLocal8Bit());
    // The parsers' and views' debug lines would drown the fuzzer's output.
    qInstallMessageHandler(quiet);
    app = new QApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3-fuzz"));
    harness = new Harness;
    std::atexit([] {
        delete harness;
        delete app;
        delete settingsDir;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    harness->setOptions(data[0]);
    harness->markConsoles();
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    const QByteArray stream = data[0] & 2 ? structured(input) : input;

    // Received in reads of 1 to 64 bytes as a port delivers them, live and
    // replayed by turns; the option byte seeds the sizes.
    uint32_t seed = data[0] * 2654435761u + 1;
    for (int at = 0, n = 0; at < stream.size(); ++n) {
        seed = seed * 1103515245u + 12345u;
        const int len = 1 + int((seed >> 16) % 64);
        harness->receive(stream.mid(at, len), n % 2);
        at += len;
    }
    // The same bytes as if the user sent them.
    Q_EMIT harness->shell.broadcastSendToReceiver(stream);
    harness->writeEverything();
    harness->formatNewLines();
    harness->clearNowAndThen();
    return 0;
}
