// Every log pane keeps its newest line in sight while the user leaves it at
// its end, whatever takes some of its height meanwhile (a note under it, a
// horizontal scroll bar, a smaller window), and stays where the user
// scrolled it otherwise, until the user is back at the end.
#include "AGNSSView.h"
#include "GNAView.h"
#include "K2RnxDlg.h"
#include "NmeaView.h"
#include "NtripView.h"
#include "follow_probe.h"
#include "window_test_support.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

class TestLogPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsUnlessScrolledAway_data();
    void followsUnlessScrolledAway();

private:
    std::unique_ptr<ScratchWorkDir> m_work;
};

using LogPaneMaker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(LogPaneMaker)

void TestLogPanes::initTestCase()
{
    m_work = std::make_unique<ScratchWorkDir>();
}

void TestLogPanes::followsUnlessScrolledAway_data()
{
    QTest::addColumn<LogPaneMaker>("make");
    QTest::addColumn<QString>("pane");
    QTest::newRow("AGNSS log") << LogPaneMaker([] { return new AGNSSView; })
                               << "plainTextEdit";
    QTest::newRow("NTRIP log") << LogPaneMaker([] { return new NtripView; })
                               << "plainTextEdit";
    QTest::newRow("NMEA errors") << LogPaneMaker([] { return new NmeaView; })
                                 << "plainTextEditErrors";
    QTest::newRow("analysis program's output")
        << LogPaneMaker([] { return new GNAView; }) << "plainTextEditStdout";
    QTest::newRow("RINEX converter's output")
        << LogPaneMaker([] { return new K2RnxDlg; }) << "plainTextEditOutput";
}

void TestLogPanes::followsUnlessScrolledAway()
{
    QFETCH(LogPaneMaker, make);
    QFETCH(QString, pane);
    std::unique_ptr<QWidget> view(make());
    view->resize(700, 500);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *log = view->findChild<QPlainTextEdit *>(pane);
    QVERIFY(log);
    // The pane shows its tab, if it lies on one.
    for (QWidget *w = log; w != view.get(); w = w->parentWidget())
        w->show();
    log->setFixedHeight(160);
    int line = 0;
    const auto add = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            log->appendPlainText(QStringLiteral("line %1").arg(++line));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    QScrollBar *bar = log->verticalScrollBar();
    add(100);
    QVERIFY(bar->maximum() > 0);
    QVERIFY(follow_text_newest_in_sight(log));

    // Something else takes half the pane's height: the newest line stays
    // in sight, then and as lines go on coming.
    log->setFixedHeight(80);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_COMPARE(log->height(), 80);
    QVERIFY(follow_text_newest_in_sight(log));
    add(1);
    QVERIFY(follow_text_newest_in_sight(log));

    // Scrolled up by the user: kept there, whatever comes or changes.
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    add(20);
    log->setFixedHeight(160);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    add(1);
    QCOMPARE(bar->value(), kept);
    QVERIFY(!follow_text_newest_in_sight(log));

    // Back at the end: followed again.
    bar->setValue(bar->maximum());
    log->setFixedHeight(80);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_COMPARE(log->height(), 80);
    add(1);
    QVERIFY(follow_text_newest_in_sight(log));
}

QTEST_MAIN(TestLogPanes)
#include "tst_logpanes.moc"
