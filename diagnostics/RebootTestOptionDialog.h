#ifndef REBOOTTESTOPTIONDIALOG_H
#define REBOOTTESTOPTIONDIALOG_H

// The reboot test's options: counts, holding and timeout, the reboot command
// with presets and a history of typed commands, the restart policy and the
// accuracy test's reference point in one of three coordinate formats.

#include "reboot_test.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class RebootTestOptionDialog;
}

class QAbstractButton;
class QAction;
class QMenu;

class RebootTestOptionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RebootTestOptionDialog(QWidget *parent = nullptr);
    ~RebootTestOptionDialog() override;

    void fillOptionDialog(const reboot_test_option &option, const QByteArray &command);
    reboot_test_option readOptionDialog() const;
    QByteArray userCommand() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void on_buttonBox_clicked(QAbstractButton *button);
    double latitude() const;
    double longitude() const;
    void setLatlong(double latitude, double longitude);
    void on_comboBoxFormat_currentIndexChanged(int index);
    void onSaveCmdHistory();
    void onHistoryMenuShow();
    void onHistoryMenuTriggered(QAction *action);

private:
    std::unique_ptr<Ui::RebootTestOptionDialog> ui;
    QStringList m_history;
    QStringList m_presets;
    QMenu *m_historyMenu = nullptr;
    QAction *m_removeHistory = nullptr;
    int m_timerId = 0;
};

#endif // REBOOTTESTOPTIONDIALOG_H
