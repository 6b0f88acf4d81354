/*
 * Stands between the program and Qt's blocking dialogs. Each call looks at its own hook first and
 * returns that hook's answer; with none set it runs the Qt dialog or service. The hooks are
 * variables of this file, so one that is set answers every caller until its setter is called
 * again, and setting an empty function brings the real dialog back.
 */
#include "dialog_hooks.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace dialog_hooks {

namespace {
// A default-made std::function is empty and tests false, which is how the functions below tell
// that no hook is set.
MessageBoxHook messageBoxHook;
FileDialogHook openFileHook;
FilesDialogHook openFilesHook;
FileDialogHook saveFileHook;
FileDialogHook directoryHook;
OpenUrlHook openUrlHook;
ExecDialogHook execDialogHook;
FontDialogHook fontHook;
} // namespace

QMessageBox::StandardButton messageBox(QWidget *parent, QMessageBox::Icon icon,
                                       const QString &title, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    // The hook is told the buttons but not defaultButton, so it has to choose its answer itself.
    if (messageBoxHook)
        return messageBoxHook(parent, icon, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
        // Qt ignores a button that is not among buttons, for the default and for Escape alike.
        box.setEscapeButton(defaultButton);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                     const QString &filter)
{
    if (openFileHook)
        return openFileHook(parent, caption, dir, filter);
    // A cancelled dialog gives a null string, which a hook can return to play the same part.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter)
{
    if (openFilesHook)
        return openFilesHook(parent, caption, dir, filter);
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                     const QString &filter)
{
    if (saveFileHook)
        return saveFileHook(parent, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    // The hook type is shared with the file dialogs; a directory has no filter, so that argument
    // is an empty string.
    if (directoryHook)
        return directoryHook(parent, caption, dir, QString());
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool openUrl(const QUrl &url)
{
    if (openUrlHook)
        return openUrlHook(url);
    return QDesktopServices::openUrl(url);
}

int execDialog(QDialog *dialog)
{
    if (execDialogHook)
        return execDialogHook(dialog);
    // A hook's number stands in for the dialog's result code, and the dialog is then not run from
    // here.
    return dialog->exec();
}

QFont font(bool *ok, const QFont &initial, QWidget *parent)
{
    if (fontHook)
        return fontHook(ok, initial, parent);
    // Qt sets ok and returns initial on cancel; a hook has to set ok itself, as nothing here does
    // it.
    return QFontDialog::getFont(ok, initial, parent);
}

void setMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook = std::move(hook);
}
void setOpenFileHook(FileDialogHook hook)
{
    openFileHook = std::move(hook);
}
void setOpenFilesHook(FilesDialogHook hook)
{
    openFilesHook = std::move(hook);
}
void setSaveFileHook(FileDialogHook hook)
{
    saveFileHook = std::move(hook);
}
void setDirectoryHook(FileDialogHook hook)
{
    directoryHook = std::move(hook);
}
void setOpenUrlHook(OpenUrlHook hook)
{
    openUrlHook = std::move(hook);
}
void setExecDialogHook(ExecDialogHook hook)
{
    execDialogHook = std::move(hook);
}
void setFontHook(FontDialogHook hook)
{
    fontHook = std::move(hook);
}

} // namespace dialog_hooks
