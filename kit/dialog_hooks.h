#ifndef DIALOG_HOOKS_H
#define DIALOG_HOOKS_H

// Everything that would block on the user or hand work to the desktop goes
// through these hooks, so a test can answer in place of the user and nothing
// waits under the offscreen platform. Unset hooks do the real thing.

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QDialog;
class QWidget;

namespace dialog_hooks {

using MessageBoxHook = std::function<QMessageBox::StandardButton(
    QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons)>;
using FileDialogHook = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &dir, const QString &filter)>;
using FilesDialogHook = std::function<QStringList(QWidget *parent, const QString &caption,
                                                  const QString &dir, const QString &filter)>;
using OpenUrlHook = std::function<bool(const QUrl &url)>;
using ExecDialogHook = std::function<int(QDialog *dialog)>;
using FontDialogHook =
    std::function<QFont(bool *ok, const QFont &initial, QWidget *parent)>;

// defaultButton also answers Escape; unset, the box chooses both.
QMessageBox::StandardButton
messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QString openFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                     const QString &filter = QString());
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir = QString(),
                          const QString &filter = QString());
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                     const QString &filter = QString());
QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString());
bool openUrl(const QUrl &url);
int execDialog(QDialog *dialog);
QFont font(bool *ok, const QFont &initial, QWidget *parent);

void setMessageBoxHook(MessageBoxHook hook);
void setOpenFileHook(FileDialogHook hook);
void setOpenFilesHook(FilesDialogHook hook);
void setSaveFileHook(FileDialogHook hook);
void setDirectoryHook(FileDialogHook hook);
void setOpenUrlHook(OpenUrlHook hook);
void setExecDialogHook(ExecDialogHook hook);
void setFontHook(FontDialogHook hook);

} // namespace dialog_hooks

#endif
