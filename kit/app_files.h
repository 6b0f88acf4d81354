#ifndef APP_FILES_H
#define APP_FILES_H

#include <QString>

// The folder where the program keeps the files it writes on its own (the
// status log, captured chip identifiers, aid files saved without a folder):
// the user's data folder of the application, created on first use, never the
// folder the program was started from, which may hold the user's own files.
QString app_data_folder();
// name inside that folder, the folder created when missing.
QString app_data_file(const QString &name);
// The same place, for showing it: nothing is created.
QString app_data_place(const QString &name);

// The settings store holds passwords: its file is made readable by the user
// alone (0600, its folder 0700), created so before anything is written to
// it and tightened when found wider. Call once the application's names are
// set. Stores that are no file (the Windows registry) are left alone.
void secure_settings_store();

#endif // APP_FILES_H
