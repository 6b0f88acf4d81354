#include "SignedDegreeSpinBox.h"

#include <QLineEdit>
#include <cmath>

SignedDegreeSpinBox::SignedDegreeSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // Typing decides the sign of a zero; any other value carries its own.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_negativeZero = text.trimmed().startsWith(locale().negativeSign()) ||
                         text.trimmed().startsWith(QLatin1Char('-'));
    });
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (v != 0.0)
            m_negativeZero = false;
    });
}

void SignedDegreeSpinBox::setSignedValue(double value)
{
    m_negativeZero = value == 0.0 && std::signbit(value);
    setValue(value);
    // setValue drops the sign of a zero and skips an unchanged value; the
    // text must still follow the sign.
    lineEdit()->setText(textFromValue(this->value()) + suffix());
}

double SignedDegreeSpinBox::signedValue() const
{
    const double v = value();
    if (v == 0.0)
        return m_negativeZero ? -0.0 : 0.0;
    return v;
}

QString SignedDegreeSpinBox::textFromValue(double value) const
{
    QString text = QDoubleSpinBox::textFromValue(value);
    if (value == 0.0 && m_negativeZero && !text.startsWith(locale().negativeSign()))
        text.prepend(locale().negativeSign());
    return text;
}
