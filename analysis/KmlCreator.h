#ifndef KMLCREATOR_H
#define KMLCREATOR_H

#include "WholeFileWriter.h"
#include "gnss_types.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QObject>
#include <QString>

#include <cstdint>

// Which fields of a kml_node hold a value.
enum : uint32_t
{
    KML_NODE_LATLONG = 0x001,
    KML_NODE_TIME = 0x002,
    KML_NODE_DATE = 0x004,
    KML_NODE_VELOCITY = 0x008,
    KML_NODE_ALTITUDE = 0x010,
    KML_NODE_HDOP = 0x020,
    KML_NODE_SV_IN_USE = 0x040,
    KML_NODE_QUALITY = 0x080,
    KML_NODE_MODE = 0x100,
    KML_NODE_SATELLITES = 0x200,
    KML_NODE_STD = 0x400
};

// One epoch as the generic GNSS signals deliver it. A field means something
// only while its bit in flags is set; a zero-filled node is the empty epoch.
struct kml_node
{
    uint32_t flags;
    gnss_latlong latlong;
    gnss_altitude altitude;
    gnss_time time;
    gnss_date date;
    gnss_velocity velocity;
    double hdop;
    double std_lat, std_long, std_alt; // metres
    int32_t num_sv_in_use;
    fix_quality quality;
    fix_mode mode;
    gnss_sate_table satellites;
};

static_assert(std::is_trivially_copyable_v<kml_node>);

// KML's aabbggrr colour text in upper-case hexadecimal.
QString kmlColor(const QColor &color);
// The name a fix quality gives its placemark style, "mark_" + name.
const char *kml_quality_name(fix_quality quality);

// Streams one KML document from the generic GNSS signals of one NMEA log: a
// point placemark per epoch, the track between them and, on request, an error
// ellipse with a cross line. It holds one epoch at a time, so a log of any
// length converts in constant memory.
class KmlCreator : public QObject
{
    Q_OBJECT

public:
    KmlCreator(const QString &fileName, bool includeSatellites, bool asciiLite, bool includeErrors,
               const QString &name, QObject *parent = nullptr);
    // Writes the document to device instead (a buffer, say), which must
    // outlive the creator; begin() opens it for writing unless it is open.
    KmlCreator(QIODevice *device, bool includeSatellites, bool asciiLite, bool includeErrors,
               const QString &name, QObject *parent = nullptr);
    ~KmlCreator() override;

    // Writes the two closing lines, without the epoch still open, and closes
    // the file: what a stopped conversion keeps is still a well-formed
    // document. The file takes its name here, and only when every write went
    // through; a creator destroyed before leaves no file behind.
    void closeDocument();
    // True once any write to the document failed (a full disk, say).
    bool writeFailed() const { return failed; }

public Q_SLOTS:
    bool begin();
    void end();
    void setStyle(QColor color, int icon_type, bool caq);
    void setHead(QColor color, QString url);
    void setHead2(QString url);
    QString iconUrl(int icon_type);
    QString getDescription(kml_node *node);
    QString getDescriptionAsciiLite(kml_node *node);
    void putNode(gnss_latlong latlong, QString icon, QString description);
    void putPoly(gnss_latlong latlong, double std_lat, double std_long, gnss_latlong prev_latlong);
    void putLine(gnss_latlong p1, gnss_latlong p2);
    void onGnssLatlong(gnss_latlong latlong);
    void onGnssTime(gnss_time time);
    void onGnssAltitude(gnss_altitude altitude);
    void onGnssVelocity(gnss_velocity velocity);
    void onGnssDate(gnss_date date);
    void onGnssHDOP(double hdop);
    void onNumSvInUse(int numSvInUse);
    void onGnssFixQuality(fix_quality quality);
    void onGnssFixMode(fix_mode fixmode);
    void onGnssSatellites(const gnss_sate_table &satetable);
    void onGnssStd(double dlat, double dlong, double dalt);

private:
    void writeEpoch();
    void clearNode();
    QByteArray htmlDescription(const kml_node &n) const;
    QByteArray asciiDescription(const kml_node &n) const;
    void writeNode(const gnss_latlong &latlong, const char *styleId, const QByteArray &description);
    void writeLine(const gnss_latlong &p1, const gnss_latlong &p2);
    void writeClosingLines();
    void write(const QByteArray &text);
    void flushOut();

    WholeFileWriter file;
    QIODevice *device; // the file's device once begun, or the device given
    kml_node node;
    gnss_time lastTime;
    gnss_latlong lastLatlong;
    bool includeSatellites;
    bool asciiLite;
    bool includeErrors;
    bool caq = false;
    QString name;
    double crossEast = 0;
    double crossNorth = 0;

    QByteArray nameHtml; // name, HTML-escaped, UTF-8
    QByteArray out;      // written text not yet handed to the file
    // The satellite entries the node holds, one bit per table index: clearing
    // an epoch touches these instead of the whole 82 KB table.
    uint32_t nodeSatellites[(GNSS_SATE_TABLE_SIZE + 31) / 32] = {};
    bool failed = false;
};

class NmeaParser;

// Feeds a writer from a parser's generic GNSS signals: the eleven direct
// connections every conversion makes.
void nmea_to_kml_connect(NmeaParser *parser, KmlCreator *writer);

#endif // KMLCREATOR_H
