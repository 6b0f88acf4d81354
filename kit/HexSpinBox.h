#ifndef HEXSPINBOX_H
#define HEXSPINBOX_H

#include <QSpinBox>

// Spin box for a 32-bit value shown and typed in hexadecimal behind "0x".
// The value is the signed reading of the 32 bits, so 0xFFFFFFFF is -1.
class HexSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit HexSpinBox(QWidget *parent = nullptr);
    ~HexSpinBox() override;

    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};

#endif
