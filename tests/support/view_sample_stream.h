#ifndef VIEW_SAMPLE_STREAM_H
#define VIEW_SAMPLE_STREAM_H

// A recorded-style NMEA 4.11 stream for the satellite and heading views: per
// epoch GGA, RMC, one GSA per constellation, GSV groups per constellation
// and signal id (GPS, GLONASS, Galileo, BeiDou, QZSS), and THS. Satellites
// drift slowly across the sky and the heading turns, so tracks and the C/N0
// grid fill in. Deterministic.

#include <QByteArray>

struct view_sample_satellite
{
    const char *talker;
    int number;    // as the talker sends it
    int index;     // internal satellite number it lands on
    int elevation; // at epoch 0
    int azimuth;   // at epoch 0
    bool used;
};

// epochs of 1 s from 08:00:00 on 2026-03-14, rate epochs per second.
QByteArray view_sample_stream(int epochs, int rate = 1);
// The satellite list behind the stream.
const view_sample_satellite *view_sample_satellites(int *count);
// Position of satellite i at epoch e.
int view_sample_elevation(int i, int epoch);
int view_sample_azimuth(int i, int epoch);
int view_sample_cn0(int i, int signalId, int epoch);
double view_sample_heading(int epoch);

#endif // VIEW_SAMPLE_STREAM_H
