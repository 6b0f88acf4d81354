#include "plots_opt.h"

#include <cstring>

void plots_opt_defaults(plots_opt *opt)
{
    opt->speed_unit = 1;
    opt->bearing_range_type = 0;
    opt->latlong_format = 0;
    opt->lat_ref = 30.0;
    opt->lat_range = 50.0;
    opt->lat_band_on = 0;
    opt->lon_ref = 120.0;
    opt->lon_range = 50.0;
    opt->lon_band_on = 0;
    opt->alt_ref = 0.0;
    opt->alt_range = 50.0;
    opt->alt_band_on = 0;
    opt->speed_ref = 0.0;
    opt->speed_range = 30.0;
    opt->speed_band_on = 0;
    opt->bearing_ref = 0.0;
    opt->bearing_range = 20.0;
    opt->bearing_band_on = 0;
}

bool plots_opt_from_bytes(const QByteArray &bytes, plots_opt *opt)
{
    if (bytes.size() != PLOTS_OPT_SIZE)
        return false;
    std::memcpy(opt, bytes.constData(), PLOTS_OPT_SIZE);
    return true;
}

QByteArray plots_opt_to_bytes(const plots_opt &opt)
{
    return QByteArray(reinterpret_cast<const char *>(&opt), PLOTS_OPT_SIZE);
}
