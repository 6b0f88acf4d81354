#ifndef CONFIGUREFILL_H
#define CONFIGUREFILL_H

// Filling the configuration pages from the receiver's answers.
//
// Answers may repeat many times a second (a recording replayed at full
// speed carries them every epoch). Setting a spin box formats, lays out and
// announces its text even when the value stays, so a value that is already
// shown is left alone.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <cmath>

namespace configure_fill {

inline void fill(QSpinBox *spin, int value)
{
    if (spin->value() != value)
        spin->setValue(value);
}

inline void fill(QDoubleSpinBox *spin, double value)
{
    if (spin->value() != value)
        spin->setValue(value);
}

inline void fill(QCheckBox *box, bool checked)
{
    if (box->isChecked() != checked)
        box->setChecked(checked);
}

// An answer's value as the spin box would clamp it. Clamping before the
// conversion keeps a huge or infinite value from overflowing the int; a NaN
// has no place in the range and leaves the box as it is.
inline void fillClamped(QSpinBox *spin, double value)
{
    if (std::isnan(value))
        return;
    value = qBound(double(spin->minimum()), value, double(spin->maximum()));
    fill(spin, int(std::trunc(value)));
}

// A real value from an answer as the box would hold it: clamped to its range
// and rounded to its decimals, so a value repeated every epoch is not set
// again. A NaN leaves the box as it is.
inline void fillReal(QDoubleSpinBox *spin, double value)
{
    if (std::isnan(value))
        return;
    const double scale = std::pow(10.0, spin->decimals());
    value = qBound(spin->minimum(), value, spin->maximum());
    if (std::abs(value) * scale < 1e15)
        value = std::round(value * scale) / scale;
    fill(spin, value);
}

} // namespace configure_fill

#endif // CONFIGUREFILL_H
