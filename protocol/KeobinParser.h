#ifndef KEOBINPARSER_H
#define KEOBINPARSER_H

#include "SateTablePublisher.h"
#include "gnss_entry_bits.h"
#include "gnss_types.h"
#include "keobin_reader.h"
#include "keobin_records.h"

#include <QObject>

// Turns complete KEOBIN frames into signals: the whole frame, its length,
// the typed record of its message and, for navigation messages, the generic
// GNSS signals the NMEA parser emits too. Every byte source hands in its own
// reader; the parser's only state is its satellite table.
class KeobinParser : public QObject, public SateTablePublisher
{
    Q_OBJECT
    Q_INTERFACES(SateTablePublisher)

public:
    explicit KeobinParser(QObject *parent = nullptr);

    const gnss_sate_table_marks *publishedMarks(const gnss_sate_table &t) const override
    {
        return marksOf(published, t);
    }

    void parseByte(keobin_reader &reader, uchar byte)
    {
        const int32_t count = reader.count;
        // Inside a frame whose length is known, every byte before the next
        // one the reader must look at is only stored, unless it may start a
        // frame of its own.
        if (count >= 4 && !reader.done && reader.buf[0] == 0xBA && reader.buf[1] == 0xCE &&
            count + 1 < reader.watch && byte != 0xBA) {
            reader.buf[count] = byte;
            reader.count = count + 1;
            if (reader.count > reader.high)
                reader.high = reader.count;
            return;
        }
        // Between frames only a sync byte counts: a reader that is empty, has
        // just completed a frame or holds a start that was no frame's would
        // drop everything up to the next sync byte anyway. Most of a line is
        // NMEA; its bytes stop here, without a call.
        if (byte != 0xBA && keobin_reader_between_frames(reader))
            return;
        pushFrameByte(reader, byte);
    }
    // Feeds a block as parseByte would byte by byte, stepping only over the
    // bytes that may complete a frame.
    void parseBlock(keobin_reader &reader, const char *data, qsizetype size);
    // The stream fed to the reader has ended: what it holds is given up, and
    // a frame still waiting to be published goes out first.
    void finishStream(keobin_reader &reader);
    void dispatchFrame(const keobin_reader &reader);

    // Update the table from the per-satellite records of NAV-xxxINFO
    // (constellation 0 GPS, 1 BDS, 2 GLN) or rebuild it from NAV2-SAT; n is
    // the number of 12-byte records at `records`.
    void updateSatTableFromGnssInfo(int constellation, const uint8_t *records, int n);
    void updateSatTableFromNav2Sat(const uint8_t *records, int n);

Q_SIGNALS:
    void broadcastKeobinMessage(const keobin_reader &r);
    void broadcastKeobinLength(uint len);
    void broadcastGnssTime(const gnss_time &time);
    void broadcastGnssDate(const gnss_date &date);
    void broadcastGnssLatlong(const gnss_latlong &latlong);
    void broadcastGnssAltitude(const gnss_altitude &altitude);
    void broadcastGnssLocation(const gnss_latlong &latlong, const gnss_altitude &altitude);
    void broadcastGnssHDop(double hdop);
    void broadcastGnssVDop(double vdop);
    void broadcastGnssPDop(double pdop);
    void broadcastGnssSatellites(const gnss_sate_table &table);
    void broadcastGnssVelocity(const gnss_velocity &velocity);
    void broadcastGnssFixQuality(fix_quality quality);
    void broadcastNavStatus(const NavStatus &msg);
    void broadcastNavDop(const NavDop &msg);
    void broadcastNavSol(const NavSol &msg);
    void broadcastNavPv(const NavPv &msg);
    void broadcastNavTimeUtc(const NavTimeUtc &msg);
    void broadcastNavClock(const NavClock &msg, int n);
    void broadcastNavGpsInfo(const NavGnssInfo &msg);
    void broadcastNavBdsInfo(const NavGnssInfo &msg);
    void broadcastNavGlnInfo(const NavGnssInfo &msg);
    void broadcastNavImuAtt(const nav_imu_att &msg);
    void broadcastNavPt(const nav_pt &msg);
    void broadcastNavSuv(const nav_suv &msg);
    void broadcastNavSatInfo(const nav_satinfo &msg);
    void broadcastNavSvt(const nav_svt &msg);
    void broadcastNavClockB(const nav_clockb &msg);
    void broadcastNav2Dop(const nav2_dop &msg);
    void broadcastNav2Sol(const nav2_sol &msg);
    void broadcastNav2Pvh(const nav2_pvh &msg);
    void broadcastNav2Sat(const nav2_sat &msg);
    void broadcastNav2TimeUtc(const nav2_timeutc &msg);
    void broadcastNav2Clk(const nav2_clock &msg);
    void broadcastNav2Tp(const nav2_tp &msg);
    void broadcastTimTp(const TimTp &msg);
    void broadcastTimDtSys(const tim_dtsys &msg);
    void broadcastRxmMeasX(const RxmMeasX &msg);
    void broadcastRxmSvPos(const RxmSvPos &msg);
    void broadcastRxmSensor(const rxm_sensor &msg);
    void broadcastAckNAck(const AckNAck &msg);
    void broadcastAckAck(const AckAck &msg);
    void broadcastMsgBdsUtc(const MsgGnssUtc &msg);
    void broadcastMsgBdsIon(const MsgGnssIon &msg);
    void broadcastMsgBdsEph(const MsgBdsEph &msg);
    void broadcastMsgGpsUtc(const MsgGnssUtc &msg);
    void broadcastMsgGpsIon(const MsgGnssIon &msg);
    void broadcastMsgGpsEph(const MsgGpsEph &msg);
    void broadcastMsgGlnEph(const MsgGlnEph &msg);
    void broadcastMsgSfGps(const msg_sfgps &msg);
    void broadcastMsgSfBds(const msg_sfbds &msg);
    void broadcastMsgSfGln(const msg_sfgln &msg);
    void broadcastMonVer(const MonVer &msg);
    void broadcastMonHw(const MonHw &msg);
    void broadcastMonCwi(const mon_cwi &msg);
    void broadcastMonVer1(const mon_ver1 &msg);
    void broadcastMonFlash(const mon_flash &msg);
    void broadcastMonBRam(const mon_bram &msg);
    void broadcastMonHist(const mon_hist &msg);
    void broadcastMonSpectrum(const mon_spectrum &msg);
    void broadcastAidIni(const AidIni &msg);
    void broadcastAidLtoData(const aid_ltodata &msg);
    void broadcastCfgPrt(const CfgPrt &msg);
    void broadcastCfgMsg(const CfgMsg &msg);
    void broadcastCfgTMode(const cfg_tmode &msg);
    void broadcastCfgNavX(const cfg_navx &msg);
    void broadcastCfgRf(const cfg_rf &msg, int words_count);
    void broadcastCfgAna(const cfg_rf &msg, int words_count);
    void broadcastCfgRestart(const cfg_restart &msg);
    void broadcastCfgTpx(const cfg_tpx &msg);
    void broadcastCfgSys(const cfg_sys &msg);
    void broadcastCfgWnRef(const cfg_wnref &msg);
    void broadcastCfgNavLmt(const cfg_navlmt &msg);
    void broadcastCfgTp(const CfgTp &msg);
    void broadcastCfgTpGrp(const cfg_tpgrp &msg);
    void broadcastCfgSat(const cfg_sat &msg);
    void broadcastCfgQuery(int sub_id);
    void broadcastKeobinUnknown(int cls_id, int sub_id);

private:
    template <auto Signal> void emitRecord(const keobin_reader &r);
    void pushFrameByte(keobin_reader &reader, uchar byte);
    void emitPosition(double lat, double lon, float height, uint8_t posMode);
    void emitVelocity(float speed, float course, uint8_t velMode);
    void emitTime(const uint8_t *payload, int timeValid, int dateValid);

    gnss_sate_table table;
    // One bit per table entry that may hold something; what has no bit is
    // all zero. Ageing and the rebuild from NAV2-SAT visit only these, not
    // all 300 entries (82 KB) with every satellite-information frame.
    uint32_t touched[GNSS_ENTRY_BIT_WORDS];
    gnss_sate_table_marks published{};
    void publishTable();
};

#endif // KEOBINPARSER_H
