#ifndef SIGNEDDEGREESPINBOX_H
#define SIGNEDDEGREESPINBOX_H

// The whole degrees of an angle between -1 and 0 are a negative zero: the
// minutes and seconds beside them carry no sign of their own, so the degrees
// box must keep, show ("-0") and read back that sign, or a point just south
// of the equator or west of Greenwich jumps hemisphere.

#include <QDoubleSpinBox>

class SignedDegreeSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit SignedDegreeSpinBox(QWidget *parent = nullptr);

    // Like setValue and value, but a negative zero survives.
    void setSignedValue(double value);
    double signedValue() const;

protected:
    QString textFromValue(double value) const override;

private:
    bool m_negativeZero = false;
};

#endif // SIGNEDDEGREESPINBOX_H
