// The rate a network link has lately drained at, from looks at what it has
// passed on: only while bytes waited, over the latest busy seconds.
#include "LinkDrainRate.h"

#include <QTest>

class TestLinkDrainRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rate_data();
    void rate();
};

namespace {

// A stretch of looks every step ms: so many bytes a second drained, and
// whether bytes waited meanwhile.
struct Stretch
{
    qint64 ms;
    qint64 perSecond;
    bool waiting;
};

} // namespace

Q_DECLARE_METATYPE(QList<Stretch>)

void TestLinkDrainRate::rate_data()
{
    QTest::addColumn<QList<Stretch>>("stretches");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("rate");
    const qint64 first = LinkDrainRate::FirstRate;
    QTest::newRow("nothing seen") << QList<Stretch>{} << 10 << first;
    QTest::newRow("idle tells nothing") << QList<Stretch>{{5000, 100, false}} << 10 << first;
    QTest::newRow("too short a busy spell")
        << QList<Stretch>{{LinkDrainRate::LeastBusyMs - 20, 500000, true}} << 10 << first;
    QTest::newRow("a 9600-baud reader") << QList<Stretch>{{5000, 960, true}} << 100 << qint64(960);
    QTest::newRow("fast, then slow: the latest seconds count")
        << QList<Stretch>{{4000, 50000, true}, {LinkDrainRate::WindowMs + 100, 960, true}} << 100
        << qint64(960);
    QTest::newRow("idle between busy spells is left out")
        << QList<Stretch>{{1000, 2000, true}, {5000, 0, false}, {1000, 2000, true}} << 10
        << qint64(2000);
}

void TestLinkDrainRate::rate()
{
    QFETCH(QList<Stretch>, stretches);
    QFETCH(int, step);
    QFETCH(qint64, rate);
    LinkDrainRate drain;
    qint64 now = 5000;
    qint64 drained = 0;
    for (const Stretch &s : stretches) {
        // The state of a span is what was seen at its start.
        drain.look(now, drained, s.waiting);
        for (qint64 t = step; t <= s.ms; t += step) {
            drained += s.perSecond * step / 1000;
            drain.look(now + t, drained, s.waiting);
        }
        now += s.ms;
    }
    QCOMPARE(drain.rate(), rate);
    drain.reset();
    QCOMPARE(drain.rate(), LinkDrainRate::FirstRate);
}

QTEST_GUILESS_MAIN(TestLinkDrainRate)
#include "tst_linkdrainrate.moc"
