/*
 * Records the signals of an object without knowing its class. The constructor connects each signal
 * to a slot number that no real method has, and keeps the signals in that same order. An emission
 * then arrives in qt_metacall(), where the number leads back to the signal, whose arguments are
 * copied and turned into text by format(). The query methods only read the resulting list.
 */
#include "SignalRecorder.h"

#include <QHash>

namespace {
QHash<int, SignalRecorder::Formatter> &formatters()
{
    // Made on first use, so a formatter can be set before any recorder exists.
    static QHash<int, SignalRecorder::Formatter> table;
    return table;
}
} // namespace

SignalRecorder::SignalRecorder(QObject *source, QObject *parent) : QObject(parent)
{
    m_signals = connectEverySignal(source, this);
}

QList<QMetaMethod> SignalRecorder::connectEverySignal(QObject *source, QObject *receiver, int taken)
{
    const QMetaObject *meta = source->metaObject();
    // Slot numbers beyond QObject's own methods are the receiver's, one per
    // signal of the source; its qt_metacall receives them.
    const int firstSlot = QObject::staticMetaObject.methodCount() + taken;
    QList<QMetaMethod> connected;
    // Starts at 0, so inherited signals such as destroyed() are connected too.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // A direct connection runs inside the emission, while the argument pointers are still
        // valid.
        if (!QMetaObject::connect(source, i, receiver, firstSlot + int(connected.size()),
                                  Qt::DirectConnection))
            qFatal("cannot connect %s", method.methodSignature().constData());
        connected.append(method);
    }
    return connected;
}

void SignalRecorder::setFormatter(QMetaType type, Formatter formatter)
{
    // A second formatter for the same type replaces the first.
    formatters().insert(type.id(), std::move(formatter));
}

QString SignalRecorder::format(QMetaType type, const void *value)
{
    const auto it = formatters().constFind(type.id());
    // Looked up first, so a registered formatter also overrides the built-in cases below.
    if (it != formatters().constEnd())
        return (*it)(value);
    switch (type.id()) {
    case QMetaType::Char: {
        const char c = *static_cast<const char *>(value);
        return c ? QString(QLatin1Char(c)) : QStringLiteral("NUL");
    }
    case QMetaType::Double:
        // Twelve digits hide rounding noise: 0.1 + 0.2 is shown as 0.3.
        return QString::number(*static_cast<const double *>(value), 'g', 12);
    case QMetaType::Float:
        return QString::number(*static_cast<const float *>(value), 'g', 7);
    case QMetaType::QByteArray:
        return QString::fromLatin1(*static_cast<const QByteArray *>(value));
    default:
        break;
    }
    const QVariant v(type, value);
    if (v.canConvert<QString>())
        return v.toString();
    return QString::fromLatin1(type.name());
}

QList<QByteArray> SignalRecorder::names() const
{
    QList<QByteArray> out;
    for (const Record &r : m_records)
        out.append(r.name);
    return out;
}

QStringList SignalRecorder::texts() const
{
    QStringList out;
    for (const Record &r : m_records)
        out.append(r.text);
    return out;
}

int SignalRecorder::count(const QByteArray &name) const
{
    int n = 0;
    for (const Record &r : m_records)
        n += r.name == name;
    return n;
}

SignalRecorder::Record SignalRecorder::last(const QByteArray &name) const
{
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it)
        if (it->name == name)
            return *it;
    // Its name is empty, which tells it from a real record.
    return Record();
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void **argv)
{
    // QObject takes its own methods and subtracts their count from the rest, so what remains is an
    // index into m_signals: the third connected signal arrives here as 2. A negative result means
    // the call was already handled.
    id = QObject::qt_metacall(call, id, argv);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size()) {
        const QMetaMethod &method = m_signals.at(id);
        Record record;
        record.name = method.name();
        QStringList parts;
        for (int i = 0; i < method.parameterCount(); ++i) {
            const QMetaType type = method.parameterMetaType(i);
            // argv[0] is the place for a return value, so the arguments start at 1.
            record.args.append(QVariant(type, argv[i + 1]));
            parts.append(format(type, argv[i + 1]));
        }
        record.text = QString::fromLatin1(record.name) + QLatin1Char('(') +
                      parts.join(QLatin1String(", ")) + QLatin1Char(')');
        m_records.append(record);
    }
    // Negative tells the caller that the call has been dealt with.
    return -1;
}
