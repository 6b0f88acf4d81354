// With every view open and tiled, in English and Chinese, in a window of
// 1024 x 768 and of 1600 x 1000, the sentences a user must read under a
// view's controls are whole: in sight within the view's tile, wrapped where
// they wrap, or shortened with the whole text in their tool tip. Tiles
// there are narrower than the views' content, which scrolls across.
#include "ConfigureView.h"
#include "LinkNotTakingNote.h"
#include "MainWindow.h"
#include "NtripView.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

#include <memory>

class TestTiledLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sentencesWholeInTheirTile_data();
    void sentencesWholeInTheirTile();

private:
    QTranslator m_translator;
    std::unique_ptr<ScratchWorkDir> m_work;
};

namespace {

void settleTiledLines()
{
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Scrolls the view that shows label down to it and across to where it
// begins, as the user does to read it, and gives the width of it then in
// sight.
int tiledLineSight(QLabel *label)
{
    const QRect room = label->contentsRect();
    for (QWidget *p = label->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            const QWidget *port = area->viewport();
            area->ensureWidgetVisible(label);
            QScrollBar *across = area->horizontalScrollBar();
            across->setValue(across->value() + label->mapTo(port, room.topLeft()).x());
            settleTiledLines();
            return qBound(0, port->width() - label->mapTo(port, room.topLeft()).x(),
                          room.width());
        }
    return room.width();
}

} // namespace

void TestTiledLines::initTestCase()
{
    m_work = std::make_unique<ScratchWorkDir>();
    screenshot_appearance();
}

void TestTiledLines::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestTiledLines::sentencesWholeInTheirTile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    for (const char *language : {"zh", "en"})
        for (const QSize window : {QSize(1024, 768), QSize(1600, 1000)})
            QTest::addRow("%s, %dx%d", language, window.width(), window.height())
                << QString::fromLatin1(language) << window;
}

void TestTiledLines::sentencesWholeInTheirTile()
{
    QFETCH(QString, language);
    QFETCH(QSize, window);
    QCoreApplication::removeTranslator(&m_translator);
    QSettings().setValue(QStringLiteral("Language"), language);
    setupAppearance(m_translator);
    MainWindow main;
    main.resize(window);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                  Q_ARG(int, ViewFactory::rowAt(i).id));
    main.findChild<QMdiArea *>()->tileSubWindows();

    // A file sending cut off, and the receiver server not taking data.
    auto *config = main.findChild<ConfigureView *>();
    QVERIFY(config);
    config->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
        ->setCurrentWidget(config->findChild<QWidget *>(QStringLiteral("pageSendFile")));
    auto *sendLine = config->findChild<QLabel *>(QStringLiteral("labelSendFileLog"));
    sendLine->setText(QCoreApplication::translate("ConfigureView",
                                                  "Connection to the receiver server lost: %1 "
                                                  "of %2 packages acknowledged by the server.")
                          .arg(336)
                          .arg(1024));
    Q_EMIT main.broadcastLinkNotTaking(true);
    auto *note = main.findChild<NtripView *>()->findChild<QLabel *>(QStringLiteral("labelDelivery"));
    QCOMPARE(note->text(), LinkNotTakingNote::text());
    QVERIFY(sendLine->text().endsWith(LinkNotTakingNote::text()));
    settleTiledLines();

    QStringList faults;
    for (QLabel *line : {sendLine, note}) {
        QVERIFY2(line->isVisible(), qPrintable(line->objectName()));
        const QString text = line->text();
        const int sight = tiledLineSight(line);
        const int height = line->contentsRect().height();
        const QFontMetrics metrics = line->fontMetrics();
        const bool inSight =
            line->wordWrap()
                ? metrics.boundingRect(QRect(0, 0, sight, 100000), Qt::TextWordWrap, text)
                          .height() <= height
                : metrics.horizontalAdvance(text) <= sight;
        if (inSight)
            continue;
        // Shortened: the whole text is at hand where the user points.
        QToolTip::hideText();
        const QPoint at(qMin(sight, line->width()) / 2, line->height() / 2);
        QHelpEvent hover(QEvent::ToolTip, at, line->mapToGlobal(at));
        QCoreApplication::sendEvent(line, &hover);
        // The first tip of a run may come on a later turn.
        QTest::qWaitFor([] { return QToolTip::isVisible(); }, time_limit(5000));
        if (!QToolTip::isVisible() || QToolTip::text() != text)
            faults << QStringLiteral("%1: \"%2\" in %3x%4 of %5x%6 in sight, tool tip \"%7\"")
                          .arg(line->objectName(), text)
                          .arg(sight)
                          .arg(height)
                          .arg(line->width())
                          .arg(line->height())
                          .arg(QToolTip::text());
        QToolTip::hideText();
    }
    // With ORBALYX_SCREENSHOT_DIR set, the two tiles as the user reads them.
    const QString out = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    if (!out.isEmpty())
        for (QLabel *line : {sendLine, note})
            QVERIFY(line->window()->grab().save(
                QStringLiteral("%1/%2-%3x%4-%5-tiled.png")
                    .arg(out, language)
                    .arg(window.width())
                    .arg(window.height())
                    .arg(line->objectName())));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTiledLines)
#include "tst_tiledlines.moc"
