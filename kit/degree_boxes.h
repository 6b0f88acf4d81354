#ifndef DEGREE_BOXES_H
#define DEGREE_BOXES_H

// One coordinate in a degree, a minute and a second box, in one of the three
// "LatLongFormat" formats: 0 decimal degrees, 1 degrees and decimal minutes,
// 2 degrees, minutes and seconds. Boxes a format does not use hold 0; the
// sign travels in the degree box, a negative zero included.

class QDoubleSpinBox;
class SignedDegreeSpinBox;

void degree_boxes_show(int format, double value, SignedDegreeSpinBox *degrees,
                       QDoubleSpinBox *minutes, QDoubleSpinBox *seconds);
double degree_boxes_value(const SignedDegreeSpinBox *degrees, const QDoubleSpinBox *minutes,
                          const QDoubleSpinBox *seconds);

#endif // DEGREE_BOXES_H
