// The custom baud-rate dialog and the server dialog of the receiver link.
#include "CstmBdrtDlg.h"
#include "NetworkDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace {

// Works the custom baud-rate dialog and the server dialog through their named child widgets, then
// checks what they report. The baud-rate tests also check what remains in QSettings, where one
// key, read back here, is shared by all of them and cleared between runs. Each of them builds its
// dialog through a small wrapper that types and clicks as a user would, after any stored list it
// needs has been written.
QStringList storedList()
{
    return QSettings().value(QStringLiteral("CustomBaudrateList")).toStringList();
}

// The dialog must stay the first member, because the pointers after it are initialised by
// searching it. They point to its children and are valid only as long as it lives.
struct CustomDialog
{
    CstmBdrtDlg dlg;
    QComboBox *combo = dlg.findChild<QComboBox *>(QStringLiteral("comboBoxBaudrate"));
    QLabel *info = dlg.findChild<QLabel *>(QStringLiteral("labelInfo"));

    // Changes only the edit line; no item is added to the list.
    void type(const QString &text) { combo->setEditText(text); }
    void clickClear()
    {
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("pushButtonClear")),
                          Qt::LeftButton);
    }
    void clickOk() { dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); }
    void clickCancel()
    {
        dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    }
    // Lists the drop-down entries in order, leaving out text that is merely typed in the edit
    // line.
    QStringList items() const
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list.append(combo->itemText(i));
        return list;
    }
};

} // namespace

class TestLinkDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void customDialogForm();
    void invalidRateKeepsDialogOpen_data();
    void invalidRateKeepsDialogOpen();
    void acceptedRatesAreStoredOnce();
    void clearChangesTheListOnlyWhenAccepted();
    void networkDialog();
};

// QtTest runs this once before the first init(), so the names that decide where a default
// QSettings stores its data are set before it is used.
void TestLinkDialogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

// Runs before each test function and each data row, so no stored list leaks from one into the
// next.
void TestLinkDialogs::init()
{
    QSettings().remove(QStringLiteral("CustomBaudrateList"));
}

void TestLinkDialogs::customDialogForm()
{
    // Written before the dialog is built so that it finds the list. The larger rate comes first,
    // so sorting by number would be noticed.
    QSettings().setValue(QStringLiteral("CustomBaudrateList"),
                         QStringList{QStringLiteral("1500000"), QStringLiteral("250000")});
    CustomDialog d;
    QCOMPARE(d.dlg.windowTitle(), QStringLiteral("Custom Baudrate"));
    QVERIFY(d.combo->isEditable());
    QCOMPARE(d.items(), (QStringList{QStringLiteral("1500000"), QStringLiteral("250000")}));
    QVERIFY(d.info->text().isEmpty());

    // The current rate is shown as edit text, not added as an item.
    d.dlg.setBaudrate(921600);
    QCOMPARE(d.combo->currentText(), QStringLiteral("921600"));
    QCOMPARE(d.combo->count(), 2);
    QCOMPARE(d.dlg.baudrate(), 921600);
    d.type(QStringLiteral("fast"));
    QCOMPARE(d.dlg.baudrate(), 0);
    // This is 2^32, which does not fit an int. Like letters, it is reported as 0.
    d.type(QStringLiteral("4294967296"));
    QCOMPARE(d.dlg.baudrate(), 0);
}

void TestLinkDialogs::invalidRateKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-9600");
    QTest::newRow("letters") << QStringLiteral("abc");
    // Only decimal digits are accepted; a hex prefix is refused.
    QTest::newRow("hex") << QStringLiteral("0x100");
    // One more than the largest int, 2147483647, which the test then enters as a rate that must be
    // accepted.
    QTest::newRow("beyond int") << QStringLiteral("2147483648");
    QTest::newRow("empty") << QString();
}

void TestLinkDialogs::invalidRateKeepsDialogOpen()
{
    QFETCH(QString, text);
    CustomDialog d;
    d.dlg.show();
    d.type(text);
    d.clickOk();
    QCOMPARE(d.info->text(), QStringLiteral("Invalid Baudrate String"));
    // A dialog that has not finished also has the result Rejected, so only its visibility shows
    // that OK left it open.
    QVERIFY(d.dlg.isVisible());
    QCOMPARE(d.dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QSettings().contains(QStringLiteral("CustomBaudrateList")));

    // The same dialog is used on, to show that a refused entry can be corrected and accepted.
    d.type(QStringLiteral("2147483647"));
    d.clickOk();
    QVERIFY(!d.dlg.isVisible());
    QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
    QCOMPARE(d.dlg.baudrate(), 2147483647);
}

void TestLinkDialogs::acceptedRatesAreStoredOnce()
{
    // Each pass builds a new dialog, so the list travels between them only through QSettings. The
    // second 250000 is neither added again nor moved behind 1500000.
    for (const QString &rate :
         {QStringLiteral("250000"), QStringLiteral("1500000"), QStringLiteral("250000")}) {
        CustomDialog d;
        d.dlg.show();
        d.type(rate);
        d.clickOk();
        QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(storedList(), (QStringList{QStringLiteral("250000"), QStringLiteral("1500000")}));
}

void TestLinkDialogs::clearChangesTheListOnlyWhenAccepted()
{
    const QStringList before{QStringLiteral("250000"), QStringLiteral("1500000")};
    QSettings().setValue(QStringLiteral("CustomBaudrateList"), before);
    {
        // The block ends this dialog before the next is built, so the second one starts from the
        // stored list. Clearing empties the drop-down at once, but Cancel leaves the store as it
        // was.
        CustomDialog d;
        d.dlg.show();
        d.clickClear();
        QCOMPARE(d.combo->count(), 0);
        d.clickCancel();
        QCOMPARE(storedList(), before);
    }
    CustomDialog d;
    d.dlg.show();
    d.clickClear();
    d.type(QStringLiteral("76800"));
    d.clickOk();
    QCOMPARE(d.dlg.result(), int(QDialog::Accepted));
    // OK writes the cleared list plus the typed rate, so both earlier rates are gone and 76800
    // stands alone.
    QCOMPARE(storedList(), QStringList{QStringLiteral("76800")});
}

void TestLinkDialogs::networkDialog()
{
    NetworkDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Server Settings"));
    auto *address = dlg.findChild<QLineEdit *>(QStringLiteral("lineEditAddress"));
    auto *port = dlg.findChild<QSpinBox *>(QStringLiteral("spinBoxPort"));
    QVERIFY(address && port);
    // The limits are those of a 16-bit port number, with 0 allowed.
    QCOMPARE(port->minimum(), 0);
    QCOMPARE(port->maximum(), 65535);

    dlg.setServer(QStringLiteral("192.0.2.7"), 65535);
    QCOMPARE(dlg.address(), QStringLiteral("192.0.2.7"));
    QCOMPARE(dlg.port(), 65535);
    // Edits made directly in the fields show up in address() and port() at once, without OK being
    // pressed.
    address->setText(QStringLiteral("gnss.example"));
    port->setValue(1000);
    QCOMPARE(dlg.address(), QStringLiteral("gnss.example"));
    QCOMPARE(dlg.port(), 1000);
}

QTEST_MAIN(TestLinkDialogs)
#include "tst_linkdialogs.moc"
