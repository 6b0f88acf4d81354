/*
 * Makes a QSpinBox cover all 32-bit patterns by reading text as unsigned and storing the same bits
 * as int.
 */
#include "HexSpinBox.h"

#include <limits>

HexSpinBox::HexSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setPrefix(QStringLiteral("0x"));
    setDisplayIntegerBase(16);
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

HexSpinBox::~HexSpinBox() = default;

QValidator::State HexSpinBox::validate(QString &input, int &pos) const
{
    QString copy = input;
    if (copy.startsWith(QLatin1String("0x")))
        copy.remove(0, 2);
    const QString trimmed = copy.trimmed();
    // Moves the cursor back by the spaces removed: "0x 1f" becomes "0x1F" and pos drops by 1.
    pos -= copy.size() - trimmed.size();
    if (trimmed.isEmpty())
        return QValidator::Intermediate;
    input = QStringLiteral("0x") + trimmed.toUpper();
    bool ok = false;
    // Parsing in 64 bits lets nine digits such as 100000000 be refused instead of wrapping.
    const qulonglong value = trimmed.toULongLong(&ok, 16);
    return ok && value <= 0xFFFFFFFFull ? QValidator::Acceptable : QValidator::Invalid;
}

int HexSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    // Base 16 accepts the "0x" prefix. "0x80000000" gives 2147483648, stored as -2147483648.
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok || value > 0xFFFFFFFFull)
        return 0;
    return static_cast<int>(static_cast<quint32>(value));
}

QString HexSpinBox::textFromValue(int value) const
{
    return QString::asprintf("%08X", static_cast<quint32>(value));
}
