// The tag dialog and the replay seek dialog.
#include "SeekReplayDialog.h"
#include "SetTagDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Drives the two dialogs through their child widgets without running them modally, checking
// captions, sizes and how text passes between the edit fields and the accessors. The seek test
// also follows its token through QSettings from one dialog instance to the next, so it relies on
// initTestCase having run first to choose the settings store and clear the key.
class TestReplayDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void setTagDialog();
    void seekDialogKeepsTheLastToken();
};

void TestReplayDialogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // Settings outlive the process: a token left by an earlier run would break the checks for an
    // empty token and an absent key.
    QSettings().remove(QStringLiteral("SeekToken"));
}

void TestReplayDialogs::setTagDialog()
{
    SetTagDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Tag"));
    QCOMPARE(dlg.size(), QSize(371, 88));
    QCOMPARE(dlg.findChild<QLabel *>()->text(), QStringLiteral("Tag:"));
    auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("lineEditTitle"));
    QVERIFY(edit);
    // The embedded quotes must reach the edit field unescaped.
    dlg.setTag(QStringLiteral("bench \"A\""));
    QCOMPARE(edit->text(), QStringLiteral("bench \"A\""));
    edit->setText(QStringLiteral("roof"));
    QCOMPARE(dlg.tag(), QStringLiteral("roof"));
    auto *box = dlg.findChild<QDialogButtonBox *>();
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A dialog's result starts as Rejected, so Accepted shows that the click reached accept().
    box->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestReplayDialogs::seekDialogKeepsTheLastToken()
{
    {
        // The inner scope destroys this dialog before the stored value is read below.
        SeekReplayDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Seek replay file"));
        QCOMPARE(dlg.size(), QSize(256, 66));
        QCOMPARE(dlg.findChild<QLabel *>()->text(), QStringLiteral("Seek Token:"));
        QCOMPARE(dlg.token(), QString());
        dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit"))
            ->setText(QStringLiteral("$GNRMC,0815"));
        QCOMPARE(dlg.token(), QStringLiteral("$GNRMC,0815"));
        // Stored when the dialog goes, not before.
        QVERIFY(!QSettings().contains(QStringLiteral("SeekToken")));
    }
    QCOMPARE(QSettings().value(QStringLiteral("SeekToken")).toString(),
             QStringLiteral("$GNRMC,0815"));
    SeekReplayDialog again;
    QCOMPARE(again.token(), QStringLiteral("$GNRMC,0815"));
}

QTEST_MAIN(TestReplayDialogs)
#include "tst_replaydialogs.moc"
