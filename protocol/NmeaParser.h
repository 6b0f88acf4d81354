#ifndef NMEAPARSER_H
#define NMEAPARSER_H

#include "SateTablePublisher.h"
#include "gnss_types.h"
#include "nmea_reader.h"
#include "nmea_sentences.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <memory>

struct nmea_field_list;

// Turns the lines that the framing completes into the typed sentence signals
// and the generic GNSS signals. It keeps no per-input state: everything that
// must survive between sentences lives in the caller's nmea_reader, so one
// parser can serve several inputs. What it keeps is the satellite table it
// published last, which its receivers may read until it publishes again. The order of the signals below is part of
// the interface (consumers address them by index); do not reorder.
class NmeaParser : public QObject, public SateTablePublisher
{
    Q_OBJECT
    Q_INTERFACES(SateTablePublisher)

public:
    explicit NmeaParser(QObject *parent = nullptr);

    // Feeds one byte of an input to the caller's reader; a completed line is
    // checked, emitted and parsed.
    void parseByte(nmea_reader &reader, char byte)
    {
        if (nmea_reader_store(reader, byte))
            lineComplete(reader);
    }

    // Parses the complete line the reader holds and emits its signals.
    void parseSentence(nmea_reader &reader);

    bool decode() const { return m_decode; }

    const gnss_sate_table_marks *publishedMarks(const gnss_sate_table &table) const override
    {
        return marksOf(m_published, table);
    }

Q_SIGNALS:
    void broadcastNmeaLength(uint len);
    void broadcastNmeaReboot();
    void broadcastNmeaGGA(const nmea_gga &gga);
    void broadcastNmeaGLL(const nmea_gll &gll);
    void broadcastNmeaGSA(const nmea_gsa &gsa, int constellType);
    void broadcastNmeaGSV(const nmea_gsv &msg, int constellType);
    void broadcastNmeaRMC(const nmea_rmc &rmc);
    void broadcastNmeaVTG(const nmea_vtg &vtg);
    void broadcastNmeaZDA(const nmea_zda &zda);
    void broadcastNmeaGST(const nmea_gst &gst);
    void broadcastNmeaTXT(const nmea_txt &txt);
    void broadcastNmeaDHV(const nmea_dhv &msg);
    void broadcastNmeaPKEO(const nmea_common &pkeo);
    void broadcastNmeaUnknown(const nmea_common &msg);
    void broadcastGnssCodeVersion(QByteArray);
    void broadcastBootloaderVersion(QByteArray);
    void broadcastHardwareType(QByteArray);
    void broadcastChipId(QByteArray);
    void broadcastNmeaChecksumError(QByteArray errbuf);
    void broadcastNmeaMessage(QByteArray sentance);
    void broadcastGnssTime(gnss_time gnss_time);
    void broadcastGnssDate(gnss_date gnssdate);
    void broadcastGnssLatlong(gnss_latlong gnsslatlong);
    void broadcastGnssAltitude(gnss_altitude altitude);
    void broadcastGnssLocation(gnss_latlong latlong, gnss_altitude alt);
    void broadcastNumSvInUse(int numSvInUse);
    void broadcastGnssHDop(double hdop);
    void broadcastGnssVDop(double vdop);
    void broadcastGnssPDop(double pdop);
    void broadcastGnssSatellites(const gnss_sate_table &satetable);
    void broadcastGnssVelocity(gnss_velocity gnssvel);
    void broadcastGnssFixQuality(fix_quality fix_quality);
    void broadcastGnssFixMode(fix_mode fix_mode);
    void broadcastGnssNavMode(nav_mode nav_mode);
    void broadcastGnssYaw(double yaw);
    void broadcastTesselFixMode(tessel_fix_mode tessel_fix_mode);
    void broadcastConstellMode(int constell_mode);
    void broadcastSignalMask(uint sm);
    void broadcastPrRMS(double prRms);
    void broadcastGnssStd(double stdLat, double stdLon, double stdAlt);
    void broadcast1PPS(const pps &pps);
    void broadcastFigure(const figure_s &p);
    void broadcastBaudrate(int baudrate);
    void broadcastDynamicModel(int model);
    void broadcastFixFreq(int fr);
    void broadcastNmeaVersion(int nv);
    void broadcastNmeaSensFreq(const nmea_sens_freq &sens_freq);
    void broadcastEnterUpdate();
    void broadcastChipSelected(int ack);
    void broadcastSendFileAck(char c);

public Q_SLOTS:
    void set_decode(bool flag);

private:
    // Whether a signal has a receiver: a record made for a signal that no one
    // hears is work for nothing. The method is looked up once per signal.
    template <auto Signal> bool heard() const
    {
        static const QMetaMethod method = QMetaMethod::fromSignal(Signal);
        return isSignalConnected(method);
    }
    void lineComplete(nmea_reader &reader);
    void emitPosition(gnss_latlong pos);
    void parseGsa(nmea_reader &reader, const nmea_field_list &f, int talker);
    void parseGsv(nmea_reader &reader, const nmea_field_list &f, int talker);
    static void ageTable(nmea_reader &reader, int64_t now);
    void parseTxt(const nmea_field_list &f);
    void parsePlot(nmea_reader &reader, const nmea_field_list &f);
    void parsePps(const nmea_field_list &f);
    void publishTable(nmea_reader &reader);

    bool m_decode = false;
    gnss_sate_table_marks m_published{};
    // The reader's table as last published. The reader's own goes on
    // changing sentence by sentence, and is emptied when its input is reset
    // or a replay ends, while a view may draw the published one later; a
    // view keeps what it last drew until a newer table comes.
    struct PublishedTable
    {
        gnss_sate_table table;
        // The entries that may hold anything, and per entry the signal slots
        // that may be non-zero, as in the reader: what has no bit is zero.
        uint32_t filled[GNSS_ENTRY_BIT_WORDS];
        uint16_t slots[GNSS_SATE_TABLE_SIZE];
    };
    std::unique_ptr<PublishedTable> m_publishedTable = std::make_unique<PublishedTable>();
};

#endif // NMEAPARSER_H
