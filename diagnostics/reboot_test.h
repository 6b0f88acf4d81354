#ifndef REBOOT_TEST_H
#define REBOOT_TEST_H

// Records and pure steps of the reboot and time-to-first-fix test: the
// options the user sets, the state of the running task, the bytes of a
// reboot command, the holding time and the position error.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QSettings;

struct reboot_test_option
{
    int32_t TestCount;
    int32_t RebootMode;  // 0 hot, 1 cold, 2 the user's command
    int32_t MinHolding;  // s; the two bounds in either order
    int32_t MaxHolding;  // s
    int32_t TestTimeout; // s after the restart was recognised
    int32_t AutoCfg;     // s of run time; 0 off
    bool IsTestAcc;
    int32_t TypeAcc; // 1 2D, 2 3D, anything else altitude
    double Latitude;
    double Longitude;
    double Altitude;
    double FixError; // m
    bool AGNSS;
    int32_t TimePloy;           // 0 command time, 1 keyword time
    float RebootProtectionTime; // s
    char Keywords[128];         // comma-separated, NUL-terminated
};

// All times in ms; 0 in FixTime or AccFixTime means "not yet".
struct reboot_test_task
{
    int32_t FixTime;
    int32_t AccFixTime;
    int32_t RunTime;
    int32_t HoldTime;
    int32_t AutoCfg;
    int32_t Holding;
    int32_t IsTestAcc;
    int32_t TypeAcc;
    int32_t TestTimeout;
    bool Restarted;
    bool AgnssPending;
    double Latitude;
    double Longitude;
    double Altitude;
    double FixError;
    int32_t TimePloy;
    float RebootProtectionTime;
    char Keywords[128];
};

// The stored options and user command under "RebootTestView/"; absent keys
// take their defaults. The record is zero-filled first.
void reboot_test_load(QSettings &settings, reboot_test_option &option, QByteArray &command);
void reboot_test_save(QSettings &settings, const reboot_test_option &option,
                      const QByteArray &command);
// Copies at most 127 bytes and always ends the field with a NUL.
void reboot_test_set_keywords(reboot_test_option &option, const QByteArray &keywords);

class reboot_random;

// A fresh task from the options; the generator is drawn only when the two
// holding bounds differ.
reboot_test_task reboot_test_make_task(const reboot_test_option &option, reboot_random &random);
// Holding time in ms between the two bounds (seconds, either order).
int32_t reboot_holding_ms(int32_t minHolding, int32_t maxHolding, int r);

// Hexadecimal text "0A 1B ..." to its bytes; a part that is no number gives 0x00.
QByteArray hexTextToBytes(const QString &text);
// The bytes of the reboot command of a mode, with the user's command for mode 2.
QByteArray reboot_command_bytes(int mode, const QByteArray &userCommand);

// Error of a position against the task's reference point by the criterion:
// horizontal, three-dimensional or the signed altitude difference.
double reboot_fix_error(const reboot_test_task &task, double lat, double lon, double alt);

#endif // REBOOT_TEST_H
