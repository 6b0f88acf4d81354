/*
 * Turns decoded GNSS values into a KML document: a placemark per epoch with a position, a line
 * from the placemark before it and, on request, an error ellipse. The receiving slots gather
 * values in one pending node; a new time makes writeEpoch emit that node and clearNode empty it.
 * Text collects in a buffer that goes to the device in blocks. The order of calls matters: begin
 * opens the output and resets the state, setStyle defines the styles that placemarks refer to, the
 * fixes follow, and end writes the last epoch and closes the document. A write error is
 * remembered, and a document written by file name is then discarded.
 */
#include "KmlCreator.h"

#include "NmeaParser.h"
#include "gnss_helpers.h"

#include <QDebug>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#if defined(__GLIBC__) || defined(__APPLE__)
#include <locale.h>
#endif

namespace {

// QCoreApplication takes the process locale from the environment on Unix; a
// decimal comma would break every coordinate of the document.
class CNumericScope
{
public:
#if defined(__GLIBC__) || defined(__APPLE__)
    // Switches the calling thread's locale only, and the destructor puts the former one back, so
    // scopes may nest, as those of putPoly and writeLine do. On other platforms the class is empty
    // and changes nothing.
    CNumericScope()
    {
        static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
        previous = uselocale(c_locale);
    }
    ~CNumericScope()
    {
        uselocale(previous);
    }

private:
    locale_t previous;
#endif
};

void appendf(QByteArray &out, const char *format, ...)
{
    char text[512];
    va_list args, again;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass for long text needs a copy of its own.
    va_copy(again, args);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // n does not count the terminator: 511 characters still fit, 512 take the long way. A negative
    // n, a formatting error, appends nothing.
    if (n > 0 && n < int(sizeof text)) {
        out.append(text, n);
    } else if (n > 0) {
        // A coordinate of 1e300 takes 300 digits: cutting the text would cut
        // the closing tags after it too.
        const qsizetype at = out.size();
        // One byte more than the text, for the terminator vsnprintf writes; the resize after it
        // takes that byte off again.
        out.resize(at + n + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, format, again);
        out.resize(at + n);
    }
    va_end(again);
}

// Works byte by byte on UTF-8: the bytes of a multi-byte character lie above 0x7f and pass
// unchanged. A single pass over the source keeps the ampersands it writes from being escaped
// again.
QByteArray htmlEscaped(const QByteArray &text)
{
    QByteArray escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// One character of a description, escaped like the rest of its text.
QByteArray htmlChar(char c)
{
    return htmlEscaped(QByteArray(1, c));
}

// A CDATA section ends at the first "]]>": such a sequence inside the content
// is split over two sections.
QByteArray cdata(const QByteArray &content)
{
    QByteArray section("<![CDATA[");
    qsizetype from = 0;
    // Stepping on by two keeps both brackets in the section being closed and leaves the angle
    // bracket to the next one: of a]]>b the first section holds a]] and the second >b.
    for (qsizetype at; (at = content.indexOf("]]>", from)) >= 0; from = at + 2) {
        section.append(content.constData() + from, at + 2 - from);
        section += "]]><![CDATA[";
    }
    section.append(content.constData() + from, content.size() - from);
    section += "]]>";
    return section;
}

// The classes of the C/N0 bars, given inline so that descriptions render
// offline and no third party learns which documents are opened.
const char k_stylesheet[] =
    "data:text/css,"
    ".w3-light-grey{color:%23000;background-color:%23f1f1f1;overflow:hidden}"
    ".w3-container{padding:0.01em%2016px}"
    ".w3-left{float:left}"
    ".w3-blue{color:%23fff;background-color:%232196F3}"
    ".w3-grey{color:%23000;background-color:%239e9e9e}";

const char k_public_icon[] = "https://maps.google.com/mapfiles/kml/shapes/placemark_circle.png";

// Indexed by quality minus '1', with entry 6 for everything else. setHead2 builds style ids from
// these names and pairs them by index with the colours below, and writeEpoch refers to those ids,
// so both tables need the same seven entries in the same order.
const char *const k_quality_names[] = {"AUTO",     "DIFF", "PPS",   "RTKFIX",
                                       "RTKFLOAT", "ESTI", "OTHERS"};
const QColor k_quality_colors[] = {{46, 204, 113}, {52, 152, 219}, {143, 86, 59},  {155, 89, 182},
                                   {241, 196, 15}, {211, 84, 0},   {149, 165, 166}};

// A control character is not allowed in XML 1.0, and a lone byte above 0x7f is not valid UTF-8.
// The test works for signed and unsigned char, where such a byte reads as negative or as large.
char printable_or_question(char c)
{
    return c >= 0x20 && c < 0x7f ? c : '?';
}

// The share of the old direction that putPoly keeps: the less certain the fix, the less it turns
// the cross line. A deviation up to 5 gives 0.1, 25 gives 0.5, and from 50 on 1.0 leaves the new
// step out.
double cross_weight(double s)
{
    return std::clamp(s / 50.0, 0.1, 1.0);
}

void append_time(QByteArray &out, const kml_node &n)
{
    if (n.flags & KML_NODE_TIME)
        appendf(out, "%02d:%02d:%02d.%03d", n.time.hour, n.time.minute, n.time.second,
                n.time.millisecond);
    else
        out += "NULL";
}

void append_date(QByteArray &out, const kml_node &n)
{
    if (n.flags & KML_NODE_DATE)
        appendf(out, "%04d-%02d-%02d", n.date.year, n.date.month, n.date.day);
    else
        out += "NULL";
}

void append_latitude(QByteArray &out, const kml_node &n)
{
    if (n.flags & KML_NODE_LATLONG)
        appendf(out, "%.8f\u00b0%c", std::fabs(n.latlong.lat), gnss_lat_hemisphere(n.latlong.lat));
    else
        out += "NULL";
}

void append_longitude(QByteArray &out, const kml_node &n)
{
    if (n.flags & KML_NODE_LATLONG)
        appendf(out, "%.8f\u00b0%c", std::fabs(n.latlong.lon), gnss_lon_hemisphere(n.latlong.lon));
    else
        out += "NULL";
}

// The first value of an epoch wins.
template <typename T> void take_first(kml_node &node, uint32_t bit, T &field, const T &value)
{
    // Later values of the same epoch are dropped. The bit also tells the descriptions that the
    // field may be printed; clearNode takes it back.
    if (node.flags & bit)
        return;
    field = value;
    node.flags |= bit;
}

bool sate_listed(const gnss_sate &s)
{
    return s.valid && s.updated;
}

} // namespace

QString kmlColor(const QColor &color)
{
    // KML orders the parts alpha, blue, green, red: the opaque colour 46, 204, 113 becomes
    // FF71CC2E.
    return QString::asprintf("%02X%02X%02X%02X", color.alpha(), color.blue(), color.green(),
                             color.red());
}

const char *kml_quality_name(fix_quality quality)
{
    // '4' gives index 3, RTKFIX; '0' and the zero of a node without a quality fall to OTHERS, so
    // writeEpoch gets a name with a style in each case.
    if (quality >= '1' && quality <= '6')
        return k_quality_names[quality - '1'];
    return k_quality_names[6];
}

KmlCreator::KmlCreator(const QString &fileName, bool includeSatellites, bool asciiLite,
                       bool includeErrors, const QString &name, QObject *parent)
    : QObject(parent), file(fileName), device(nullptr), includeSatellites(includeSatellites),
      asciiLite(asciiLite), includeErrors(includeErrors),
      name(name.isEmpty() ? QStringLiteral("GNSS") : name)
{
    std::memset(&node, 0, sizeof node);
    lastTime = gnss_time{};
    lastLatlong = gnss_latlong{};
    // The parameter hides the member and may be empty, hence this->name. Escaped once here because
    // each description repeats it.
    nameHtml = htmlEscaped(this->name.toUtf8());
}

KmlCreator::KmlCreator(QIODevice *device, bool includeSatellites, bool asciiLite,
                       bool includeErrors, const QString &name, QObject *parent)
    : KmlCreator(QString(), includeSatellites, asciiLite, includeErrors, name, parent)
{
    // begin opens this device if the caller has not, and closeDocument closes it.
    this->device = device;
}

KmlCreator::~KmlCreator()
{
    // Passes on buffered text only; the closing lines and the commit come from end.
    flushOut();
}

bool KmlCreator::begin()
{
    if (!device || device == file.device()) {
        // The document goes to a temporary file that takes its name only when
        // it is closed whole.
        if (!file.open())
            return false;
        device = file.device();
    } else if (!device->isOpen() && !device->open(QIODevice::WriteOnly)) {
        return false;
    }
    // Nothing of an earlier document may reach this one: an old position would draw a line from
    // the former track to the first fix.
    lastTime = gnss_time{};
    lastLatlong = gnss_latlong{};
    crossEast = crossNorth = 0;
    std::memset(&node, 0, sizeof node);
    std::memset(nodeSatellites, 0, sizeof nodeSatellites);
    failed = false;
    out.reserve(1 << 16);
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml>\r\n<Document>\r\n");
    return true;
}

void KmlCreator::end()
{
    if (!device || !device->isOpen())
        return;
    // The last fix of a log has no later time to close its epoch.
    writeEpoch();
    closeDocument();
}

void KmlCreator::closeDocument()
{
    if (!device || !device->isOpen())
        return;
    writeClosingLines();
    // Flushed before failed is tested, so that an error in the last block still discards the file
    // instead of committing it.
    flushOut();
    if (device != file.device()) {
        device->close();
        return;
    }
    if (failed)
        file.discard();
    else if (!file.commit())
        failed = true;
    device = nullptr; // the temporary file is gone with the commit
}

void KmlCreator::writeClosingLines()
{
    write("</Document>\r\n</kml>\r\n");
}

void KmlCreator::write(const QByteArray &text)
{
    out += text;
    if (out.size() >= (1 << 16))
        flushOut();
}

void KmlCreator::flushOut()
{
    if (out.isEmpty())
        return;
    // A short write counts as an error too. The text is dropped either way, so the buffer does not
    // grow while the device refuses data, and failed keeps the trace until the next begin.
    if (!device || !device->isOpen() || device->write(out) != out.size())
        failed = true;
    // Unlike clear, this keeps the reserved memory for the next block.
    out.resize(0);
}

void KmlCreator::setStyle(QColor color, int icon_type, bool caq)
{
    // writeEpoch refers to the mark_ styles of setHead2 when this is set and to the
    // placemark_style of setHead otherwise, so the call belongs between begin and the first epoch.
    this->caq = caq;
    const QString url = iconUrl(icon_type);
    if (caq)
        setHead2(url);
    else
        setHead(color, url);
}

void KmlCreator::setHead(QColor color, QString url)
{
    QColor translucent = color;
    // 51 of 255 is one fifth opaque, for the filling of the ellipses: pure red gives 330000FF
    // there and FF0000FF for icons and lines.
    translucent.setAlpha(51);
    const QString text =
        QStringLiteral(
            "<Document>\r\n<name>KmlStyle</name><Style "
            "id=\"normal_icon\"><IconStyle><color>%1</color><scale>0.8</scale><Icon><href>%3</"
            "href></Icon></IconStyle></Style>\r\n<Style "
            "id=\"highlight_icon\"><IconStyle><color>%1</color><scale>1.2</scale><Icon><href>%3</"
            "href></Icon></IconStyle></Style>\r\n<StyleMap "
            "id=\"placemark_style\"><Pair><key>normal</key><styleUrl>#normal_icon</styleUrl></"
            "Pair><Pair><key>highlight</key><styleUrl>#highlight_icon</styleUrl></Pair></"
            "StyleMap>\r\n<Style "
            "id=\"line_style\"><LineStyle><color>%1</color><width>2</width></LineStyle></"
            "Style>\r\n<Style "
            "id=\"poly_style\"><PolyStyle><color>%2</color><outline>0</outline></PolyStyle></"
            "Style>\r\n</Document>\r\n")
            .arg(kmlColor(color), kmlColor(translucent), url.toHtmlEscaped());
    write(text.toUtf8());
    qDebug().noquote() << "SetKmlStype:" << text;
}

void KmlCreator::setHead2(QString url)
{
    // A folder name may hold an ampersand, which would break the XML. The one arg call below fills
    // all places in a single pass, so a %1 inside the path is not taken for a placeholder.
    const QString href = url.toHtmlEscaped();
    QString text = QStringLiteral("<Document>\r\n<name>KmlStyle</name>");
    for (int i = 0; i < 7; ++i) {
        text += QStringLiteral(
                    "<Style "
                    "id=\"%1_n\"><IconStyle><color>%2</color><scale>0.8</scale><Icon><href>%3</"
                    "href></Icon></IconStyle></Style>\r\n<Style "
                    "id=\"%1_hl\"><IconStyle><color>%2</color><scale>1.2</scale><Icon><href>%3</"
                    "href></Icon></IconStyle></Style>\r\n<StyleMap "
                    "id=\"mark_%1\"><Pair><key>normal</key><styleUrl>#%1_n</styleUrl></"
                    "Pair><Pair><key>highlight</key><styleUrl>#%1_hl</styleUrl></Pair></"
                    "StyleMap>\r\n")
                    .arg(QLatin1String(k_quality_names[i]), kmlColor(k_quality_colors[i]), href);
    }
    text += QStringLiteral(
        "<Style "
        "id=\"line_style\"><LineStyle><color>FFD1D1D1</color><width>2</width></LineStyle></"
        "Style>\r\n<Style "
        "id=\"poly_style\"><PolyStyle><color>51EEEEEE</color><outline>0</outline></PolyStyle></"
        "Style>\r\n</Document>\r\n");
    write(text.toUtf8());
}

QString KmlCreator::iconUrl(int icon_type)
{
    if (icon_type == 0)
        return QString::fromLatin1(k_public_icon);
    // The icon is copied from the resources into the working folder once, and a file already there
    // is left as it is. The document stores this absolute path, so the icon shows only where that
    // file can be reached.
    const QString path = QDir::currentPath() + QStringLiteral("/kmlnode.png");
    if (!QFile::exists(path)) {
        QFile source(QStringLiteral(":/gfx/kmlnode.png"));
        QFile copy(path);
        if (source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(source.readAll());
    }
    return path;
}

QString KmlCreator::getDescription(kml_node *node)
{
    return QString::fromUtf8(htmlDescription(*node));
}

QString KmlCreator::getDescriptionAsciiLite(kml_node *node)
{
    return QString::fromUtf8(asciiDescription(*node));
}

QByteArray KmlCreator::htmlDescription(const kml_node &n) const
{
    CNumericScope numeric;
    QByteArray rows;
    // Counted even when the rows are left out, since SvInView needs the number. The rows are built
    // first because that field stands above the satellite table.
    int rowCount = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &s = n.satellites.sates[i];
        if (!sate_listed(s))
            continue;
        ++rowCount;
        if (!includeSatellites)
            continue;
        const int c = gnss_sate_max_cn0(&s);
        // A C/N0 of 60 fills 80 per cent of the cell, in whole numbers: 45 gives 45 * 80 / 60 =
        // 60, and 50 gives 66.
        appendf(rows,
                "<tr><td>%c%d</td><td><div class='w3-light-grey'><div class='w3-container "
                "w3-left w3-%s' style='width:%d%%'>%d</div></div></td></tr>",
                gnss_constellation_letter(gnss_index_to_constellation(i)), s.prn,
                s.used ? "blue" : "grey", c * 80 / 60, c);
    }

    QByteArray text;
    text.reserve(1024 + rows.size());
    text += "<link rel=\"stylesheet\" href=\"";
    // Appended as plain text, as the name is: in a format string the %23 and %20 escapes would be
    // read as conversions.
    text += k_stylesheet;
    text += "\"><style>table{width:100%;border-collapse:collapse;}tr:nth-child(even){background-"
            "color: #e2e2e2;}</style><h3>";
    text += nameHtml;
    text += ":</h3><table border=1><tr><th>Time</th><td>";
    append_time(text, n);
    text += "</td></tr><tr><th>Date</th><td>";
    append_date(text, n);
    text += "</td></tr><tr><th>Latitude</th><td>";
    append_latitude(text, n);
    text += "</td></tr><tr><th>Longitude</th><td>";
    append_longitude(text, n);
    text += "</td></tr><tr><th>Altitude</th><td>";
    if (n.flags & KML_NODE_ALTITUDE)
        appendf(text, "%.1fm", n.altitude.altitude);
    else
        text += "NULL";
    text += "</td></tr><tr><th>HDOP</th><td>";
    if (n.flags & KML_NODE_HDOP)
        appendf(text, "%.1f", n.hdop);
    else
        text += "NULL";
    text += "</td></tr><tr><th>Speed</th><td>";
    // The stored speed is in knots: 10 give 5.14 m/s here and 18.52 km/h in the ASCII form.
    if (n.flags & KML_NODE_VELOCITY)
        appendf(text, "%.2fm/s", n.velocity.speed * 0.514444444);
    else
        text += "NULL";
    text += "</td></tr><tr><th>Heading</th><td>";
    if (n.flags & KML_NODE_VELOCITY)
        appendf(text, "%.2f\u00b0", double(n.velocity.course));
    else
        text += "NULL";
    text += "</td></tr><tr><th>SvInUse</th><td>";
    if (n.flags & KML_NODE_SV_IN_USE)
        appendf(text, "%d", n.num_sv_in_use);
    else
        text += "NULL";
    text += "</td></tr><tr><th>SvInView</th><td>";
    if (n.flags & KML_NODE_SATELLITES)
        appendf(text, "%d", rowCount);
    else
        text += "NULL";
    text += "</td></tr><tr><th>Quality</th><td>";
    if (n.flags & KML_NODE_QUALITY) {
        text += htmlChar(n.quality);
        appendf(text, "(%s)", gnss_fix_quality_name(n.quality));
    } else {
        text += "NULL";
    }
    text += "</td></tr><tr><th>FixMode</th><td>";
    if (n.flags & KML_NODE_MODE) {
        text += htmlChar(n.mode);
        appendf(text, "(%s)", gnss_fix_mode_name(n.mode));
    } else {
        text += "NULL";
    }
    text += "</td></tr></table>";
    if (includeSatellites && rowCount > 0) {
        text += "<h3>Satellites:</h3><table border=1><tr border=0><th "
                "style='width:20%'>PRN</th><th>CN0</th></tr>";
        text += rows;
        text += "</table>";
    }
    return cdata(text);
}

// Collects the satellite lines first, because their counts go into the SATE line above them.
// Altitude, HDOP and velocity stay blank when missing, where the HTML form says NULL.
QByteArray KmlCreator::asciiDescription(const kml_node &n) const
{
    CNumericScope numeric;
    QByteArray lines("\nSVID F C/N0\n");
    int rowCount = 0, usedCount = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &s = n.satellites.sates[i];
        if (!sate_listed(s))
            continue;
        ++rowCount;
        usedCount += s.used != 0;
        if (!includeSatellites)
            continue;
        const int c = gnss_sate_max_cn0(&s);
        appendf(lines, "%c%-3d %c %02d|%s\n",
                gnss_constellation_letter(gnss_index_to_constellation(i)), s.prn,
                s.used ? 'U' : ' ', c, gnss_cn0_bar(c));
    }
    // A reported number of satellites in use replaces the count of entries marked as used.
    if (n.flags & KML_NODE_SV_IN_USE)
        usedCount = n.num_sv_in_use;

    QByteArray text;
    text.reserve(512 + lines.size());
    text += "<body><pre style=\"font-family: Courier, Hack, Mono\">";
    text += nameHtml;
    text += "\n\n UTC: ";
    append_time(text, n);
    text += "\nDATE: ";
    append_date(text, n);
    text += "\n LAT: ";
    append_latitude(text, n);
    text += "\nLONG: ";
    append_longitude(text, n);
    text += "\n ALT: ";
    if (n.flags & KML_NODE_ALTITUDE)
        appendf(text, "%.1fm", n.altitude.altitude);
    text += "\nHDOP: ";
    if (n.flags & KML_NODE_HDOP)
        appendf(text, "%.1f", n.hdop);
    text += "\nVELO: ";
    if (n.flags & KML_NODE_VELOCITY)
        appendf(text, "%.2fkm/h %.2f\u00b0", n.velocity.speed * 1.852, double(n.velocity.course));
    appendf(text, "\nSATE: %d/%d\nFLAG: ", usedCount, rowCount);
    if (n.flags & KML_NODE_QUALITY) {
        text += htmlChar(n.quality);
        appendf(text, "(%s)", gnss_fix_quality_name(n.quality));
    } else if (n.flags & KML_NODE_MODE) {
        text += htmlChar(n.mode);
        appendf(text, "(%s)", gnss_fix_mode_name(n.mode));
    }
    text += "\n";
    if (n.flags & KML_NODE_STD)
        appendf(text, "ELLA: %.1fm/%.1fm/%.1fm\n", n.std_lat, n.std_long, n.std_alt);
    if (includeSatellites)
        text += lines;
    text += "</pre></body>";
    return cdata(text);
}

void KmlCreator::putNode(gnss_latlong latlong, QString icon, QString description)
{
    writeNode(latlong, icon.toUtf8().constData(), description.toUtf8());
}

void KmlCreator::writeNode(const gnss_latlong &latlong, const char *styleId,
                           const QByteArray &description)
{
    CNumericScope numeric;
    QByteArray text;
    text.reserve(160 + description.size());
    text += "<Placemark>\r\n\t<styleUrl>#";
    text += styleId;
    // KML puts longitude before latitude. Eight decimals of a degree are about a millimetre on the
    // ground.
    appendf(text,
            "</styleUrl>\r\n\t<Point>\r\n\t\t<coordinates>%.8f,%.8f</coordinates>\r\n\t</"
            "Point>\r\n\t<description>",
            latlong.lon, latlong.lat);
    // Inserted unescaped, so a description must bring its own CDATA wrapping, as those of both
    // description methods do.
    text += description;
    text += "</description>\r\n</Placemark>\r\n";
    write(text);
}

void KmlCreator::putLine(gnss_latlong p1, gnss_latlong p2)
{
    writeLine(p1, p2);
}

void KmlCreator::writeLine(const gnss_latlong &p1, const gnss_latlong &p2)
{
    CNumericScope numeric;
    QByteArray text;
    appendf(text,
            "<Placemark>\r\n\t<styleUrl>#line_style</styleUrl>\r\n\t<LineString>\r\n\t\t<"
            "coordinates>%.8f,%.8f %.8f,%.8f</coordinates>\r\n\t</LineString>\r\n</Placemark>\r\n",
            p1.lon, p1.lat, p2.lon, p2.lat);
    write(text);
}

void KmlCreator::putPoly(gnss_latlong latlong, double std_lat, double std_long,
                         gnss_latlong prev_latlong)
{
    CNumericScope numeric;
    const double lat = latlong.lat, lon = latlong.lon;
    gnss_latlong points[16];
    // Sixteen points, 22.5 degrees apart, counted from east towards north. A degree of latitude is
    // taken as 111000 m, and one of longitude shrinks with the cosine of the latitude: 11.1 m are
    // 0.0001 degrees northward, but 0.0002 degrees eastward at latitude 60, where the cosine is
    // 0.5.
    for (int k = 0; k < 16; ++k) {
        const double theta = 2 * k * 3.14159265358979323846 * 0.0625;
        points[k].lat = lat + std_lat / 111000 * std::sin(theta);
        points[k].lon =
            lon + std_long / 111000 / std::cos(lat * 0.017453292519943295) * std::cos(theta);
        points[k].valid = 1;
    }
    QByteArray text(
        "<Placemark>\r\n\t<styleUrl>#poly_style</styleUrl>\r\n\t<Polygon>\r\n\t\t<tessellate>1</"
        "tessellate>\r\n\t\t<outerBoundaryIs>\r\n\t\t\t<LinearRing>\r\n\t\t\t\t<coordinates>");
    // A ring must end where it starts: index 16 wraps to point 0, so 17 positions are written.
    for (int k = 0; k <= 16; ++k)
        appendf(text, "%.8f,%.8f,0 ", points[k % 16].lon, points[k % 16].lat);
    text += "</coordinates>\r\n\t\t\t</LinearRing>\r\n\t\t</outerBoundaryIs>\r\n\t</Polygon>\r\n</"
            "Placemark>\r\n";
    write(text);

    if (!prev_latlong.valid)
        return;
    const double dx = lon - prev_latlong.lon, dy = lat - prev_latlong.lat;
    qDebug("dx=%f, dy=%f", dx, dy);
    const double aEast = cross_weight(std_long), aNorth = cross_weight(std_lat);
    // The step (dx, dy) turned left by 90 degrees is (-dy, dx), so the smoothed pair points across
    // the track. Blending in earlier steps keeps jitter between close fixes from swinging the
    // line.
    const double east = aEast * crossEast - (1 - aEast) * dy;
    const double north = aNorth * crossNorth + (1 - aNorth) * dx;
    // A step of no finite size (a fix at infinity, say) would leave the
    // smoothed direction undefined for every later epoch: it is not taken in.
    if (std::isfinite(east) && std::isfinite(north)) {
        crossEast = east;
        crossNorth = north;
    }
    const double angle = std::atan2(crossNorth, crossEast);
    // Counts in the spacing of the points. atan2 gives n from -8 to 8, and the offsets 16 and 8
    // make both indices non-negative and opposite. A first step due north gives the angle pi and n
    // = 8, so the line joins points 8 and 0, west to east.
    const int n = int(angle / 0.39269908169872414);
    qDebug("Angle = %f, N = %d", angle, n);
    writeLine(points[(n + 16) % 16], points[(n + 8) % 16]);
}

void KmlCreator::writeEpoch()
{
    // An epoch without a position leaves no mark, and lastLatlong stays, so the next line spans
    // the gap.
    if (!(node.flags & KML_NODE_LATLONG))
        return;
    if (lastLatlong.valid)
        writeLine(lastLatlong, node.latlong);
    // "nan" or "inf" in a GST field draws no ellipse: it has no size.
    if (includeErrors && (node.flags & KML_NODE_STD) && std::isfinite(node.std_lat) &&
        std::isfinite(node.std_long))
        putPoly(node.latlong, node.std_lat, node.std_long, lastLatlong);
    char styleId[32];
    if (caq)
        std::snprintf(styleId, sizeof styleId, "mark_%s", kml_quality_name(node.quality));
    else
        std::snprintf(styleId, sizeof styleId, "placemark_style");
    writeNode(node.latlong, styleId, asciiLite ? asciiDescription(node) : htmlDescription(node));
    // Set last, because the line and the cross line above need the position before this one.
    lastLatlong = node.latlong;
}

void KmlCreator::clearNode()
{
    // Clears only what lies in front of the satellite table, so a new field of the node belongs
    // there or needs clearing of its own.
    std::memset(&node, 0, offsetof(kml_node, satellites));
    for (int w = 0; w < int(std::size(nodeSatellites)); ++w) {
        // Zeroes just the entries onGnssSatellites marked, not the whole table at each epoch. Each
        // round drops the lowest set bit, and the loop test keeps zero from __builtin_ctz, whose
        // result is undefined for it. The value 5 in word 1 means entries 32 and 34.
        for (uint32_t bits = nodeSatellites[w]; bits; bits &= bits - 1) {
            const int i = w * 32 + __builtin_ctz(bits);
            std::memset(&node.satellites.sates[i], 0, sizeof(gnss_sate));
        }
        nodeSatellites[w] = 0;
    }
}

void KmlCreator::onGnssTime(gnss_time time)
{
    // A repeated or barely changed time stays in the open epoch. lastTime moves only when a time
    // is accepted, so small steps add up: of the differences 0.2, 0.4 and 0.6 the third opens a
    // new epoch. Values count towards the time accepted last, so a time must arrive ahead of the
    // values that belong to it.
    if (!time.valid || gnss_time_abs_diff(lastTime, time) <= 0.5)
        return;
    writeEpoch();
    clearNode();
    node.time = time;
    node.flags = KML_NODE_TIME;
    lastTime = time;
}

void KmlCreator::onGnssLatlong(gnss_latlong latlong)
{
    if (latlong.valid)
        take_first(node, KML_NODE_LATLONG, node.latlong, latlong);
}

void KmlCreator::onGnssAltitude(gnss_altitude altitude)
{
    if (altitude.valid)
        take_first(node, KML_NODE_ALTITUDE, node.altitude, altitude);
}

void KmlCreator::onGnssVelocity(gnss_velocity velocity)
{
    if (velocity.valid)
        take_first(node, KML_NODE_VELOCITY, node.velocity, velocity);
}

void KmlCreator::onGnssDate(gnss_date date)
{
    if (date.valid)
        take_first(node, KML_NODE_DATE, node.date, date);
}

void KmlCreator::onGnssHDOP(double hdop)
{
    // A plain number carries no valid flag, so the first one of the epoch is taken whatever it is.
    take_first(node, KML_NODE_HDOP, node.hdop, hdop);
}

void KmlCreator::onNumSvInUse(int numSvInUse)
{
    take_first(node, KML_NODE_SV_IN_USE, node.num_sv_in_use, int32_t(numSvInUse));
}

void KmlCreator::onGnssFixQuality(fix_quality quality)
{
    take_first(node, KML_NODE_QUALITY, node.quality, printable_or_question(quality));
}

void KmlCreator::onGnssFixMode(fix_mode fixmode)
{
    take_first(node, KML_NODE_MODE, node.mode, printable_or_question(fixmode));
}

void KmlCreator::onGnssSatellites(const gnss_sate_table &satetable)
{
    // Set even when the table lists nothing, so that SvInView shows 0 instead of NULL.
    node.flags |= KML_NODE_SATELLITES;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const gnss_sate &s = satetable.sates[i];
        if (!sate_listed(s))
            continue;
        // Reports of one epoch are merged: a listed entry replaces the earlier one, an unlisted
        // one leaves it. The bit lets clearNode find the entry again; entry 37 is bit 5 of word 1.
        node.satellites.sates[i] = s;
        nodeSatellites[i / 32] |= 1u << (i % 32);
    }
}

void KmlCreator::onGnssStd(double dlat, double dlong, double dalt)
{
    // The three values share one flag, so they are taken together or not at all.
    if (node.flags & KML_NODE_STD)
        return;
    node.std_lat = dlat;
    node.std_long = dlong;
    node.std_alt = dalt;
    node.flags |= KML_NODE_STD;
}

// Once connected, the parser's signals fill and write the epochs; begin, setStyle and end stay
// with the caller.
void nmea_to_kml_connect(NmeaParser *p, KmlCreator *w)
{
    QObject::connect(p, &NmeaParser::broadcastGnssLatlong, w, &KmlCreator::onGnssLatlong);
    QObject::connect(p, &NmeaParser::broadcastGnssTime, w, &KmlCreator::onGnssTime);
    QObject::connect(p, &NmeaParser::broadcastGnssAltitude, w, &KmlCreator::onGnssAltitude);
    QObject::connect(p, &NmeaParser::broadcastGnssVelocity, w, &KmlCreator::onGnssVelocity);
    QObject::connect(p, &NmeaParser::broadcastGnssDate, w, &KmlCreator::onGnssDate);
    QObject::connect(p, &NmeaParser::broadcastGnssHDop, w, &KmlCreator::onGnssHDOP);
    QObject::connect(p, &NmeaParser::broadcastNumSvInUse, w, &KmlCreator::onNumSvInUse);
    QObject::connect(p, &NmeaParser::broadcastGnssFixQuality, w, &KmlCreator::onGnssFixQuality);
    QObject::connect(p, &NmeaParser::broadcastGnssFixMode, w, &KmlCreator::onGnssFixMode);
    QObject::connect(p, &NmeaParser::broadcastGnssStd, w, &KmlCreator::onGnssStd);
    QObject::connect(p, &NmeaParser::broadcastGnssSatellites, w, &KmlCreator::onGnssSatellites);
}
