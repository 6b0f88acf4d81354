#ifndef RECEIVEROADPASS_H
#define RECEIVEROADPASS_H

// The parsing the main window does for every received or replayed block: as
// if each byte went to the NMEA side first, then to the KEOBIN side, each
// with its own reader record.

#include "KeobinParser.h"
#include "NmeaParser.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "receive_road.h"

#include <QByteArray>
#include <QMetaMethod>

#include <memory>

struct ReceiveRoadPass
{
    NmeaParser nmea;
    KeobinParser keobin;
    std::unique_ptr<nmea_reader> nmeaReader = std::make_unique<nmea_reader>();
    std::unique_ptr<keobin_reader> keobinReader = std::make_unique<keobin_reader>();

    ReceiveRoadPass()
    {
        nmea_reader_clear(*nmeaReader);
        keobin_reader_clear(*keobinReader);
    }

    // One receiver on the position signals of each parser, as a view
    // listens; counts into positions.
    void listenToPositions()
    {
        QObject::connect(&nmea, &NmeaParser::broadcastGnssLocation,
                         [this](gnss_latlong, gnss_altitude) { ++positions; });
        QObject::connect(&keobin, &KeobinParser::broadcastGnssLocation,
                         [this](const gnss_latlong &, const gnss_altitude &) { ++positions; });
    }
    int64_t positions = 0;

    // Every signal of both parsers to one slot that takes no arguments: as
    // with every view open, each signal has a receiver and its record is
    // made.
    void listenToEverySignal(QObject *sink, const QMetaMethod &slot)
    {
        for (QObject *parser : {static_cast<QObject *>(&nmea), static_cast<QObject *>(&keobin)}) {
            const QMetaObject *mo = parser->metaObject();
            for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
                if (mo->method(i).methodType() == QMetaMethod::Signal)
                    QObject::connect(parser, mo->method(i), sink, slot);
        }
    }

    // As the main window feeds a block it reads.
    void feed(const QByteArray &data)
    {
        receive_road_feed(nmea, *nmeaReader, keobin, *keobinReader, data.constData(), data.size());
    }

    // The same a byte at a time, as the window fed before it took blocks.
    void feedBytes(const QByteArray &data)
    {
        for (const char c : data) {
            nmea.parseByte(*nmeaReader, c);
            keobin.parseByte(*keobinReader, static_cast<uchar>(c));
        }
    }
};

#endif // RECEIVEROADPASS_H
