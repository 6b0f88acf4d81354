#include "FigureFrame.h"

#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "WholeFileWriter.h"
#include "dialog_hooks.h"
#include "graph_color.h"
#include "ui_FigureFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressDialog>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcFigureFrame, "default")

namespace {

// A graph's points with the oldest ones dropped in place: the container keeps
// a free block in front, so dropping costs nothing per point.
class FigureGraphData : public QCPGraphDataContainer
{
public:
    void dropFirst(int n)
    {
        mPreallocSize += n;
        if (mAutoSqueeze)
            performAutoSqueeze();
    }
};

// Progress is shown, and a cancel noticed, once per this many lines.
constexpr int ExportProgressStep = 1024;

void appendNumber(QByteArray &out, double v)
{
    char buf[400]; // "%f" of the largest double is 316 characters
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) {
        out.append(buf, int(r.ptr - buf));
    } else {
        out.append(buf, std::snprintf(buf, sizeof buf, "%f", v));
    }
}

// A name as a CSV field: quoted when it holds a separator, a quote or a line
// break, so the header keeps one column per graph.
QByteArray csvField(const QString &name)
{
    QByteArray bytes = name.toLocal8Bit();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

} // namespace

FigureFrame::FigureFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::FigureFrame), m_caption(new QLabel(this)), m_menu(new QMenu(this))
{
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FigureFrame"));
    std::memset(&m_legend, 0, sizeof m_legend);
    m_menu->addAction(tr("Export"), this, &FigureFrame::onPlotExport);
    auto *grid = new QGridLayout(this);

    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    grid->addWidget(m_caption, 0, 0);
    for (int k = 0; k < Plots; ++k) {
        setupPlot(k);
        grid->addWidget(m_plots[k].plot, k + 1, 0);
        grid->addWidget(m_plots[k].panel, k + 1, 1);
    }
    grid->setColumnStretch(0, 1);

    // The timer only wakes the frame; the monotonic clock says whether the
    // gap is up (a timer may come a little early).
    m_replotTimer.setSingleShot(true);
    connect(&m_replotTimer, &QTimer::timeout, this, &FigureFrame::scheduleReplot);
}

FigureFrame::~FigureFrame()
{
    delete ui;
}

void FigureFrame::setupPlot(int index)
{
    PlotState &s = m_plots[index];
    auto *plot = new QCustomPlot(this);
    s.plot = plot;
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Narrower or lower than this, the axes print their labels over each
    // other; the figure view scrolls instead.
    plot->setMinimumSize(160, 120);
    connect(plot, &QCustomPlot::mousePress, this, &FigureFrame::onPlotMousePress);

    // The plot follows the application's palette, dark theme included.
    const QColor text = palette().color(QPalette::Text);
    const QColor window = palette().color(QPalette::Window);
    plot->setBackground(window);
    plot->axisRect()->setBackground(window);
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setBasePen(QPen(text));
        axis->setTickPen(QPen(text));
        axis->setSubTickPen(QPen(text));
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
        // The grid a shade off the background: the library's light grey
        // glares on the dark theme.
        const auto shade = [&](double f) {
            return QColor::fromRgbF(window.redF() + (text.redF() - window.redF()) * f,
                                    window.greenF() + (text.greenF() - window.greenF()) * f,
                                    window.blueF() + (text.blueF() - window.blueF()) * f);
        };
        axis->grid()->setPen(QPen(shade(0.25), 0, Qt::DotLine));
        axis->grid()->setZeroLinePen(QPen(shade(0.4), 0, Qt::SolidLine));
    }
    plot->legend->setBrush(window);
    plot->legend->setBorderPen(QPen(text));
    plot->legend->setTextColor(text);

    QCPLayoutGrid *layout = plot->plotLayout();
    layout->insertRow(0);
    s.title = new QCPTextElement(plot, QStringLiteral("Plot.%1").arg(index + 1));
    s.title->setTextColor(text);
    layout->addElement(0, 0, s.title);

    // The legend centred under the axes, its items side by side.
    auto *legendRow = new QCPLayoutGrid;
    layout->addElement(2, 0, legendRow);
    legendRow->setMargins(QMargins(5, 0, 5, 5));
    legendRow->addElement(0, 0, new QCPLayoutElement(plot));
    legendRow->addElement(0, 1, plot->legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(plot));
    legendRow->setColumnStretchFactors({1, 0.01, 1});
    plot->legend->setVisible(true);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    layout->setRowStretchFactor(2, 0.001);

    s.panel = new StatisticsPanel(this);
    s.panel->setPlot(plot);
}

void FigureFrame::setCaption(const QString &text)
{
    m_caption->setText(text);
}

void FigureFrame::setLegendMap(const legend_map_s &map)
{
    m_legend = map;
}

void FigureFrame::setPlotsVisible(const uint8_t *flags)
{
    for (int k = 0; k < Plots; ++k)
        m_plots[k].plot->setVisible(flags[k] != 0);
}

void FigureFrame::setPanelsVisible(bool on, const uint8_t *flags)
{
    for (int k = 0; k < Plots; ++k) {
        const bool plotShown = flags ? flags[k] != 0 : !m_plots[k].plot->isHidden();
        m_plots[k].panel->setVisible(on && plotShown);
    }
}

void FigureFrame::showFigure(const figure_s &figure)
{
    qCDebug(lcFigureFrame) << "FigureFrame onFigure" << figure.number;
    for (int k = 0; k < Plots; ++k) {
        const figure_plot &p = figure.plots[k];
        if (!p.valid)
            continue;
        PlotState &s = m_plots[k];
        QCustomPlot *plot = s.plot;
        const QByteArray titleBytes(p.title, int(strnlen(p.title, sizeof p.title)));
        const QString title = QString::fromUtf8(titleBytes);
        if (plot->plotLayout()->elementAt(0))
            s.title->setText(QString::asprintf("Plot.%d %s", k + 1, titleBytes.constData()));
        plot->setWindowTitle(title);
        const legend_entry_s *entry = findLegendEntry(m_legend, titleBytes);

        // A panel's Reset removes the graphs behind the frame's back.
        if (plot->graphCount() < s.graphsSeen)
            s.haveValues = false;
        const int n = qBound(0, int(p.count), 16);
        while (plot->graphCount() < n) {
            QCPGraph *graph = plot->addGraph();
            graph->setData(QSharedPointer<QCPGraphDataContainer>(new FigureGraphData));
            graph->setPen(QPen(graphColor(unsigned(plot->graphCount()))));
        }
        s.graphsSeen = plot->graphCount();
        for (int i = 0; i < n; ++i) {
            if (entry && i < legendLabelCount(*entry)) {
                const QByteArray label = legendLabel(*entry, i);
                if (!label.isEmpty())
                    plot->graph(i)->setName(QString::fromUtf8(label));
            }
            if (p.has_y[i]) {
                addPoint(s, i, p.x, p.y[i]);
                s.panel->addValue(i, p.y[i]);
            }
        }
        s.panel->updateSources();
        s.panel->showCurrentStatistics();
        s.pending = true;
    }
    scheduleReplot();
}

void FigureFrame::addPoint(PlotState &s, int graph, double key, double value)
{
    auto *data = static_cast<FigureGraphData *>(s.plot->graph(graph)->data().data());
    data->add(QCPGraphData(key, value));
    if (!std::isnan(value)) {
        if (!s.haveValues) {
            s.valueMin = s.valueMax = value;
            s.haveValues = true;
        } else {
            s.valueMin = std::min(s.valueMin, value);
            s.valueMax = std::max(s.valueMax, value);
        }
    }
    const int excess = data->size() - MaxPointsPerGraph;
    if (excess > 0) {
        for (auto it = data->constBegin(); it != data->constBegin() + excess; ++it)
            if (it->value <= s.valueMin || it->value >= s.valueMax)
                s.valuesStale = true;
        data->dropFirst(excess);
    }
}

void FigureFrame::scheduleReplot()
{
    if (m_replotTimer.isActive())
        return;
    const qint64 since = m_sinceReplot.isValid() ? m_sinceReplot.elapsed() : m_replotGapMs;
    if (since >= m_replotGapMs)
        replotNow();
    else
        m_replotTimer.start(int(m_replotGapMs - since));
}

void FigureFrame::replotNow()
{
    m_replotTimer.stop();
    MonotonicTimer took;
    took.restart();
    for (PlotState &s : m_plots) {
        if (!s.pending)
            continue;
        s.pending = false;
        rescale(s);
        s.plot->replot(QCustomPlot::rpRefreshHint);
    }
    m_replotGapMs = std::max<qint64>(ReplotIntervalMs, 4 * took.elapsed());
    m_sinceReplot.restart();
}

// Rescales both axes to all graphs' data and widens the value axis by a
// tenth, as a full rescale would, but from the kept extremes: the keys are
// sorted, so their range is the first and last point of each graph.
void FigureFrame::rescale(PlotState &s)
{
    QCustomPlot *plot = s.plot;
    QCPRange keys;
    bool haveKeys = false;
    if (s.valuesStale)
        s.haveValues = false;
    for (int g = 0; g < plot->graphCount(); ++g) {
        QCPGraph *graph = plot->graph(g);
        bool found = false;
        QCPRange r;
        const auto &data = *graph->data();
        if (!data.isEmpty() && !std::isnan(data.constBegin()->key) &&
            !std::isnan((data.constEnd() - 1)->key)) {
            r = QCPRange(data.constBegin()->key, (data.constEnd() - 1)->key);
            found = true;
        } else {
            r = graph->getKeyRange(found);
        }
        if (found) {
            keys = haveKeys ? QCPRange(std::min(keys.lower, r.lower), std::max(keys.upper, r.upper))
                            : r;
            haveKeys = true;
        }
        if (s.valuesStale) {
            const QCPRange v = graph->getValueRange(found);
            if (found) {
                s.valueMin = s.haveValues ? std::min(s.valueMin, v.lower) : v.lower;
                s.valueMax = s.haveValues ? std::max(s.valueMax, v.upper) : v.upper;
                s.haveValues = true;
            }
        }
    }
    s.valuesStale = false;
    if (plot->graphCount() == 0)
        return;
    const auto apply = [](QCPAxis *axis, QCPRange r) {
        if (!QCPRange::validRange(r)) {
            const double centre = (r.lower + r.upper) * 0.5;
            r = QCPRange(centre - axis->range().size() / 2, centre + axis->range().size() / 2);
        }
        axis->setRange(r);
    };
    if (haveKeys)
        apply(plot->xAxis, keys);
    if (s.haveValues) {
        apply(plot->yAxis, QCPRange(s.valueMin, s.valueMax));
        plot->yAxis->scaleRange(1.1);
    }
}

void FigureFrame::resetPlots()
{
    for (PlotState &s : m_plots) {
        s.plot->clearGraphs();
        s.graphsSeen = 0;
        s.haveValues = false;
        s.valuesStale = false;
        s.plot->replot(QCustomPlot::rpRefreshHint);
    }
}

void FigureFrame::onPlotMousePress(QMouseEvent *e)
{
    if (e->button() != Qt::RightButton)
        return;
    m_exportPlot = qobject_cast<QCustomPlot *>(sender());
    m_menu->popup(e->globalPosition().toPoint());
}

QString FigureFrame::plotFileBaseName(const QString &title, int number)
{
    QString name = title.trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1String(".."), QLatin1String("_"));
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QString::asprintf("Plot%d", number);
    return name;
}

QString FigureFrame::exportFilePath(const QString &folder, const QString &baseName,
                                    const QDateTime &now)
{
    const QString file =
        baseName + QLatin1Char('_') + now.toString(QStringLiteral("yyMMdd_hhmmss")) + ".CSV";
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder + QLatin1Char('/') + file;
    return file;
}

void FigureFrame::onPlotExport()
{
    if (!m_exportPlot)
        return;
    m_exportDir = m_settings.value(QStringLiteral("FigureFrame/ExportDir")).toString();
    int number = 1;
    for (int k = 0; k < Plots; ++k)
        if (m_plots[k].plot == m_exportPlot)
            number = k + 1;
    const QString suggestion =
        exportFilePath(m_exportDir, plotFileBaseName(m_exportPlot->windowTitle(), number),
                       QDateTime::currentDateTime());
    const QString path = dialog_hooks::saveFileName(this, tr("Export Plot"), suggestion,
                                                    QStringLiteral("CSV File(*CSV)"));
    if (path.isEmpty())
        return;
    exportPlot(m_exportPlot, path);
    m_exportDir = QFileInfo(path).absolutePath();
    m_settings.setValue(QStringLiteral("FigureFrame/ExportDir"), m_exportDir);
}

void FigureFrame::exportPlot(QCustomPlot *plot, const QString &path)
{
    // Whole or not at all: the lines go to a temporary file that takes the
    // chosen name once the last one is written.
    WholeFileWriter file(path);
    // A file that cannot be created gets the box alone; one that fails while
    // written also says why.
    const auto failed = [&](bool why) {
        QString text = tr("Can't export to path:") + path;
        if (why)
            text += QLatin1Char('\n') + file.errorString();
        dialog_hooks::messageBox(this, QMessageBox::Critical, tr("Error"), text, QMessageBox::Ok);
    };
    if (!file.open()) {
        failed(false);
        return;
    }
    // The progress dialog runs the event loop, and figures that arrive
    // meanwhile grow the graphs (or a reset removes them): the export walks
    // copies taken now. The copies share the points until a graph changes.
    const int graphs = plot->graphCount();
    std::vector<QCPGraphDataContainer> data;
    data.reserve(size_t(graphs));
    QByteArray out = "Keys";
    for (int g = 0; g < graphs; ++g) {
        out += ',' + csvField(plot->graph(g)->name());
        data.push_back(*plot->graph(g)->data());
    }
    out += '\n';

    // Each graph's points are sorted by key, so merging them visits every
    // point once and yields the distinct keys in order. Keys that are not
    // numbers cannot be matched and are left out.
    struct Cursor
    {
        QCPGraphDataContainer::const_iterator at, end;
        // The next point whose key is a number; false at the end.
        bool valid()
        {
            while (at != end && std::isnan(at->key))
                ++at;
            return at != end;
        }
    };
    std::vector<Cursor> cursors(static_cast<size_t>(graphs));
    const auto restart = [&] {
        for (int g = 0; g < graphs; ++g) {
            const QCPGraphDataContainer &points = data[size_t(g)];
            cursors[size_t(g)] = {points.constBegin(), points.constEnd()};
        }
    };
    const auto nextKey = [&](double &key) {
        bool any = false;
        for (Cursor &c : cursors)
            if (c.valid() && (!any || c.at->key < key)) {
                key = c.at->key;
                any = true;
            }
        return any;
    };
    std::vector<double> keys;
    restart();
    for (double key; nextKey(key);) {
        keys.push_back(key);
        for (Cursor &c : cursors)
            while (c.valid() && c.at->key == key)
                ++c.at;
    }

    const int total = int(keys.size());
    QProgressDialog progress(tr("Exporting..."), QStringLiteral("Abort Export"), 0, total, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    restart();
    int j = 0;
    for (; j < total; ++j) {
        if (j % ExportProgressStep == 0) {
            progress.setValue(j);
            if (progress.wasCanceled())
                break;
            if (!file.write(out))
                break;
            out.clear();
        }
        const double key = keys[size_t(j)];
        appendNumber(out, key);
        for (Cursor &c : cursors) {
            out += ',';
            // Of several points with this key, the first one is written.
            if (c.valid() && c.at->key == key) {
                appendNumber(out, c.at->value);
                while (c.valid() && c.at->key == key)
                    ++c.at;
            }
        }
        out += '\n';
    }
    // A cancelled export keeps the lines written so far, as a whole file.
    if (!file.write(out) || !file.commit()) {
        progress.reset();
        failed(true);
        return;
    }
    progress.setValue(j);
}
