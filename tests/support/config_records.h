#ifndef CONFIG_RECORDS_H
#define CONFIG_RECORDS_H

// Records a receiver holds for the configuration view's binary pages, as
// payload hex, and what each page shows once it has read one
// ("objectName=value", as config_test_get gives it). The CFG-TMODE doubles
// lie at offsets 4, 12 and 20.

#include <QStringList>

namespace config_records {

extern const char kPort[];
extern const QStringList kPortShown;
extern const char kTp[];
extern const QStringList kTpShown;
extern const char kTModeUserLocation[];
extern const QStringList kTModeUserLocationShown;
extern const char kNavX[];
extern const QStringList kNavXShown;
extern const char kTpx[];
extern const QStringList kTpxShown;
extern const char kNavLmt[];
extern const QStringList kNavLmtShown;
extern const QStringList kTpGrpShown;

} // namespace config_records

#endif
