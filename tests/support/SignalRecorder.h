#ifndef SIGNALRECORDER_H
#define SIGNALRECORDER_H

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

// Connects to every signal of a QObject through its meta-object and logs each
// emission in order: the signal's name, its arguments as values and a text
// line "name(arg, arg)" made at emission time, so arguments that are only
// valid during the emission (spans into a parser's buffer) can be asserted
// afterwards. Argument types without a registered formatter are shown by
// QVariant's own conversion to text, or by their type name.
class SignalRecorder : public QObject
{
public:
    struct Record
    {
        QByteArray name;
        QVariantList args;
        QString text;
    };
    using Formatter = std::function<QString(const void *value)>;

    explicit SignalRecorder(QObject *source, QObject *parent = nullptr);

    // Formatters are shared by every recorder of the process.
    static void setFormatter(QMetaType type, Formatter formatter);
    template <typename T> static void setFormatter(std::function<QString(const T &)> f)
    {
        setFormatter(QMetaType::fromType<T>(),
                     [f](const void *v) { return f(*static_cast<const T *>(v)); });
    }
    static QString format(QMetaType type, const void *value);

    const QList<Record> &records() const { return m_records; }
    QList<QByteArray> names() const;
    QStringList texts() const;
    int count(const QByteArray &name) const;
    // The last record of that signal; an empty record when there is none.
    Record last(const QByteArray &name) const;
    void clear() { m_records.clear(); }

    int qt_metacall(QMetaObject::Call call, int id, void **argv) override;

    // Connects every signal of source to receiver's method firstSlot + n,
    // n counting from the first slot's number `taken` on, in the order of
    // the returned signals; a receiver that overrides qt_metacall gets them
    // by those numbers.
    static QList<QMetaMethod> connectEverySignal(QObject *source, QObject *receiver, int taken = 0);

private:
    QList<QMetaMethod> m_signals;
    QList<Record> m_records;
};

#endif // SIGNALRECORDER_H
