// The satellite selection page (CFG-SAT): the 48-row grid built in code, the
// coupling of its Signal and Use boxes through their button groups, the six
// systems' answers kept apart, and Send byte for byte. A long random run of
// clicks, "all" toggles, answers and system switches checks after every
// step that no used satellite has its signal off.
#include "ConfigureView.h"
#include "KeobinParser.h"
#include "config_test_support.h"
#include "keobin_reader.h"
#include "view_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <memory>

namespace {

constexpr int kRows = 48;

// "sys n=v n=v ...": a CFG-SAT payload for system sys with selection v for
// the satellites numbered n (as the grid labels them, 1 to 48).
QByteArray satPayload(const QString &shape)
{
    QByteArray payload(52, '\0');
    const QStringList parts = shape.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    payload[0] = char(parts.value(0).toInt());
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i) == QLatin1String("all=1") || parts.at(i) == QLatin1String("all=2")) {
            for (int n = 0; n < kRows; ++n)
                payload[4 + n] = char(parts.at(i).right(1).toInt());
            continue;
        }
        const int n = parts.at(i).section(QLatin1Char('='), 0, 0).toInt();
        payload[3 + n] = char(parts.at(i).section(QLatin1Char('='), 1).toInt());
    }
    return payload;
}

} // namespace

class TestConfigureCfgSat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void gridIsBuiltInCode();
    void rowFiveCouplesItsBoxes();
    void rules_data();
    void rules();
    void randomClicksAndAnswersKeepUseWithSignal();

private:
    template <class T> T *w(const char *name) const
    {
        return view_test_child<T>(m_view.get(), name);
    }
    QCheckBox *box(int column, int number) const
    {
        return qobject_cast<QCheckBox *>(
            w<QTableWidget>("tableWidgetNavSat")->cellWidget(number - 1, column));
    }
    QCheckBox *signal(int number) const { return box(1, number); }
    QCheckBox *use(int number) const { return box(2, number); }
    void feed(const QByteArray &bytes)
    {
        for (const char c : bytes)
            m_parser.parseByte(m_reader, uchar(c));
    }
    void answer(const QByteArray &payload) { feed(keobin_make_frame(0x06, 0x21, payload)); }
    QByteArray send()
    {
        m_sent.clear();
        w<QPushButton>("pushButtonSend")->click();
        return m_sent.value(0);
    }
    // The grid as a payload of the shown system.
    QByteArray shown() const
    {
        QByteArray payload(52, '\0');
        payload[0] = char(w<QComboBox>("comboBoxCfgSatSys")->currentIndex());
        for (int n = 1; n <= kRows; ++n)
            payload[3 + n] = char(signal(n)->isChecked() ? (use(n)->isChecked() ? 2 : 1) : 0);
        return payload;
    }
    int usedWithoutSignal() const
    {
        int rows = 0;
        for (int n = 1; n <= kRows; ++n)
            rows += use(n)->isChecked() && !signal(n)->isChecked();
        return rows;
    }

    std::unique_ptr<ConfigureView> m_view;
    KeobinParser m_parser;
    keobin_reader m_reader;
    QList<QByteArray> m_sent;
};

void TestConfigureCfgSat::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConfigureCfgSat::init()
{
    QSettings().clear();
    keobin_reader_clear(m_reader);
    m_view = std::make_unique<ConfigureView>();
    connect(m_view.get(), &ConfigureView::sendMessage, this,
            [this](const QByteArray &msg) { m_sent.append(msg); });
    connect(&m_parser, &KeobinParser::broadcastCfgSat, m_view.get(), &ConfigureView::onCfgSat);
    w<QPushButton>("pushButtonQueryOnSelect")->setChecked(false);
    auto *tree = w<QTreeWidget>("treeWidget");
    tree->setCurrentItem(config_test_item(tree, ConfigureView::PageCfgSat));
}

void TestConfigureCfgSat::cleanup()
{
    m_view.reset();
}

void TestConfigureCfgSat::gridIsBuiltInCode()
{
    auto *table = w<QTableWidget>("tableWidgetNavSat");
    QCOMPARE(table->rowCount(), kRows);
    QCOMPARE(table->columnCount(), 3);
    const QStringList headers = {"SVID", "Signal", "Use"};
    for (int c = 0; c < 3; ++c)
        QCOMPARE(table->horizontalHeaderItem(c)->text(), headers.at(c));
    QVERIFY(table->alternatingRowColors());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(table->verticalHeader()->isHidden());
    const auto groups = m_view->findChildren<QButtonGroup *>();
    QCOMPARE(groups.size(), 2);
    for (int n = 1; n <= kRows; ++n) {
        QCOMPARE(table->rowHeight(n - 1), 20);
        auto *label = qobject_cast<QLabel *>(table->cellWidget(n - 1, 0));
        QVERIFY(label);
        QCOMPARE(label->text(), QString::asprintf("%02d", n));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(signal(n) && use(n));
        QCOMPARE(signal(n)->styleSheet(), QStringLiteral("margin: auto;"));
        QCOMPARE(use(n)->styleSheet(), QStringLiteral("margin: auto;"));
        QVERIFY(!signal(n)->isChecked() && !use(n)->isChecked());
        QVERIFY(!signal(n)->group()->exclusive());
        QCOMPARE(signal(n)->group()->id(signal(n)), n - 1);
        QCOMPARE(use(n)->group()->id(use(n)), n - 1);
        QVERIFY(signal(n)->group() != use(n)->group());
    }
    const QStringList systems = {"GPS", "BDS", "GLN", "GAL", "QZSS", "SBASS"};
    auto *combo = w<QComboBox>("comboBoxCfgSatSys");
    QCOMPARE(combo->count(), systems.size());
    for (int i = 0; i < systems.size(); ++i)
        QCOMPARE(combo->itemText(i), systems.at(i));
    QCOMPARE(send(), keobin_make_frame(0x06, 0x21, QByteArray(52, '\0')));
}

void TestConfigureCfgSat::rowFiveCouplesItsBoxes()
{
    use(5)->click();
    QVERIFY(use(5)->isChecked());
    QVERIFY(signal(5)->isChecked());
    QTest::ignoreMessage(QtDebugMsg, "Turn off signal 4");
    signal(5)->click();
    QVERIFY(!signal(5)->isChecked());
    QVERIFY(!use(5)->isChecked());
    // Checking Signal or clearing Use changes nothing else.
    signal(5)->click();
    QVERIFY(!use(5)->isChecked());
    use(5)->click();
    use(5)->click();
    QVERIFY(signal(5)->isChecked());
    QCOMPARE(send(), keobin_make_frame(0x06, 0x21, satPayload(QStringLiteral("0 5=1"))));
}

void TestConfigureCfgSat::rules_data()
{
    // Steps: "use n" / "signal n" click the row's box; "useAll 0|1",
    // "signalAll 0|1" set the "all" boxes; "answer <payload fields>"; "system
    // <name>". Then Send must carry `sent`.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sent");
    using L = QStringList;
    QTest::newRow("use checks signal") << L{"use 5"} << "0 5=2";
    QTest::newRow("signal alone") << L{"signal 7", "signal 9", "signal 7"} << "0 9=1";
    QTest::newRow("use all") << L{"useAll 1"} << "0 all=2";
    QTest::newRow("use all, then cleared") << L{"useAll 1", "useAll 0"} << "0 all=1";
    QTest::newRow("signal all cleared") << L{"useAll 1", "signalAll 1", "signalAll 0"} << "0";
    QTest::newRow("signal all") << L{"use 3", "signalAll 1"} << "0 all=1 3=2";
    QTest::newRow("system switch before any answer") << L{"use 3", "signal 7", "system BDS"} << "1";
    QTest::newRow("answer for another system is only stored")
        << L{"system BDS", "use 4", "answer 0 1=2 2=1"} << "1 4=2";
    QTest::newRow("a stored answer shows on switching")
        << L{"system BDS", "answer 0 1=2 2=1", "system GPS"} << "0 1=2 2=1";
    QTest::newRow("an answer replaces the grid")
        << L{"use 10", "signal 11", "answer 0 2=1 3=2"} << "0 2=1 3=2";
    QTest::newRow("selection byte 3 clears the row")
        << L{"use 5", "answer 0 5=3 6=2 7=255"} << "0 6=2";
    QTest::newRow("QZSS send") << L{"system QZSS", "signal 1", "use 48"} << "4 1=1 48=2";
    QTest::newRow("system byte 6 is ignored")
        << L{"use 2", "answer 6 1=2", "system SBASS", "system GPS"} << "0";
    QTest::newRow("six systems kept apart") << L{"answer 5 48=2", "answer 1 1=1", "answer 3 20=2",
                                                 "answer 1 2=2",  "system GAL",   "system BDS"}
                                            << "1 2=2";
    // The "all" boxes act only when toggled: an answer does not move them,
    // and setting one to the state it has does nothing.
    QTest::newRow("all boxes are not updated")
        << L{"useAll 1", "answer 0 1=1", "useAll 1"} << "0 1=1";
}

void TestConfigureCfgSat::rules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, sent);
    auto *system = w<QComboBox>("comboBoxCfgSatSys");
    for (const QString &step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("use"))
            use(arg.toInt())->click();
        else if (verb == QLatin1String("signal"))
            signal(arg.toInt())->click();
        else if (verb == QLatin1String("useAll"))
            w<QCheckBox>("checkBoxCfgSatUseAll")->setChecked(arg == QLatin1String("1"));
        else if (verb == QLatin1String("signalAll"))
            w<QCheckBox>("checkBoxCfgSatSignalAll")->setChecked(arg == QLatin1String("1"));
        else if (verb == QLatin1String("answer"))
            answer(satPayload(arg));
        else if (verb == QLatin1String("system"))
            system->setCurrentIndex(system->findText(arg));
        else
            QFAIL(qPrintable(step));
        QCOMPARE(usedWithoutSignal(), 0);
    }
    QCOMPARE(send(), keobin_make_frame(0x06, 0x21, satPayload(sent)));
}

void TestConfigureCfgSat::randomClicksAndAnswersKeepUseWithSignal()
{
    // The debug lines of thousands of cleared signals are not the point
    // here; the handler goes back however the test ends.
    struct Quiet
    {
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &msg) {
                if (type != QtDebugMsg)
                    fprintf(stderr, "%s\n", qPrintable(msg));
            });
        ~Quiet() { qInstallMessageHandler(previous); }
    } quiet;
    QRandomGenerator random(20261212);
    auto *system = w<QComboBox>("comboBoxCfgSatSys");
    // What each system's answers said, and what a switch must show.
    QByteArray stored[6];
    for (QByteArray &record : stored)
        record = QByteArray(52, '\0');
    for (int i = 0; i < 6; ++i)
        stored[i][0] = char(i);

    for (int step = 0; step < 3000; ++step) {
        const int action = random.bounded(100);
        QString what;
        if (action < 60) {
            QCheckBox *box = random.bounded(2) ? use(random.bounded(1, kRows + 1))
                                               : signal(random.bounded(1, kRows + 1));
            box->click();
            what = QStringLiteral("click");
        } else if (action < 70) {
            w<QCheckBox>(random.bounded(2) ? "checkBoxCfgSatUseAll" : "checkBoxCfgSatSignalAll")
                ->click();
            what = QStringLiteral("all");
        } else if (action < 90) {
            QByteArray payload(52, '\0');
            const int sys = random.bounded(7);
            payload[0] = char(sys);
            for (int n = 0; n < kRows; ++n)
                payload[4 + n] = char(random.bounded(4));
            answer(payload);
            if (sys < 6) {
                stored[sys] = payload;
                if (sys == system->currentIndex()) {
                    QByteArray expected = payload;
                    for (int n = 0; n < kRows; ++n)
                        if (expected[4 + n] == 3)
                            expected[4 + n] = 0;
                    QCOMPARE(shown(), expected);
                }
            }
            what = QStringLiteral("answer");
        } else {
            const int sys = random.bounded(6);
            const bool changes = sys != system->currentIndex();
            system->setCurrentIndex(sys);
            if (changes) {
                QByteArray expected = stored[sys];
                for (int n = 0; n < kRows; ++n)
                    if (expected[4 + n] == 3)
                        expected[4 + n] = 0;
                QCOMPARE(shown(), expected);
            }
            what = QStringLiteral("system");
        }
        QVERIFY2(usedWithoutSignal() == 0,
                 qPrintable(QStringLiteral("step %1, %2").arg(step).arg(what)));
    }
    // Send writes what the grid shows.
    QCOMPARE(send(), keobin_make_frame(0x06, 0x21, shown()));
}

QTEST_MAIN(TestConfigureCfgSat)
#include "tst_configurecfgsat.moc"
