#ifndef KML_TEST_SUPPORT_H
#define KML_TEST_SUPPORT_H

// Helpers for the KML tests: NMEA fixture logs made with nmea_make_sentence,
// and xmllint run as a process on the documents they turn into.

#include <QByteArray>
#include <QString>

struct kml_fixture
{
    int hz = 1;
    int epochs = 3;
    int startMs = 12 * 3600 * 1000; // time of day of the first fix
    char quality = '1';             // GGA quality character; 0 leaves the field empty
    char mode = 'A';                // RMC mode letter
    bool gst = false;
    bool gsv = false;
};

// Per fix: GGA, RMC, then GST and one GPS GSV group when asked. The position
// moves north-east by a few metres per fix.
QByteArray kml_fixture_log(const kml_fixture &f);

// The text of a file, or an empty array.
QByteArray kml_read(const QString &path);
// True when xmllint finds the document well-formed; errors gets its output.
bool kml_well_formed(const QString &path, QString *errors = nullptr);
// The number an XPath count() expression gives on the document, -1 on error.
int kml_count(const QString &path, const char *xpath);
// Point placemarks of a document.
inline int kml_points(const QString &path)
{
    return kml_count(path, "count(//Placemark[Point])");
}

#endif // KML_TEST_SUPPORT_H
