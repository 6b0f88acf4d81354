// The message view's cost, each against a reference measured in the same
// run:
// - BM_RoadWithMessageView: a minute of the generated 10 Hz inspection
//   recording fed byte by byte to both parsers, the view connected to them
//   as the view factory connects it, its ageing timer's events delivered
//   every 0.2 s of stream time; the reference is the same parsers with
//   nothing connected. "ratio" = reference time / time with the view (aim
//   at least 0.9). "ratio_connected" takes as reference the parsers with
//   the same signals connected to a slot that does nothing: what is left is
//   the view's own work.
//   The stream carries, per epoch, the recording's RXM-MEASX pair (both
//   antennas) and once a second a burst of 32 GPS ephemerides; the view is
//   not shown, so its pages keep their copies and caches unwritten.
// - BM_EphemerisPageWrite: one write of the GPS ephemeris page on screen
//   with all 64 columns filled and every cell changed. "ratio" = write time
//   / the 100 ms between refreshes (aim at most 0.03).
// - BM_MeasXPaint: one paint of both comparison widgets (1400 x 380 pixels
//   each) with 64 GPS and 64 BDS groups. "ratio" = paint time / 100 ms (aim
//   at most 0.02).
// - BM_RoadWithNavPvPage: the same stream into a view that is on screen
//   with the NAV-PV page shown and written every 0.1 s of stream time (the
//   repaint that follows in the event loop is not counted); reference the
//   parsers alone. "ratio" = reference time /
//   time with the view (aim at least 0.6).
// - BM_NavPvPageWrite: one write of the NAV-PV page (24 cells, two records
//   in turn so every cell changes) against the 100 ms between refreshes.
//   "share" = write time / 100 ms (aim at most 0.002).
// - BM_OpenMessageView: making the view (form, tree, 71 pages, 72 tables and
//   their cells) against making the same 72 tables with the same rows,
//   columns and cells by bare QTableWidget calls. "ratio" = view time /
//   reference time (aim at most 2).

#include "InspectionRecording.h"
#include "KeobinParser.h"
#include "MessageView.h"
#include "NmeaParser.h"
#include "keobin_reader.h"
#include "message_view_wiring.h"
#include "nmea_reader.h"
#include "view_row.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTableWidget>
#include <QTimerEvent>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum
{
    Rate = 10,
    Epochs = 600, // one minute
    EpochsPerTick = 2
};

// A receiver that does nothing, for the cost of the connections alone.
class Sink : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void nothing() {}
};

// Connects every signal of sender that the view takes (broadcastX to onX)
// to sink's empty slot.
void connectLikeTheView(QObject *sender, Sink *sink)
{
    const QMetaObject *meta = sender->metaObject();
    const int nothing = sink->metaObject()->indexOfSlot("nothing()");
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal)
            continue;
        QByteArray slot = signal.methodSignature();
        if (!slot.startsWith("broadcast"))
            continue;
        slot.replace(0, int(qstrlen("broadcast")), "on");
        if (MessageView::staticMetaObject.indexOfSlot(slot.constData()) >= 0)
            QMetaObject::connect(sender, i, sink, nothing);
    }
}

struct Stream
{
    QByteArray bytes;
    std::vector<qsizetype> epochEnds;
};

const Stream &stream()
{
    static const Stream s = [] {
        Stream out;
        InspectionRecording recording(Rate);
        for (int e = 0; e < Epochs; ++e) {
            out.bytes += recording.nextEpoch();
            if (e % Rate == 0)
                for (int sv = 1; sv <= 32; ++sv)
                    out.bytes += keobin_make_frame(
                        0x08, 0x07, InspectionRecording::gpsEphPayload(sv, e / Rate));
            out.epochEnds.push_back(out.bytes.size());
        }
        return out;
    }();
    return s;
}

struct Road
{
    NmeaParser nmea;
    KeobinParser keobin;
    std::unique_ptr<nmea_reader> nmeaReader = std::make_unique<nmea_reader>();
    std::unique_ptr<keobin_reader> keobinReader = std::make_unique<keobin_reader>();

    Road()
    {
        nmea_reader_clear(*nmeaReader);
        keobin_reader_clear(*keobinReader);
    }

    // The whole stream; after each epoch, epochDone(its index).
    template <typename EpochDone> void feedEpochs(EpochDone epochDone)
    {
        const Stream &s = stream();
        qsizetype at = 0;
        for (size_t e = 0; e < s.epochEnds.size(); ++e) {
            for (; at < s.epochEnds[e]; ++at) {
                nmea.parseByte(*nmeaReader, s.bytes[at]);
                keobin.parseByte(*keobinReader, uchar(s.bytes[at]));
            }
            epochDone(e);
        }
    }

    // The whole stream; every EpochsPerTick epochs, tick().
    template <typename Tick> void feed(Tick tick)
    {
        feedEpochs([&](size_t e) {
            if ((e + 1) % EpochsPerTick == 0)
                tick();
        });
    }
};

double secondsOf(const std::chrono::steady_clock::time_point &t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The view's connections as the view factory makes them.
void connectTheView(Road &road, MessageView &view)
{
    const view_wiring wiring{nullptr, &road.nmea, &road.keobin};
    connectMessageViewNmea(wiring, &view);
    connectMessageViewNav(wiring, &view);
    connectMessageViewNav2(wiring, &view);
    connectMessageViewTim(wiring, &view);
    connectMessageViewRxm(wiring, &view);
    connectMessageViewAck(wiring, &view);
    connectMessageViewMsg(wiring, &view);
    connectMessageViewMon(wiring, &view);
    connectMessageViewAid(wiring, &view);
}

void ageTick(MessageView &view)
{
    QTimerEvent event(view.ageTimerId());
    QCoreApplication::sendEvent(&view, &event);
}

void showPage(MessageView &view, int page)
{
    view.resize(1000, 700);
    view.show();
    view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"))
        ->setCurrentItem(view.pageItem(page));
    QCoreApplication::processEvents();
}

enum
{
    PageNavPv = 20
};

void BM_RoadWithMessageView(benchmark::State &state)
{
    Road reference;
    Road connected;
    Sink sink;
    connectLikeTheView(&connected.nmea, &sink);
    connectLikeTheView(&connected.keobin, &sink);
    Road road;
    MessageView view;
    connectTheView(road, view);
    int ticks = 0;
    double referenceSeconds = 0;
    double connectedSeconds = 0;
    double viewSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        reference.feed([] {});
        referenceSeconds += secondsOf(t0);
        t0 = std::chrono::steady_clock::now();
        connected.feed([] {});
        connectedSeconds += secondsOf(t0);
        t0 = std::chrono::steady_clock::now();
        road.feed([&] {
            ageTick(view);
            ++ticks;
        });
        viewSeconds += secondsOf(t0);
    }
    state.counters["ratio"] = referenceSeconds / viewSeconds;
    state.counters["ratio_connected"] = connectedSeconds / viewSeconds;
    state.counters["MB/s"] =
        double(stream().bytes.size()) * double(state.iterations()) / viewSeconds / 1e6;
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_RoadWithMessageView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Records made from payload bytes, as the parser makes them.
template <typename R> R recordOf(const QByteArray &payload)
{
    R r{};
    std::memcpy(&r, payload.constData(), std::min(sizeof r, size_t(payload.size())));
    return r;
}

void showPage(MessageView &view, const QString &message)
{
    auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    const auto items = tree->findItems(message, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem *item : items)
        if (item->parent() && item->parent()->text(0) == QLatin1String("MSG"))
            tree->setCurrentItem(item);
        else if (item->parent() && item->parent()->text(0) == QLatin1String("RXM"))
            tree->setCurrentItem(item);
}

void BM_EphemerisPageWrite(benchmark::State &state)
{
    MessageView view;
    view.resize(1400, 900);
    view.show();
    showPage(view, QStringLiteral("GPSEPH"));
    // Two sets of 64 ephemerides whose every field differs.
    std::vector<MsgGpsEph> sets[2];
    for (int s = 0; s < 2; ++s)
        for (int sv = 1; sv <= 64; ++sv) {
            QByteArray p = InspectionRecording::gpsEphPayload(sv, 0);
            for (int i = 4; i < 68; ++i)
                p[i] = char(p[i] + s);
            sets[s].push_back(recordOf<MsgGpsEph>(p));
        }
    double writeSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        for (const MsgGpsEph &e : sets[n % 2])
            view.onMsgGpsEph(e);
        const auto t0 = std::chrono::steady_clock::now();
        view.refreshPage();
        writeSeconds += secondsOf(t0);
        ++n;
        QCoreApplication::processEvents();
    }
    const QTableWidget *table = view.pageWidgets().tableWidgetMsgGpsEph;
    if (table->item(25, 63)->text() != QLatin1String("64"))
        state.SkipWithError("the page was not written");
    state.counters["write_ms"] = writeSeconds / n * 1e3;
    state.counters["ratio"] = writeSeconds / n / 0.1;
}
BENCHMARK(BM_EphemerisPageWrite)->Unit(benchmark::kMillisecond);

void BM_MeasXPaint(benchmark::State &state)
{
    MessageView view;
    showPage(view, QStringLiteral("MEASX"));
    // 64 GPS and 64 BDS satellites on both antennas, 32 to a message.
    for (int antenna = 0; antenna < 2; ++antenna)
        for (int system = 0; system < 2; ++system)
            for (int half = 0; half < 2; ++half) {
                QByteArray p(16 + 32 * 32, '\0');
                p[11] = 32;
                p[14] = char(antenna);
                for (int k = 0; k < 32; ++k) {
                    const int at = 16 + 32 * k;
                    p[at + 20] = char(system);
                    p[at + 21] = char(1 + half * 32 + k);
                    p[at + 26] = char(30 + (k * 7 + antenna * 3) % 25);
                    p[at + 30] = char(k % 3 ? 0x0F : 0x07);
                }
                view.onRxmMeasX(recordOf<RxmMeasX>(p));
            }
    QWidget *widgets[] = {view.pageWidgets().widgetMeasXGps, view.pageWidgets().widgetMeasXBds};
    QImage image(1400, 380, QImage::Format_ARGB32_Premultiplied);
    for (QWidget *w : widgets)
        w->resize(image.size());
    double paintSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (QWidget *w : widgets)
            w->render(&image);
        paintSeconds += secondsOf(t0);
        ++n;
    }
    if (measx_summarize(view.measXTable(), 1).shown != 64)
        state.SkipWithError("the comparison does not hold 64 BDS satellites");
    state.counters["paint_ms"] = paintSeconds / n * 1e3;
    state.counters["ratio"] = paintSeconds / n / 0.1;
}
BENCHMARK(BM_MeasXPaint)->Unit(benchmark::kMillisecond);
void BM_RoadWithNavPvPage(benchmark::State &state)
{
    Road reference;
    Road road;
    MessageView view;
    connectTheView(road, view);
    showPage(view, PageNavPv);
    double referenceSeconds = 0;
    double viewSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        reference.feed([] {});
        referenceSeconds += secondsOf(t0);
        t0 = std::chrono::steady_clock::now();
        road.feedEpochs([&](size_t e) {
            view.refreshPage();
            if ((e + 1) % EpochsPerTick == 0)
                ageTick(view);
        });
        viewSeconds += secondsOf(t0);
    }
    state.counters["ratio"] = referenceSeconds / viewSeconds;
}
BENCHMARK(BM_RoadWithNavPvPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NavPvPageWrite(benchmark::State &state)
{
    MessageView view;
    showPage(view, PageNavPv);
    NavPv records[2];
    for (int i = 0; i < 2; ++i) {
        const QByteArray payload = InspectionRecording::navPvPayload(7 + i, Rate);
        std::memcpy(&records[i], payload.constData(), sizeof records[i]);
    }
    // The first write sizes the column; the rest only replace texts.
    view.onNavPv(records[1]);
    view.refreshPage();
    double seconds = 0;
    int writes = 0;
    for (auto _ : state) {
        view.onNavPv(records[writes % 2]);
        const auto t0 = std::chrono::steady_clock::now();
        view.refreshPage();
        seconds += secondsOf(t0);
        ++writes;
    }
    const double perWrite = seconds / writes;
    state.counters["write_us"] = perWrite * 1e6;
    state.counters["share"] = perWrite / (MessageView::WriteIntervalMs / 1000.0);
}
BENCHMARK(BM_NavPvPageWrite)->Unit(benchmark::kMicrosecond);

struct TableShape
{
    int rows;
    int columns;
};

void makeBareTables(const std::vector<TableShape> &shapes)
{
    QWidget parent;
    for (const TableShape &shape : shapes) {
        auto *table = new QTableWidget(&parent);
        table->setRowCount(shape.rows);
        table->setColumnCount(shape.columns);
        for (int r = 0; r < shape.rows; ++r)
            for (int c = 0; c < shape.columns; ++c)
                table->setItem(r, c, new QTableWidgetItem);
    }
}

void BM_OpenMessageView(benchmark::State &state)
{
    std::vector<TableShape> shapes;
    int cells = 0;
    {
        MessageView view;
        for (QTableWidget *t : view.pageWidgets().tables) {
            shapes.push_back({t->rowCount(), t->columnCount()});
            cells += t->rowCount() * t->columnCount();
        }
    }
    double referenceSeconds = 0;
    double viewSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        makeBareTables(shapes);
        referenceSeconds += secondsOf(t0);
        t0 = std::chrono::steady_clock::now();
        {
            MessageView view;
        }
        viewSeconds += secondsOf(t0);
    }
    state.counters["ratio"] = viewSeconds / referenceSeconds;
    state.counters["cells"] = cells;
    state.counters["view_ms"] = viewSeconds / double(state.iterations()) * 1e3;
    state.counters["reference_ms"] = referenceSeconds / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_OpenMessageView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every view made logs its fonts.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_messageview.moc"
