// The update progress dialog on its own: the button and icon each state
// shows at the next tick, Retry, closing, and the bar it paints under the
// status text. Its tick and its redraw throttle read the monotonic clock,
// which the test steps.
#include "GnssUpdateDialog.h"
#include "ManualMonotonicClock.h"
#include "timer_turns.h"
#include "ui_GnssUpdateDialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

class TestGnssUpdateDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { clock = std::make_unique<ManualMonotonicClock>(); }
    void cleanup() { clock.reset(); }
    void titleIconAndStartingState();
    void stateShowsAtNextTick_data();
    void stateShowsAtNextTick();
    void retryEmitsOnceAndEmptiesBar();
    void buttonClosesWhileRunningAndAfterSuccess_data();
    void buttonClosesWhileRunningAndAfterSuccess();
    void abortQuestion_data();
    void abortQuestion();
    void textsGoToTheirLines();
    void longLinesElideAndTheDialogKeepsItsWidth_data();
    void longLinesElideAndTheDialogKeepsItsWidth();
    void bar_data();
    void bar();

private:
    // The clock moves on by ms and the dialog's timers have their turn:
    // false when the turn never came.
    static bool pass(int ms)
    {
        ManualMonotonicClock::advance(ms);
        return let_earlier_timers_fire();
    }
    // Dialogs made since the clock was set tick together.
    static bool tick() { return pass(GnssUpdateDialog::TickMs); }
    static Ui::GnssUpdateDialog *ui(GnssUpdateDialog &dialog) { return dialog.ui; }
    static int progress(GnssUpdateDialog &dialog) { return dialog.progress; }

    std::unique_ptr<ManualMonotonicClock> clock;
};

void TestGnssUpdateDialog::initTestCase()
{
    QVERIFY(!QPixmap(QStringLiteral(":/gfx/cross.png")).isNull());
}

void TestGnssUpdateDialog::titleIconAndStartingState()
{
    GnssUpdateDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Update gnss code"));
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), QStringLiteral("Abort"));
    // The still picture until the first tick, then the animation.
    QVERIFY(!ui(dialog)->labelIcon->pixmap().isNull());
    QVERIFY(!ui(dialog)->labelIcon->movie());
    QVERIFY(tick());
    QVERIFY(ui(dialog)->labelIcon->movie());
    QCOMPARE(ui(dialog)->labelIcon->movie()->state(), QMovie::Running);
    QCOMPARE(ui(dialog)->labelError->toolTip(), QStringLiteral("Errors or warnings."));
}

void TestGnssUpdateDialog::stateShowsAtNextTick_data()
{
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("icon");
    QTest::newRow("failed") << false << "Retry"
                            << ":/gfx/cross.png";
    QTest::newRow("succeeded") << true << "Exit"
                               << ":/gfx/tick.png";
}

void TestGnssUpdateDialog::stateShowsAtNextTick()
{
    QFETCH(bool, succeed);
    QFETCH(QString, button);
    QFETCH(QString, icon);
    GnssUpdateDialog dialog;
    QVERIFY(tick());
    dialog.onUpdateFinished(succeed);
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), QStringLiteral("Abort"));
    // A tick of another timer changes nothing.
    QObject elsewhere;
    QTimerEvent other(elsewhere.startTimer(1000));
    QCoreApplication::sendEvent(&dialog, &other);
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), QStringLiteral("Abort"));
    // Nothing a millisecond before the next tick, the new state at it.
    QVERIFY(pass(GnssUpdateDialog::TickMs - 1));
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), QStringLiteral("Abort"));
    QVERIFY(pass(1));
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), button);
    QVERIFY(!ui(dialog)->labelIcon->movie());
    QCOMPARE(ui(dialog)->labelIcon->pixmap().toImage(), QPixmap(icon).toImage());
}

void TestGnssUpdateDialog::retryEmitsOnceAndEmptiesBar()
{
    GnssUpdateDialog dialog;
    QSignalSpy retries(&dialog, &GnssUpdateDialog::retry);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.onProgress(60);
    dialog.onUpdateFinished(false);
    // Clicked before the tick: the new state already counts.
    ui(dialog)->pushButtonAbort->click();
    QCOMPARE(retries.size(), 1);
    QCOMPARE(progress(dialog), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(tick());
    QCOMPARE(ui(dialog)->pushButtonAbort->text(), QStringLiteral("Abort"));
    QVERIFY(ui(dialog)->labelIcon->movie());
    // Running again: the button closes.
    ui(dialog)->pushButtonAbort->click();
    QCOMPARE(retries.size(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestGnssUpdateDialog::buttonClosesWhileRunningAndAfterSuccess_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("running") << 0;
    QTest::newRow("succeeded") << 2;
}

void TestGnssUpdateDialog::buttonClosesWhileRunningAndAfterSuccess()
{
    QFETCH(int, state);
    GnssUpdateDialog dialog;
    QSignalSpy retries(&dialog, &GnssUpdateDialog::retry);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    if (state == 2)
        dialog.onUpdateFinished(true);
    QVERIFY(tick());
    ui(dialog)->pushButtonAbort->click();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(retries.size(), 0);
}

// Closing while packages go out asks first. The real question box: what a
// key does there, and what an update that ends while it is open does to it.
void TestGnssUpdateDialog::abortQuestion_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return keeps running") << "Return" << false;
    QTest::newRow("Escape keeps running") << "Escape" << false;
    QTest::newRow("Yes aborts") << "Yes" << true;
    QTest::newRow("success ends the question") << "succeeded" << false;
    QTest::newRow("failure ends the question") << "failed" << false;
}

void TestGnssUpdateDialog::abortQuestion()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);
    GnssUpdateDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.onWriting(true);
    bool asked = false;
    bool noIsDefault = false;
    bool questionClosed = false;
    // Answers the question in the nested loop of its box; what it finds is
    // checked once the box is gone.
    QTimer::singleShot(0, &dialog, [&] {
        auto *box = dialog.findChild<QMessageBox *>();
        if (!box)
            return;
        asked = box->isVisible();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        if (action == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("Yes"))
            box->button(QMessageBox::Yes)->click();
        else {
            dialog.onUpdateFinished(action == QLatin1String("succeeded"));
            questionClosed = !box->isVisible();
            // An answer that comes after the end changes nothing.
            box->button(QMessageBox::Yes)->click();
        }
    });
    dialog.reject();
    QVERIFY(asked);
    QCOMPARE(dialog.findChild<QMessageBox *>(), nullptr);
    QCOMPARE(finished.size(), closes ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !closes);
    if (action == QLatin1String("succeeded") || action == QLatin1String("failed")) {
        QVERIFY(questionClosed);
        QVERIFY(tick());
        QCOMPARE(ui(dialog)->pushButtonAbort->text(), action == QLatin1String("succeeded")
                                                          ? QStringLiteral("Exit")
                                                          : QStringLiteral("Retry"));
    }
    QVERIFY(noIsDefault);
}

void TestGnssUpdateDialog::textsGoToTheirLines()
{
    GnssUpdateDialog dialog;
    dialog.onSection(QStringLiteral("Section[1/2]: fw 1.2."));
    dialog.onStatus(QStringLiteral("Transfer code data: 3/7."));
    dialog.onError(QStringLiteral("CMD=0x05, ACK=0x02."));
    QCOMPARE(ui(dialog)->labelSection->text(), QStringLiteral("Section[1/2]: fw 1.2."));
    QCOMPARE(ui(dialog)->labelStatus->text(), QStringLiteral("Transfer code data: 3/7."));
    QCOMPARE(ui(dialog)->labelError->text(), QStringLiteral("CMD=0x05, ACK=0x02."));
    // Texts that come faster than the line is redrawn: the last one is
    // shown when the redraw is due, not a millisecond before.
    dialog.onStatus(QStringLiteral("Transfer code data: 4/7."));
    dialog.onStatus(QStringLiteral("Transfer code data: 5/7."));
    QVERIFY(pass(GnssUpdateDialog::RedrawMs - 1));
    QCOMPARE(ui(dialog)->labelStatus->text(), QStringLiteral("Transfer code data: 3/7."));
    QVERIFY(pass(1));
    QCOMPARE(ui(dialog)->labelStatus->text(), QStringLiteral("Transfer code data: 5/7."));
}

void TestGnssUpdateDialog::longLinesElideAndTheDialogKeepsItsWidth_data()
{
    QTest::addColumn<bool>("section"); // the section line, else the error line
    // The maker names a section after its input file: up to 127 characters.
    const QString name = QStringLiteral("receiver-firmware-") + QString(109, QLatin1Char('x'));
    QTest::addColumn<QString>("text");
    QTest::newRow("section") << true << QStringLiteral("Section[1/2]: %1 V1.2.3.4.").arg(name);
    QTest::newRow("error") << false << QStringLiteral("Failed: %1 at the end").arg(name);
}

void TestGnssUpdateDialog::longLinesElideAndTheDialogKeepsItsWidth()
{
    QFETCH(bool, section);
    QFETCH(QString, text);
    GnssUpdateDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.size();
    QLabel *line = section ? ui(dialog)->labelSection : ui(dialog)->labelError;
    if (section)
        dialog.onSection(text);
    else
        dialog.onError(text);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), before);
    QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
    // Cut in the middle to what the line can show; the whole text in its tip.
    const QString shown = line->text();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QCOMPARE(shown.left(8), text.left(8));
    QCOMPARE(shown.right(8), text.right(8));
    QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
    QCOMPARE(line->toolTip(), text);

    // Wider, it shows more; a short text shows whole, without a tip.
    dialog.resize(dialog.screen()->availableGeometry().width(), dialog.height());
    QCoreApplication::processEvents();
    QVERIFY(line->text().size() > shown.size());
    if (section)
        dialog.onSection(QStringLiteral("Update failed."));
    else
        dialog.onError(QStringLiteral("CMD=0x05, ACK=0x02."));
    QVERIFY(!line->text().contains(QChar(0x2026)));
    QCOMPARE(line->toolTip(), QString());
}

void TestGnssUpdateDialog::bar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("barEnd"); // last blue column, -1 for none
    QTest::newRow("0 %") << 202 << 0 << -1;
    QTest::newRow("50 % of 202") << 202 << 50 << 100;
    QTest::newRow("33 % of 202") << 202 << 33 << 66;
    QTest::newRow("100 % of 202") << 202 << 100 << 200;
    QTest::newRow("100 % of 51") << 51 << 100 << 49;
}

void TestGnssUpdateDialog::bar()
{
    QFETCH(int, width);
    QFETCH(int, percent);
    QFETCH(int, barEnd);
    GnssUpdateDialog dialog;
    QLabel *label = ui(dialog)->labelStatus;
    // The bar alone: no text over it.
    label->setText(QString());
    label->setFixedSize(width, 24);
    dialog.onProgress(percent);
    const QImage image = label->grab().toImage();
    QCOMPARE(image.width(), width);
    const QRgb blue = qRgb(0x34, 0x98, 0xdb);
    const QRgb outline = label->palette().color(label->foregroundRole()).rgb();
    const int y = 12;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
        if (x >= 1 && x <= barEnd)
            QVERIFY2(pixel == blue, qPrintable(QStringLiteral("x = %1").arg(x)));
        else
            QVERIFY2(pixel != blue, qPrintable(QStringLiteral("x = %1").arg(x)));
    }
    // The outline: the label's foreground colour on columns 0 and w - 2
    // and rows 0 and h - 2, nothing in the last column.
    QCOMPARE(image.pixel(0, y) | 0xFF000000u, outline);
    if (barEnd < width - 2)
        QCOMPARE(image.pixel(width - 2, y) | 0xFF000000u, outline);
    QCOMPARE(image.pixel(width / 2, 0) | 0xFF000000u, outline);
    QCOMPARE(image.pixel(width / 2, 22) | 0xFF000000u, barEnd >= width / 2 ? blue : outline);
    QVERIFY((image.pixel(width - 1, y) | 0xFF000000u) != outline);
}

QTEST_MAIN(TestGnssUpdateDialog)
#include "tst_gnssupdatedialog.moc"
