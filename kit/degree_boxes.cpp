/*
 * Splits a coordinate over three boxes and joins them again; reading takes no format, since the
 * boxes a format leaves out were set to 0.
 */
#include "degree_boxes.h"

#include "SignedDegreeSpinBox.h"
#include "gnss_format.h"

void degree_boxes_show(int format, double value, SignedDegreeSpinBox *degrees,
                       QDoubleSpinBox *minutes, QDoubleSpinBox *seconds)
{
    // Any format but 1 and 2 leaves the whole value in the degree box.
    double d = value, m = 0, s = 0;
    if (format == 1)
        gnss_degrees_to_dm(value, &d, &m);
    else if (format == 2)
        gnss_degrees_to_dms(value, &d, &m, &s);
    degrees->setSignedValue(d);
    minutes->setValue(m);
    seconds->setValue(s);
}

double degree_boxes_value(const SignedDegreeSpinBox *degrees, const QDoubleSpinBox *minutes,
                          const QDoubleSpinBox *seconds)
{
    return gnss_dms_to_degrees(degrees->signedValue(), minutes->value(), seconds->value());
}
