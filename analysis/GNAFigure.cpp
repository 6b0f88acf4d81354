/*
 * Reads a CSV file into one plot per value group, with one graph per series, and puts statistics
 * panels beside the plots shown. plotCsvFile drives the work: the header fixes groups and series,
 * then each data line is decoded and its values are appended to the graphs' containers, which are
 * put in key order before the axes are rescaled. m_plotted records which plots are shown, and
 * showPlotsStatics reads it to fill the panels. Panels are created on first need, so an entry of
 * m_panels may be null.
 */
#include "GNAFigure.h"

#include "GnaCsvDecoder.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "graph_color.h"
#include "ui_GNAFigure.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A graph's points appended one by one straight into the container, which
// is sorted once afterwards only when the keys came out of order.
class GnaGraphData : public QCPGraphDataContainer
{
public:
    // Keys 1, 2, 2 leave mUnsorted false, while 1, 3, 2 set it, because 2 is below the last stored
    // key. finish must follow the last append, since QCustomPlot expects the points sorted by key.
    void append(double key, double value)
    {
        if (!mData.isEmpty() && key < mData.constLast().key)
            mUnsorted = true;
        mData.append(QCPGraphData(key, value));
    }
    void finish()
    {
        if (mUnsorted)
            sort();
        mUnsorted = false;
    }

private:
    bool mUnsorted = false;
};

// The lines of a file with their line ends, read in large blocks; the last
// line may lack its line feed.
class LineSource
{
public:
    // Only a reference is kept, so the device must outlive this object.
    explicit LineSource(QIODevice &device) : m_device(device) {}

    // The view points into m_buffer and holds only until the next call, which may shift or resize
    // the buffer. False means that the input has ended and nothing is left over.
    bool next(QByteArrayView &line)
    {
        for (;;) {
            const char *data = m_buffer.constData();
            const auto *lf = static_cast<const char *>(
                std::memchr(data + m_pos, '\n', size_t(m_buffer.size() - m_pos)));
            if (lf) {
                line = QByteArrayView(data + m_pos, lf + 1 - (data + m_pos));
                m_pos = lf + 1 - data;
                return true;
            }
            // A rest without a line feed is handed out once; m_pos then equals the buffer size, so
            // the following call returns false.
            if (m_end) {
                if (m_pos == m_buffer.size())
                    return false;
                line = QByteArrayView(data + m_pos, m_buffer.size() - m_pos);
                m_pos = m_buffer.size();
                return true;
            }
            // The unread tail moves to the front and the next block is read behind it, so a line
            // split between two blocks comes out whole. With 10 bytes left over, the new block
            // lands at offset 10.
            m_buffer.remove(0, m_pos);
            m_pos = 0;
            const qsizetype kept = m_buffer.size();
            m_buffer.resize(kept + Block);
            const qint64 got = m_device.read(m_buffer.data() + kept, Block);
            // A read error gives -1, which counts as zero bytes here and ends the input as the end
            // of the file does.
            m_buffer.resize(kept + std::max<qint64>(got, 0));
            if (got <= 0)
                m_end = true;
        }
    }

private:
    // 1 MiB per read; a line longer than that makes the buffer grow until its line feed turns up.
    static constexpr qsizetype Block = 1 << 20;
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_end = false;
};

} // namespace

GNAFigure::GNAFigure(QWidget *parent) : QFrame(parent), ui(new Ui::GNAFigure)
{
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GNAFigure"));
    QElapsedTimer clock;
    clock.start();

    m_grid = new QGridLayout(this);
    m_statics = true;
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_readNote = new QLabel(this);
    m_readNote->setObjectName(QStringLiteral("labelReadNote"));
    m_readNote->setAlignment(Qt::AlignCenter);
    m_readNote->setWordWrap(true);
    m_readNote->hide();
    auto *head = new QVBoxLayout;
    head->addWidget(m_title);
    head->addWidget(m_readNote);
    // Title and note span both columns; below them plot k and its panel share row k + 1.
    m_grid->addLayout(head, 0, 0, 1, 2);
    for (int k = 0; k < Plots; ++k) {
        setupPlot(k);
        m_grid->addWidget(m_plots[k], k + 1, 0);
        m_plotted[k] = false;
    }
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 0);
    qDebug() << "Create GNA Figure cost: " << clock.elapsed();
}

GNAFigure::~GNAFigure()
{
    delete ui;
}

void GNAFigure::setupPlot(int index)
{
    auto *plot = new QCustomPlot(this);
    m_plots[index] = plot;
    plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    plot->legend->setVisible(true);
    // The legend starts another column after 20 entries.
    plot->legend->setWrap(20);
    // Axis selection is needed by onPlotMouseWheel, which zooms along the selected axis.
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes);

    // This ticker takes keys as seconds since the epoch, the same unit pointText relies on when it
    // multiplies by 1000.
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss\nyyyy-MM-dd"));
    ticker->setDateTimeSpec(Qt::LocalTime);
    plot->xAxis->setTicker(ticker);
    plot->xAxis->setLabel(QStringLiteral("DateTime"));

    // The plot in the application's palette, so the dark theme stays dark.
    const QColor text = palette().color(QPalette::Text);
    const QColor window = palette().color(QPalette::Window);
    const QPen pen(text);
    plot->setBackground(window);
    plot->axisRect()->setBackground(window);
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setBasePen(pen);
        axis->setTickPen(pen);
        axis->setSubTickPen(pen);
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
        // One part text colour to three parts background: a channel at 0 on a background of 1
        // gives 0.75.
        axis->grid()->setPen(QPen(QColor::fromRgbF((text.redF() + 3 * window.redF()) / 4,
                                                   (text.greenF() + 3 * window.greenF()) / 4,
                                                   (text.blueF() + 3 * window.blueF()) / 4),
                                  0, Qt::DotLine));
    }
    plot->legend->setBrush(window);
    plot->legend->setBorderPen(pen);
    plot->legend->setTextColor(text);

    // A date under each time takes about 90 pixels, and the ticker may
    // place up to twice the ticks asked for: as many as fit, so narrow plots
    // side by side keep their labels apart.
    connect(plot, &QCustomPlot::beforeReplot, plot, [plot] {
        // Integer division: 900 pixels ask for 5 ticks, and anything under 360 asks for 1. Set
        // before each replot, so a resized plot gets a fitting count.
        plot->xAxis->ticker()->setTickCount(std::max(1, plot->axisRect()->width() / 180));
    });
    connect(plot, &QCustomPlot::mouseWheel, this, &GNAFigure::onPlotMouseWheel);
    connect(plot, &QCustomPlot::plottableClick, this, &GNAFigure::onPlottableClicked);
}

StatisticsPanel *GNAFigure::panel(int index)
{
    // Built on the first request and left hidden; the caller decides whether it shows.
    if (!m_panels[index]) {
        auto *panel = new StatisticsPanel(this);
        panel->setPlot(m_plots[index]);
        panel->hide();
        m_grid->addWidget(panel, index + 1, 1);
        m_panels[index] = panel;
    }
    return m_panels[index];
}

void GNAFigure::clearPlots()
{
    for (QCustomPlot *plot : m_plots)
        plot->clearGraphs();
}

void GNAFigure::plotCsvFile(const QString &filePath, const QStringList &groups)
{
    m_title->setText(QFileInfo(filePath).baseName());
    m_readNote->clear();
    m_readNote->hide();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    LineSource lines(file);
    QByteArrayView line;
    GnaCsvDecoder decoder;
    // An empty file and a header the decoder refuses end the same way, with the plots hidden.
    if (!lines.next(line) || !decoder.readHeader(line)) {
        notPlotted();
        return;
    }
    // The old graphs go only once the new header has been accepted.
    clearPlots();
    if (decoder.groups().isEmpty())
        return;

    // Groups beyond the number of plots get no graphs, and lastField keeps their values out.
    const int plotCount = std::min<int>(Plots, int(decoder.groups().size()));
    const int seriesCount = int(decoder.series().size());
    // Where value field j goes: the graph of plot (j - 1) div S and series
    // (j - 1) mod S; the header's names only make the two lists.
    std::vector<GnaGraphData *> sinks(GnaCsvDecoder::MaxFields, nullptr);
    for (int g = 0; g < plotCount; ++g) {
        QCustomPlot *plot = m_plots[g];
        const QString group = QString::fromUtf8(decoder.groups().at(g));
        plot->setWindowTitle(group);
        plot->yAxis->setLabel(group);
        for (int s = 0; s < seriesCount; ++s) {
            QCPGraph *graph = plot->addGraph(plot->xAxis, plot->yAxis);
            graph->setName(QString::fromUtf8(decoder.series().at(s)));
            graph->setPen(QPen(graphColor(unsigned(plot->graphCount()))));
            auto *data = new GnaGraphData;
            // The graph's shared pointer owns the container; sinks only borrows it, so the graphs
            // must not be cleared while lines are being read.
            graph->setData(QSharedPointer<QCPGraphDataContainer>(data));
            // Value fields count from 1. With 3 series, g = 2 and s = 1 give j = 1 + 2 * 3 + 1 =
            // 8.
            const int j = 1 + g * seriesCount + s;
            if (j < GnaCsvDecoder::MaxFields)
                sinks[size_t(j)] = data;
        }
    }
    // Each index from 1 to lastField was given a container above, so the reading loop can use
    // sinks without a null check.
    const int lastField = std::min(GnaCsvDecoder::MaxFields - 1, plotCount * seriesCount);

    QElapsedTimer clock;
    clock.start();
    // Lines left out are counted, so a plot left empty or thin says why.
    int dataLines = 0;
    int timeUnread = 0;
    int tooShort = 0;
    while (lines.next(line)) {
        // Blank lines are not data and stay out of the counts.
        if (GnaCsvDecoder::chomp(line).isEmpty())
            continue;
        ++dataLines;
        if (!decoder.readLine(line)) {
            // A refused line is counted under exactly one of the two reasons.
            ++(decoder.timeUnread() ? timeUnread : tooShort);
            continue;
        }
        const double key = decoder.key();
        // A line may hold fewer values than the header promises, or gaps between them; only the
        // present ones are added, so graphs can differ in length.
        const int n = std::min(decoder.valueFields(), lastField);
        for (int j = 1; j <= n; ++j)
            if (decoder.present(j))
                sinks[size_t(j)]->append(key, decoder.value(j));
    }
    // Must come before the rescaling and the statistics below, which work on the finished points.
    // Entries without a graph, index 0 among them, are null.
    for (GnaGraphData *data : sinks)
        if (data)
            data->finish();
    qDebug() << "Init plot cost" << clock.elapsed();
    file.close();
    showReadNote(dataLines, timeUnread, tooShort);
    // With no line read the plots would stand empty at 1970-01-01, as if
    // that meant something.
    const bool nothingRead = dataLines == timeUnread + tooShort;
    // With no data lines both counts are zero and showReadNote wrote nothing, so this text
    // replaces no other note.
    if (dataLines == 0) {
        m_readNote->setText(tr("No data lines: file not plotted"));
        m_readNote->show();
    }

    for (int k = 0; k < Plots; ++k) {
        QCustomPlot *plot = m_plots[k];
        // Shown only when something was read, the header has a group for this plot, and the caller
        // asked for that group; the window title set above carries the group's name.
        m_plotted[k] = !nothingRead && k < plotCount && groups.contains(plot->windowTitle());
        if (m_plotted[k]) {
            plot->rescaleAxes();
            plot->yAxis->scaleRange(1.1);
            // Queued: the figure is usually shown right after, and its
            // first layout would draw every point a second time.
            plot->replot(QCustomPlot::rpQueuedReplot);
            plot->show();
        } else {
            plot->hide();
        }
    }
    // Needs m_plotted settled for all the plots, so it comes after the loop.
    showPlotsStatics();
}

// A file the analysis program did not finish, or another CSV file: the
// plots of the figure's earlier file would stand under this one's name.
void GNAFigure::notPlotted()
{
    m_readNote->setText(tr("No header line: file not plotted"));
    m_readNote->show();
    for (int k = 0; k < Plots; ++k) {
        m_plotted[k] = false;
        m_plots[k]->hide();
    }
    showPlotsStatics();
}

void GNAFigure::showReadNote(int lines, int timeUnread, int tooShort)
{
    if (timeUnread == 0 && tooShort == 0)
        return;
    QStringList reasons;
    if (timeUnread > 0)
        reasons << tr("time not understood in %1").arg(timeUnread);
    if (tooShort > 0)
        reasons << tr("too few fields in %1").arg(tooShort);
    // With 100 lines, 3 unread times and 2 short lines the note says 95 of 100 lines read,
    // followed by both reasons.
    m_readNote->setText(tr("%1 of %2 lines read: %3")
                            .arg(lines - timeUnread - tooShort)
                            .arg(lines)
                            .arg(reasons.join(QStringLiteral(", "))));
    m_readNote->show();
}

void GNAFigure::showPlotsStatics()
{
    for (int k = 0; k < Plots; ++k) {
        // Hidden before the check below, so a plot that is skipped keeps no panel from an earlier
        // file.
        if (m_panels[k])
            m_panels[k]->hide();
        if (!m_plotted[k] || m_plots[k]->graphCount() < 1)
            continue;
        StatisticsPanel *p = panel(k);
        // Refreshed even while the panels are switched off, so setStaticsVisible only has to show
        // them.
        p->recalculate();
        p->updateSources();
        p->showCurrentStatistics();
        if (m_statics)
            p->show();
    }
}

void GNAFigure::setStaticsVisible(bool on)
{
    // Remembered for files plotted later; here only panels that already exist change, and none is
    // created.
    m_statics = on;
    for (int k = 0; k < Plots; ++k)
        if (m_panels[k])
            m_panels[k]->setVisible(on && m_plots[k]->isVisible());
}

void GNAFigure::onPlotMouseWheel()
{
    auto *plot = qobject_cast<QCustomPlot *>(sender());
    if (!plot)
        return;
    // QCustomPlot emits mouseWheel before it passes the event to the axis rect, so the direction
    // chosen here applies to this same turn of the wheel. With both axes selected the horizontal
    // one wins.
    if (plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(Qt::Horizontal);
    else if (plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(Qt::Vertical);
    else
        plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

QString GNAFigure::pointText(const QString &name, int index, double key, const QString &axis,
                             double value)
{
    // Rounded, not truncated: key x 1000 of a stamp such as .1 s may come
    // out a hair below the whole millisecond.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(std::llround(key * 1000));
    // The five strings go in with a single arg call, so a name containing %2 is not taken for a
    // placeholder. Six significant digits turn 1234567 into 1.23457e+06.
    return QStringLiteral("Name: %1\nIndex: %2\nTime: %3\n%4: %5")
        .arg(name, QString::number(index), time.toString(QStringLiteral("yy-MM-dd hh:mm:ss.zzz")),
             axis, QString::number(value, 'g', 6));
}

void GNAFigure::onPlottableClicked(QCPAbstractPlottable *plottable, int dateIndex,
                                   QMouseEvent *event)
{
    // A plottable without one-dimensional data gives null here, and an index outside the data
    // shows no tooltip.
    QCPPlottableInterface1D *data = plottable ? plottable->interface1D() : nullptr;
    if (!data || dateIndex < 0 || dateIndex >= data->dataCount())
        return;
    const QString text = pointText(plottable->name(), dateIndex, data->dataMainKey(dateIndex),
                                   plottable->valueAxis()->label(), data->dataMainValue(dateIndex));
    QToolTip::showText(event->globalPosition().toPoint(), text, nullptr);
}
