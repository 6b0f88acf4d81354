#ifndef REPLAY_FIXTURES_H
#define REPLAY_FIXTURES_H

// Recordings for replay tests: NMEA epochs led by GGA or by RMC, KEOBIN-only
// stretches, and writing them to files.

#include <QByteArray>
#include <QString>

// One epoch: GGA, GSV and RMC (or RMC, GGA and GSV) of the time hms, with a
// position that moves with the time's digits.
QByteArray replay_fixture_epoch(const QByteArray &hms, bool rmcFirst,
                                const QByteArray &talker = "GN");
// count epochs one second apart from 08:00:00.
QByteArray replay_fixture_epochs(int count, bool rmcFirst = false);
// KEOBIN NAV-PV frames only, at least bytes long.
QByteArray replay_fixture_binary(int bytes);
// Writes data to path; false when that fails.
bool replay_fixture_write(const QString &path, const QByteArray &data);

#endif // REPLAY_FIXTURES_H
