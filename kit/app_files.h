#ifndef APP_FILES_H
#define APP_FILES_H

#include <QFileDevice>
#include <QString>

// The folder where the program keeps the files it writes on its own (the
// status log, captured chip identifiers, aid files saved without a folder):
// the user's data folder of the application, created on first use, never the
// folder the program was started from, which may hold the user's own files.
// What it holds tells what the user did and with which receiver, so it is
// the user's alone: the folder 0700 and its files 0600, made so and
// tightened when found wider.
QString app_data_folder();
// name inside that folder, the folder created when missing; the file, when
// there, is tightened to the user alone.
QString app_data_file(const QString &name);
// The same place, for showing it: nothing is created or changed.
QString app_data_place(const QString &name);

// The permissions to create a file of the data folder with (0600).
QFileDevice::Permissions app_data_file_permissions();
// Tightens a file just written to the user alone when it lies in the data
// folder (one put in place whole keeps the permissions of a new file);
// files elsewhere keep what the user gave them.
void keep_app_data_file_private(const QString &path);

// The settings store holds passwords: its file is made readable by the user
// alone (0600, its folder 0700), created so before anything is written to
// it and tightened when found wider. Qt's own store (QtProject.conf, where
// the file dialogs keep the folders last visited) is kept 0600 too; its
// folder is everybody's settings folder and stays as it is. Call once the
// application's names are set. Stores that are no file (the Windows
// registry) are left alone.
void secure_settings_store();

#endif // APP_FILES_H
