#ifndef KEOBIN_RECORDS_H
#define KEOBIN_RECORDS_H

// The KEOBIN message records. Each record is the first N payload bytes of
// its message, copied as they arrive, so a member's offset is its payload
// offset. Members are named after the labels the message pages show.
//
// Payload fields sit at any byte offset (the doubles of cfg_tmode start at
// offset 4), so multi-byte members are keobin_le<T>: plain bytes that read
// and write a little-endian T through memcpy, with alignment 1. A record
// therefore has no padding, is trivially copyable and is the same on every
// host. Read a member by converting it (double lon = rec.Longitude) or with
// value(), which is what printf-style formatting needs.

#include <QMetaType>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T> struct keobin_le
{
    // The unsigned integer of T's size, which the endian helpers convert.
    using raw_type = std::conditional_t<sizeof(T) == 2, uint16_t,
                                        std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    static_assert(sizeof(raw_type) == sizeof(T), "keobin_le holds 2, 4 or 8 byte values");

    uint8_t bytes[sizeof(T)];

    T value() const
    {
        const raw_type raw = qFromLittleEndian<raw_type>(bytes);
        T v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
    operator T() const { return value(); }
    keobin_le &operator=(T v)
    {
        raw_type raw;
        std::memcpy(&raw, &v, sizeof raw);
        qToLittleEndian<raw_type>(raw, bytes);
        return *this;
    }
};

typedef keobin_le<uint16_t> le_u16;
typedef keobin_le<int16_t> le_i16;
typedef keobin_le<uint32_t> le_u32;
typedef keobin_le<int32_t> le_i32;
typedef keobin_le<float> le_f32;
typedef keobin_le<double> le_f64;

// ---------------------------------------------------------------- NAV 0x01

struct NavStatus // NAV-STATUS 0x01 0x00
{
    le_u32 RunTime;
    le_u16 FixInterval; // ms
    uint8_t PosValid;   // position fix mode
    uint8_t VelValid;   // velocity fix mode
    uint8_t GPS[32];    // [almanac, ephemeris] status nibbles of satellites 1..32
    uint8_t GLN[24];
    uint8_t BDS[14];
    uint8_t GpsUtcIonFlag;
    uint8_t BdsUtcIonFlag;
};

struct NavDop // NAV-DOP 0x01 0x01
{
    le_u32 RunTime;
    le_f32 PDop;
    le_f32 HDop;
    le_f32 VDop;
    le_f32 NDop;
    le_f32 EDop;
    le_f32 TDop;
};

struct NavSol // NAV-SOL 0x01 0x02
{
    le_u32 RunTime;
    uint8_t PosValid;
    uint8_t VelValid;
    uint8_t TimeSrc;
    uint8_t System;
    uint8_t NumSV;
    uint8_t NumSVGPS;
    uint8_t NumSVBDS;
    uint8_t NumSVGLN;
    le_u16 Reserved;
    le_u16 Week;
    le_f64 Tow; // s
    le_f64 EcefX;
    le_f64 EcefY;
    le_f64 EcefZ;
    le_f32 PAcc; // squared accuracy, m^2
    le_f32 EcefVX;
    le_f32 EcefVY;
    le_f32 EcefVZ;
    le_f32 SAcc; // squared, (m/s)^2
    le_f32 PDop;
};

struct NavPv // NAV-PV 0x01 0x03
{
    le_u32 RunTime;
    uint8_t PosValid;
    uint8_t VelValid;
    uint8_t System;
    uint8_t NumSV;
    uint8_t NumSVGPS;
    uint8_t NumSVBDS;
    uint8_t NumSVGLN;
    uint8_t GeoidFlag;
    le_f32 PDop;
    le_f64 Longitude; // degrees, east positive; comes before the latitude
    le_f64 Latitude;
    le_f32 Height; // m
    le_f32 SepGeoid;
    le_f32 HAcc; // squared accuracies
    le_f32 VAcc;
    le_f32 VelN;
    le_f32 VelE;
    le_f32 VelU;
    le_f32 Speed3D;
    le_f32 Speed2D; // m/s
    le_f32 Heading; // degrees
    le_f32 SAcc;
    le_f32 CAcc;
};

struct nav_imu_att // NAV-IMUATT 0x01 0x06; angles in 0.00001 degree
{
    le_i32 Tow;
    le_u16 WeekNum;
    uint8_t Flag;
    uint8_t Res;
    le_i32 Roll;
    le_i32 Pitch;
    le_i32 Heading;
    le_u32 RollAcc;
    le_u32 PitchAcc;
    le_u32 HeadingAcc;
};

struct NavTimeUtc // NAV-TIMEUTC 0x01 0x10
{
    le_u32 RunTime;
    le_f32 TAcc;
    le_f32 MsErr;
    le_u16 Ms;
    le_u16 Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
    uint8_t Valid; // bit 0 tow, bit 1 week number, bit 2 leap seconds
    uint8_t TimeSrc;
    uint8_t DateValid;
};

struct nav_clock_system // one per-system block of NAV-CLOCK
{
    le_f64 Tow; // ms
    le_f32 DtUtc;
    le_u16 WN;
    int8_t LeapS;
    uint8_t Valid;
};

struct NavClock // NAV-CLOCK 0x01 0x11: head and the first three system blocks
{
    le_u32 RunTime;
    le_f32 FreqBias;
    le_f32 TAcc;
    le_f32 FAcc;
    nav_clock_system Systems[3]; // GPS, BDS, GLN
};

struct nav_clockb // NAV-CLOCKB 0x01 0x13
{
    le_u32 Tow;
    le_u32 ClockB;
    le_u32 ClockD;
    le_u32 TAcc;
    le_u32 FAcc;
};

struct nav_gnss_info_channel
{
    uint8_t Chn;
    uint8_t Svid;
    uint8_t Flags; // bit 0: used in the solution
    uint8_t Quality;
    uint8_t CN0;
    int8_t Elev;
    le_i16 Azim;
    le_f32 PrRes;
};

struct NavGnssInfo // NAV-GPSINFO 0x20, NAV-BDSINFO 0x21, NAV-GLNINFO 0x22
{
    le_u32 RunTime;
    uint8_t NumViewSv; // number of channel records
    uint8_t NumFixSv;
    uint8_t System;
    uint8_t Reserved;
    nav_gnss_info_channel Channels[32];
};

struct nav_pt // NAV-PT 0x01 0x30
{
    le_u32 RunTime;
    uint8_t PosFlag;
    uint8_t TowFlag;
    uint8_t WnFlag;
    uint8_t TimeSrc;
    uint8_t SatSystem;
    uint8_t NumSVAll;
    uint8_t NumSVGPS;
    uint8_t NumSVBDS;
    uint8_t NumSVGLN;
    uint8_t NumSVGAL;
    uint8_t reserved0[6];
    le_f32 pDop;
    le_f64 Longitude;
    le_f64 Latitude;
    le_f32 Height;
    uint8_t reserved1[4];
    le_f32 pAcc;
    le_u32 GpsSec;
    le_f64 GpsTow;
    le_i32 tAcc;
    le_i32 dtUtc;
    le_u16 GpsWN;
    uint8_t UtcFlag;
    int8_t LeapS;
    le_i32 SecToLeap;
};

struct nav_suv // NAV-SUV 0x01 0x31
{
    le_u32 RunTime;
    uint8_t PosFlag;
    uint8_t reserved0[3];
    le_u32 HoldGpsSec;
    le_u32 CurGpsSec;
    le_u32 SuvCounter;
    le_f32 pAcc;
    le_f64 Longitude;
    le_f64 Latitude;
    le_f32 Height;
    uint8_t reserved1[4];
};

struct nav_satinfo_sat
{
    uint8_t Chn;
    uint8_t SVID;
    uint8_t System;
    uint8_t SatFlags;
    uint8_t MeasQuality;
    uint8_t CN0;
    uint8_t reserved;
    int8_t Elev;
    le_i16 Azim;
    le_i16 prRes; // 0.1 m
};

struct nav_satinfo // NAV-SATINFO 0x01 0x32
{
    le_u32 RunTime;
    uint8_t NumViewGps;
    uint8_t NumFixGps;
    uint8_t NumViewBds;
    uint8_t NumFixBds;
    uint8_t NumViewGln;
    uint8_t NumFixGln;
    uint8_t NumViewGal;
    uint8_t NumFixGal;
    nav_satinfo_sat Sats[64];
};

struct nav_svt // NAV-SVT 0x01 0x33
{
    le_u32 Runtime;
    uint8_t TowFlag;
    uint8_t WNFlag;
    uint8_t UtcFlag;
    uint8_t LeapS;
    uint8_t TimeSrc; // 0 GPS, 1 BDS, 2 GLN
    uint8_t reserved;
    le_u16 WN;
    le_u32 Sec;
    le_f64 Tow;
};

// --------------------------------------------------------------- NAV2 0x11

struct nav2_dop // NAV2-DOP 0x11 0x01
{
    le_u32 tow; // ms
    le_f32 pDop;
    le_f32 hDop;
    le_f32 vDop;
    le_f32 nDop;
    le_f32 eDop;
    le_f32 tDop;
};

struct nav2_sol // NAV2-SOL 0x11 0x02
{
    le_u32 tow;
    uint8_t fixFlags;
    uint8_t velFlags;
    uint8_t timeSrc;
    uint8_t system;
    uint8_t numSvTotal;
    uint8_t numSvGps;
    uint8_t numSvBds;
    uint8_t numSvGln;
    uint8_t numSvGal;
    uint8_t numSvQzs;
    uint8_t numSvSbs;
    uint8_t numSvIrn;
    uint8_t reserved[6];
    le_u16 week;
    le_u32 towIntMs;
    le_i32 towSubMs;
    le_f64 ecefX;
    le_f64 ecefY;
    le_f64 ecefZ;
    le_f32 pAcc;
    le_f32 ecefVX;
    le_f32 ecefVY;
    le_f32 ecefVZ;
    le_f32 sAcc;
    le_f32 pDop;
};

struct nav2_pvh // NAV2-PVH 0x11 0x03
{
    le_u32 tow;
    uint8_t fixFlags;
    uint8_t velFlags;
    uint8_t timeSrc;
    uint8_t system;
    uint8_t numSvTotal;
    uint8_t numSvGps;
    uint8_t numSvBds;
    uint8_t numSvGln;
    uint8_t numSvGal;
    uint8_t numSvQzs;
    uint8_t numSvSbs;
    uint8_t numSvIrn;
    le_f64 longitude;
    le_f64 latitude;
    le_f32 height;
    le_f32 sepGeoid;
    le_f32 velE;
    le_f32 velN;
    le_f32 velU;
    le_f32 speed3d;
    le_f32 speed2d;
    le_f32 heading;
    le_f32 hAcc;
    le_f32 vAcc;
    le_f32 sAcc;
    le_f32 cAcc;
};

struct nav2_sat_sv
{
    uint8_t chn;
    uint8_t svid;
    uint8_t gnssid; // gnss_constellation
    uint8_t flagx;  // bit 0: used
    uint8_t quality;
    uint8_t cn0;
    uint8_t sigid; // signal index of the binary protocol
    uint8_t elev;
    le_u16 azim;
    le_i16 prresi; // 0.1 m
};

struct nav2_sat // NAV2-SAT 0x11 0x04
{
    le_u32 tow;
    uint8_t svNumView; // number of satellite records
    uint8_t svNumUsed;
    uint8_t reserved[6];
    nav2_sat_sv Svs[200];
};

struct nav2_timeutc // NAV2-TIME-UTC 0x11 0x05
{
    le_u32 tow;
    le_f32 tAccNs;
    le_i32 subMs;
    le_u16 ms;
    le_u16 year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t tFlagx;
    uint8_t utcSrc; // the dispatcher reads its bits 0 and 1 as time and date validity
    int8_t leapSec;
};

struct nav2_clock_sys
{
    le_u32 tow;
    le_i32 rTowSubMs;
    le_f32 tAcc;
    le_u16 wn;
    int8_t leapSec;
    uint8_t flagX;
    le_f32 dt2Utc;
    uint8_t tSysId[4]; // time-system id and reserved bytes; the id's byte and width are not fixed
};

struct nav2_clock // NAV2-CLK 0x11 0x07
{
    le_u32 tow;
    le_f32 dfuRadio;
    le_f32 fAcc;
    le_f32 tAcc;
    uint8_t reserved[6];
    uint8_t tSrc;
    uint8_t numSyst;
    nav2_clock_sys Systems[12];
};

struct nav2_tp // NAV2-TP 0x11 0x08
{
    le_u32 tow;
    le_f32 dfuRadio;
    le_f32 fAcc;
    le_u32 tod;
    le_i32 todSubMs;
    le_u32 dn;
    le_f32 tAcc;
    le_i16 quanErr;
    uint8_t reserved[6];
    le_f32 dt2Utc;
    int8_t leapSec;
    uint8_t frgFlag;
    uint8_t tFlagX;
    uint8_t tSrc;
};

// ---------------------------------------------------------------- TIM 0x02

struct TimTp // TIM-TP 0x02 0x00
{
    le_u32 RunTime;
    le_f32 QErr;
    le_f64 Tow;
    le_u16 WN;
    uint8_t RefTime; // low nibble time system, high nibble time base
    uint8_t UtcValid;
    uint8_t TValid;
    uint8_t PPSValid;
    uint8_t MSAmbi;
    uint8_t Res;
};

struct tim_dtsys // TIM-DTSYS 0x02 0x30
{
    le_u32 RunTime;
    int8_t GpsFlag;
    int8_t BdsFlag;
    int8_t GlnFlag;
    uint8_t reserved;
    le_f64 dtGps; // s
    le_f64 dtBds2Gps;
    le_f64 dtGln2Gps;
};

// ---------------------------------------------------------------- RXM 0x03

struct rxm_measx_meas
{
    le_f64 PrMes;
    le_f64 CpMes;
    le_f32 DoMes;
    uint8_t Gnssid;
    uint8_t Svid;
    uint8_t reserved0;
    uint8_t Freqid;
    le_u16 Locktime;
    uint8_t CN0;
    uint8_t reserved1[3];
    uint8_t TrkStat; // bit 0 pr valid, bit 1 cp valid, bit 2 half cycle valid
    uint8_t reserved2;
};

struct RxmMeasX // RXM-MEASX 0x03 0x10
{
    le_f64 RcvTime;
    le_i16 WN;
    int8_t LeapS;
    uint8_t NumMeas;
    uint8_t RecStat;
    uint8_t reserved0;
    uint8_t Antenna; // 0 antenna 0, other values antenna 1
    uint8_t reserved1;
    rxm_measx_meas Meas[32];
};

struct rxm_svpos_sat
{
    le_f64 X;
    le_f64 Y;
    le_f64 Z;
    le_f32 Svdt;
    le_f32 Svdf;
    le_f32 TropDelay;
    le_f32 IonoDelay;
    uint8_t Svid;
    uint8_t GlnFreqid;
    uint8_t Gnssid;
    uint8_t reserved[5];
};

struct RxmSvPos // RXM-SVPOS 0x03 0x11
{
    le_f64 RcvTime;
    le_i16 WN;
    uint8_t NumMeas;
    uint8_t reserved[5];
    rxm_svpos_sat Sats[32];
};

struct rxm_sensor_sample
{
    le_i16 AccX;
    le_i16 AccY;
    le_i16 AccZ;
    le_i16 GyroX;
    le_i16 GyroY;
    le_i16 GyroZ;
    le_i16 Temp;
    uint8_t reserved[2];
};

struct rxm_sensor // RXM-SENSOR 0x03 0x07
{
    le_f64 RcvTow;
    le_i16 WN;
    int8_t LeapS;
    uint8_t NumMeas;
    uint8_t RecStat;
    uint8_t TimeSrc;
    uint8_t Rcvrld;
    uint8_t reserved;
    rxm_sensor_sample Samples[64];
};

// ---------------------------------------------------------------- ACK 0x05

struct AckNAck // ACK-NACK 0x05 0x00
{
    uint8_t ClassId;
    uint8_t SubClassId;
    uint8_t reserved[2];
};

struct AckAck // ACK-ACK 0x05 0x01
{
    uint8_t ClassId;
    uint8_t SubClassId;
    uint8_t reserved[2];
};

// ---------------------------------------------------------------- CFG 0x06

struct CfgPrt // CFG-PRT 0x06 0x00
{
    uint8_t portId;
    uint8_t protoMask; // bit 0 binary in, 1 NMEA in, 4 binary out, 5 NMEA out
    le_u16 mode;
    le_u32 baudRate;
};

struct CfgMsg // CFG-MSG 0x06 0x01; NMEA sentences use the class 0x4E
{
    uint8_t msgClass;
    uint8_t msgId;
    le_u16 interval;
};

struct CfgTp // CFG-TP 0x06 0x03
{
    le_u32 interval; // us
    le_u32 width;    // us
    uint8_t enable;
    uint8_t polarity;
    uint8_t timeRef;
    uint8_t timeSource;
    le_f32 userDelay; // s
};

struct cfg_tmode // CFG-TMODE 0x06 0x06
{
    le_i32 mode;
    le_f64 fixedPosX; // m, at offset 4
    le_f64 fixedPosY;
    le_f64 fixedPosZ;
    le_f32 fixedPosAcc; // m^2
    le_i32 svinMinDur;  // s
    le_f32 svinVarLimit;
};

struct cfg_navx // CFG-NAVX 0x06 0x07
{
    le_u32 mask;
    uint8_t dynModel;
    uint8_t fixMode; // bits 0-3 fix mode, bit 4 speed filter off, bit 5 heading filter off
    uint8_t minSVs;
    uint8_t maxSVs;
    uint8_t minCN0;
    uint8_t reserved;
    uint8_t init3DFix;
    int8_t minElev;
    uint8_t drLimit;
    uint8_t navSystem; // bit 0 GPS, 1 BDS, 2 GLONASS
    le_u16 wnRollOver;
    le_f32 fixedAlt;
    le_f32 fixedAltVar;
    le_f32 pDop;
    le_f32 tDop;
    le_f32 pAcc;
    le_f32 tAcc;
    le_f32 staticHoldTh;
};

struct cfg_restart // CFG-RESTART 0x06 0x11
{
    uint8_t startMode;
    uint8_t reserved[3];
};

struct cfg_tpx // CFG-TPX 0x06 0x12
{
    le_u32 interval;
    le_u32 width;
    uint8_t ppsOutMode;
    uint8_t ppsOutMask;
    uint8_t polarity;
    uint8_t timeRef;
    uint8_t timeSource;
    uint8_t reserved;
    le_i16 antCableDelay; // ns
    le_i32 userDelay;     // ns
};

struct cfg_sys // CFG-SYS 0x06 0x13
{
    uint8_t systemMask; // bit 0 GPS, 1 BDS, 2 GLONASS, 3 Galileo
    uint8_t reserved[3];
};

struct cfg_wnref // CFG-WNREF 0x06 0x14
{
    le_u16 wnRollOver;
    uint8_t reserved[2];
};

struct cfg_navlmt // CFG-NAVLMT 0x06 0x15
{
    le_u32 mask;
    uint8_t minSVs;
    uint8_t maxSVs;
    uint8_t minCN0;
    uint8_t minElev;
    le_f32 pDop;
    le_f32 tDop;
    le_f32 pAcc;
    le_f32 tAcc;
};

struct cfg_tpgrp // CFG-TPGRP 0x06 0x20; hardware group delays in ns
{
    le_i16 hwDelayGps;
    le_i16 hwDelayBds;
    le_i16 hwDelayGln;
    uint8_t reserved[2];
};

struct cfg_sat // CFG-SAT 0x06 0x21
{
    uint8_t system;
    uint8_t reserved[3];
    uint8_t selection[48]; // satellite i + 1: 0 off, 1 on not used, 2 on and used
};

struct cfg_rf // CFG-RF 0x06 0xF0 and CFG-ANA 0x06 0xF1
{
    le_u32 words[16];
};

// ---------------------------------------------------------------- MSG 0x08

typedef struct msg_gnss_utc // MSG-BDSUTC 0x08 0x00, MSG-GPSUTC 0x08 0x05
{
    uint8_t reserved0[4];
    le_i32 A0UTC;
    le_i32 A1UTC;
    int8_t Dtls;
    int8_t Dtlf;
    union {
        uint8_t Res2; // BDS
        uint8_t Tot;  // GPS
    };
    union {
        uint8_t Res3; // BDS
        uint8_t Wnt;  // GPS
    };
    uint8_t Wnlsf;
    uint8_t Dn;
    uint8_t Valid;
    uint8_t reserved1;
} MsgGnssUtc;

typedef struct msg_gnss_ion // MSG-BDSION 0x08 0x01, MSG-GPSION 0x08 0x06
{
    uint8_t reserved0[4];
    int8_t Alpha0;
    int8_t Alpha1;
    int8_t Alpha2;
    int8_t Alpha3;
    int8_t Beta0;
    int8_t Beta1;
    int8_t Beta2;
    int8_t Beta3;
    uint8_t Valid;
    uint8_t reserved1[3];
} MsgGnssIon;

typedef struct msg_bds_eph // MSG-BDSEPH 0x08 0x02
{
    uint8_t reserved0[4];
    le_u32 Sqra;
    le_u32 Es;
    le_i32 w;
    le_i32 M0;
    le_i32 i0;
    le_i32 Omega0;
    le_i32 OmegaDot;
    le_i16 DeltaN;
    le_i16 IDOT;
    le_i32 Cuc;
    le_i32 Cus;
    le_i32 Crc;
    le_i32 Crs;
    le_i32 Cic;
    le_i32 Cis;
    le_u32 Toe; // 8 s
    le_u16 WN;
    uint8_t reserved1[2];
    le_u32 Toc;
    le_i32 Af0;
    le_i32 Af1;
    le_i16 Af2;
    le_i16 Tgd;
    uint8_t Iodc;
    uint8_t Iode;
    uint8_t Ura;
    uint8_t Health;
    uint8_t Svid;
    uint8_t Valid;
    uint8_t reserved2[2];
} MsgBdsEph;

typedef struct msg_gps_eph // MSG-GPSEPH 0x08 0x07
{
    uint8_t reserved0[4];
    le_u32 Sqra;
    le_u32 Es;
    le_i32 w;
    le_i32 M0;
    le_i32 i0;
    le_i32 Omega0;
    le_i32 OmegaDot;
    le_i16 DeltaN;
    le_i16 IDOT;
    le_i16 Cuc;
    le_i16 Cus;
    le_i16 Crc;
    le_i16 Crs;
    le_i16 Cic;
    le_i16 Cis;
    le_u16 Toe; // 16 s
    le_u16 WN;
    le_u32 Toc;
    le_i32 Af0;
    le_i16 Af1;
    int8_t Af2;
    int8_t Tgd;
    le_u16 Iodc;
    uint8_t Ura;
    uint8_t Health;
    uint8_t Svid;
    uint8_t Valid;
    uint8_t reserved1[2];
} MsgGpsEph;

typedef struct msg_gln_eph // MSG-GLNEPH 0x08 0x08
{
    uint8_t reserved0[4];
    le_i32 Taon;
    le_i32 X;
    le_i32 Y;
    le_i32 Z;
    le_i32 Dx;
    le_i32 Dy;
    le_i32 Dz;
    le_i32 Taoc;
    le_i32 TaoGPS;
    le_i16 Gamman;
    le_u16 Tk;
    le_u16 Nt;
    int8_t Ddx;
    int8_t Ddy;
    int8_t Ddz;
    int8_t Dtaon;
    uint8_t Bn;
    uint8_t Tb;
    uint8_t M;
    uint8_t P;
    uint8_t Ft;
    uint8_t En;
    uint8_t P1;
    uint8_t P2;
    uint8_t P3;
    uint8_t P4;
    uint8_t Ln;
    uint8_t N4;
    uint8_t Svid;
    uint8_t Nl;
    uint8_t Valid;
    uint8_t reserved1[3];
} MsgGlnEph;

struct msg_sfgps // MSG-SFGPS 0x08 0x20
{
    uint8_t Chn;
    uint8_t SvId;
    uint8_t SfId;
    uint8_t FreqId;
    le_u32 Subf[10];
};

// MSG-SFBDS 0x08 0x21: the layout of MSG-SFGPS under a type of its own.
struct msg_sfbds : msg_sfgps
{
};

struct msg_sfgln // MSG-SFGLN 0x08 0x22
{
    uint8_t Chn;
    uint8_t SvId;
    uint8_t SfId;
    int8_t FreqId;
    le_u32 Subf[3];
};

// ---------------------------------------------------------------- MON 0x0A

struct mon_cwi_jam
{
    le_u32 JamFreq; // Hz
    uint8_t JamTrked;
    uint8_t DifPort;
    uint8_t NotchCh;
    uint8_t Jn0; // dB-Hz
};

struct mon_cwi // MON-CWI 0x0A 0x00
{
    uint8_t CwiEn;
    uint8_t JamNum;
    uint8_t Res;
    uint8_t DifMask;
    mon_cwi_jam Jams[16];
};

typedef struct mon_ver // MON-VER 0x0A 0x04; texts are not necessarily terminated
{
    char SwVersion[32];
    char HwVersion[32];
} MonVer;

struct mon_hw_jam
{
    le_i32 FJam;
    uint8_t Status;
    uint8_t Ch;
    uint8_t ID;
    uint8_t reserved;
};

typedef struct mon_hw2 // MON-HW 0x0A 0x09
{
    le_u32 NoisePow0;
    le_u32 NoisePow1;
    le_u32 NoisePow2;
    uint8_t reserved[2];
    uint8_t Ant;
    uint8_t RfchEn;
    mon_hw_jam Jams[8];
} MonHw;

struct mon_ver1 // MON-VER1 0x0A 0x0A
{
    uint8_t SwVersion[4];
    char HwVersion[16];
    le_i32 PN;
    le_i32 SN;
};

struct mon_flash // flash memory block 0x0A 0x20
{
    le_u32 address;
    uint8_t data[1024];
};

struct mon_bram // backup-RAM block 0x0A 0x21
{
    le_u32 address;
    uint8_t data[1024];
};

struct mon_hist // IF sample histogram 0x0A 0x30
{
    le_u16 ifFreq; // kHz
    uint8_t channel;
    uint8_t signal; // 0 I, 1 Q
    le_u16 bins[512];
};

struct mon_spectrum // IF spectrum 0x0A 0x31
{
    le_u16 ifFreq; // kHz
    uint8_t channel;
    uint8_t signal;    // 0 I, 1 Q
    le_u32 startFreq;  // Hz
    le_u32 binSpacing; // Hz
    le_u16 mags[256];
};

// ---------------------------------------------------------------- AID 0x0B

typedef struct aid_ini // AID-INI 0x0B 0x01
{
    le_f64 EcefXorLat;
    le_f64 EcefYorLon;
    le_f64 EcefZorAlt;
    le_f64 Tow; // s
    le_f32 FreaBias;
    le_f32 PAcc;
    le_f32 TAcc;
    le_f32 FAcc;
    uint8_t reserved[4];
    le_u16 WN;
    uint8_t TimeSource;
    uint8_t Flags;
} AidIni;

// Only the satellite number and the time of a long-term orbit record are
// known; the other bytes are kept as they arrive.
struct aid_lto_sat
{
    uint8_t reserved0[48];
    le_u16 time; // 16 s
    uint8_t reserved1[18];
    uint8_t svid; // 0 for an empty record
    uint8_t reserved2[3];
};

struct aid_ltodata // long-term orbit data 0x0B 0x05
{
    uint8_t constellation; // gnss_constellation
    uint8_t reserved0;
    le_u16 week;
    uint8_t reserved1[4];
    aid_lto_sat sats[32];
};

// ------------------------------------------------------------ layout checks

#define KEOBIN_RECORD(T, N)                                                                        \
    static_assert(sizeof(T) == (N), #T " size");                                                   \
    static_assert(alignof(T) == 1, #T " must have no padding");                                    \
    static_assert(std::is_trivially_copyable_v<T>, #T " must be trivially copyable");              \
    static_assert(std::is_standard_layout_v<T>, #T " must be standard layout");

KEOBIN_RECORD(NavStatus, 80)
KEOBIN_RECORD(NavDop, 28)
KEOBIN_RECORD(NavSol, 72)
KEOBIN_RECORD(NavPv, 80)
KEOBIN_RECORD(nav_imu_att, 32)
KEOBIN_RECORD(NavTimeUtc, 24)
KEOBIN_RECORD(nav_clock_system, 16)
KEOBIN_RECORD(NavClock, 64)
KEOBIN_RECORD(nav_clockb, 20)
KEOBIN_RECORD(nav_gnss_info_channel, 12)
KEOBIN_RECORD(NavGnssInfo, 392)
KEOBIN_RECORD(nav_pt, 80)
KEOBIN_RECORD(nav_suv, 48)
KEOBIN_RECORD(nav_satinfo_sat, 12)
KEOBIN_RECORD(nav_satinfo, 780)
KEOBIN_RECORD(nav_svt, 24)
KEOBIN_RECORD(nav2_dop, 28)
KEOBIN_RECORD(nav2_sol, 80)
KEOBIN_RECORD(nav2_pvh, 80)
KEOBIN_RECORD(nav2_sat_sv, 12)
KEOBIN_RECORD(nav2_sat, 2412)
KEOBIN_RECORD(nav2_timeutc, 24)
KEOBIN_RECORD(nav2_clock_sys, 24)
KEOBIN_RECORD(nav2_clock, 312)
KEOBIN_RECORD(nav2_tp, 44)
KEOBIN_RECORD(TimTp, 24)
KEOBIN_RECORD(tim_dtsys, 32)
KEOBIN_RECORD(rxm_measx_meas, 32)
KEOBIN_RECORD(RxmMeasX, 1040)
KEOBIN_RECORD(rxm_svpos_sat, 48)
KEOBIN_RECORD(RxmSvPos, 1552)
KEOBIN_RECORD(rxm_sensor_sample, 16)
KEOBIN_RECORD(rxm_sensor, 1040)
KEOBIN_RECORD(AckNAck, 4)
KEOBIN_RECORD(AckAck, 4)
KEOBIN_RECORD(CfgPrt, 8)
KEOBIN_RECORD(CfgMsg, 4)
KEOBIN_RECORD(CfgTp, 16)
KEOBIN_RECORD(cfg_tmode, 40)
KEOBIN_RECORD(cfg_navx, 44)
KEOBIN_RECORD(cfg_restart, 4)
KEOBIN_RECORD(cfg_tpx, 20)
KEOBIN_RECORD(cfg_sys, 4)
KEOBIN_RECORD(cfg_wnref, 4)
KEOBIN_RECORD(cfg_navlmt, 24)
KEOBIN_RECORD(cfg_tpgrp, 8)
KEOBIN_RECORD(cfg_sat, 52)
KEOBIN_RECORD(cfg_rf, 64)
KEOBIN_RECORD(MsgGnssUtc, 20)
KEOBIN_RECORD(MsgGnssIon, 16)
KEOBIN_RECORD(MsgBdsEph, 92)
KEOBIN_RECORD(MsgGpsEph, 72)
KEOBIN_RECORD(MsgGlnEph, 68)
KEOBIN_RECORD(msg_sfgps, 44)
KEOBIN_RECORD(msg_sfbds, 44)
KEOBIN_RECORD(msg_sfgln, 16)
KEOBIN_RECORD(mon_cwi_jam, 8)
KEOBIN_RECORD(mon_cwi, 132)
KEOBIN_RECORD(MonVer, 64)
KEOBIN_RECORD(mon_hw_jam, 8)
KEOBIN_RECORD(MonHw, 80)
KEOBIN_RECORD(mon_ver1, 28)
KEOBIN_RECORD(mon_flash, 1028)
KEOBIN_RECORD(mon_bram, 1028)
KEOBIN_RECORD(mon_hist, 1028)
KEOBIN_RECORD(mon_spectrum, 524)
KEOBIN_RECORD(AidIni, 56)
KEOBIN_RECORD(aid_lto_sat, 72)
KEOBIN_RECORD(aid_ltodata, 2312)

#undef KEOBIN_RECORD

// The payload offsets the dispatcher and the satellite table read.
static_assert(offsetof(NavStatus, PosValid) == 6);
static_assert(offsetof(NavDop, PDop) == 4 && offsetof(NavDop, HDop) == 8 &&
              offsetof(NavDop, VDop) == 12);
static_assert(offsetof(nav2_dop, pDop) == 4 && offsetof(nav2_dop, hDop) == 8 &&
              offsetof(nav2_dop, vDop) == 12);
static_assert(offsetof(NavPv, PosValid) == 4 && offsetof(NavPv, VelValid) == 5 &&
              offsetof(NavPv, PDop) == 12 && offsetof(NavPv, Longitude) == 16 &&
              offsetof(NavPv, Latitude) == 24 && offsetof(NavPv, Height) == 32 &&
              offsetof(NavPv, Speed2D) == 64 && offsetof(NavPv, Heading) == 68);
static_assert(offsetof(nav2_pvh, fixFlags) == 4 && offsetof(nav2_pvh, velFlags) == 5 &&
              offsetof(nav2_pvh, longitude) == 16 && offsetof(nav2_pvh, latitude) == 24 &&
              offsetof(nav2_pvh, height) == 32 && offsetof(nav2_pvh, speed2d) == 56 &&
              offsetof(nav2_pvh, heading) == 60);
static_assert(offsetof(NavTimeUtc, Ms) == 12 && offsetof(NavTimeUtc, Year) == 14 &&
              offsetof(NavTimeUtc, Month) == 16 && offsetof(NavTimeUtc, Second) == 20 &&
              offsetof(NavTimeUtc, Valid) == 21 && offsetof(NavTimeUtc, DateValid) == 23);
static_assert(offsetof(nav2_timeutc, ms) == 12 && offsetof(nav2_timeutc, year) == 14 &&
              offsetof(nav2_timeutc, month) == 16 && offsetof(nav2_timeutc, second) == 20 &&
              offsetof(nav2_timeutc, utcSrc) == 22);
static_assert(offsetof(NavGnssInfo, NumViewSv) == 4 && offsetof(NavGnssInfo, Channels) == 8);
static_assert(offsetof(nav_gnss_info_channel, Svid) == 1 &&
              offsetof(nav_gnss_info_channel, Flags) == 2 &&
              offsetof(nav_gnss_info_channel, CN0) == 4 &&
              offsetof(nav_gnss_info_channel, Elev) == 5 &&
              offsetof(nav_gnss_info_channel, Azim) == 6);
static_assert(offsetof(nav2_sat, svNumView) == 4 && offsetof(nav2_sat, Svs) == 12);
static_assert(offsetof(nav2_sat_sv, svid) == 1 && offsetof(nav2_sat_sv, gnssid) == 2 &&
              offsetof(nav2_sat_sv, flagx) == 3 && offsetof(nav2_sat_sv, cn0) == 5 &&
              offsetof(nav2_sat_sv, sigid) == 6 && offsetof(nav2_sat_sv, elev) == 7 &&
              offsetof(nav2_sat_sv, azim) == 8);
static_assert(offsetof(cfg_tmode, fixedPosX) == 4 && offsetof(cfg_tmode, fixedPosZ) == 20);
static_assert(offsetof(aid_ltodata, sats) == 8 && offsetof(aid_lto_sat, time) == 48 &&
              offsetof(aid_lto_sat, svid) == 68);

// Offsets that other parts select by: satellite caches, antenna pages,
// aid listings and the configuration pages.
static_assert(offsetof(MsgBdsEph, Svid) == 88 && offsetof(MsgGpsEph, Svid) == 68 &&
              offsetof(MsgGlnEph, Svid) == 62 && offsetof(MsgGlnEph, Valid) == 64);
static_assert(offsetof(MsgGnssUtc, Tot) == 14 && offsetof(MsgGnssUtc, Valid) == 18 &&
              offsetof(MsgGnssIon, Valid) == 12);
static_assert(offsetof(RxmMeasX, Antenna) == 14 && offsetof(RxmMeasX, Meas) == 16 &&
              offsetof(rxm_measx_meas, CN0) == 26 && offsetof(rxm_measx_meas, TrkStat) == 30);
static_assert(offsetof(rxm_svpos_sat, Svid) == 40 && offsetof(rxm_svpos_sat, Gnssid) == 42);
static_assert(offsetof(AidIni, WN) == 52 && offsetof(AidIni, Flags) == 55);
static_assert(offsetof(nav_pt, pDop) == 20 && offsetof(nav_pt, SecToLeap) == 76);
static_assert(offsetof(nav_satinfo, Sats) == 12 && offsetof(nav_satinfo_sat, prRes) == 10);
static_assert(offsetof(nav2_sol, week) == 22 && offsetof(nav2_sol, pDop) == 76);
static_assert(offsetof(nav2_clock, numSyst) == 23 && offsetof(nav2_clock, Systems) == 24 &&
              offsetof(nav2_tp, dt2Utc) == 36 && offsetof(nav2_tp, tSrc) == 43);
static_assert(offsetof(MonHw, Jams) == 16 && offsetof(mon_cwi, Jams) == 4 &&
              offsetof(mon_ver1, PN) == 20);
static_assert(offsetof(mon_spectrum, mags) == 12 && offsetof(mon_hist, bins) == 4);
static_assert(offsetof(cfg_navx, wnRollOver) == 14 && offsetof(cfg_navx, staticHoldTh) == 40 &&
              offsetof(cfg_tpx, antCableDelay) == 14 && offsetof(cfg_tpx, userDelay) == 16 &&
              offsetof(cfg_navlmt, pDop) == 8 && offsetof(CfgTp, userDelay) == 12);

Q_DECLARE_METATYPE(NavStatus)
Q_DECLARE_METATYPE(NavDop)
Q_DECLARE_METATYPE(NavSol)
Q_DECLARE_METATYPE(NavPv)
Q_DECLARE_METATYPE(nav_imu_att)
Q_DECLARE_METATYPE(NavTimeUtc)
Q_DECLARE_METATYPE(NavClock)
Q_DECLARE_METATYPE(nav_clockb)
Q_DECLARE_METATYPE(NavGnssInfo)
Q_DECLARE_METATYPE(nav_pt)
Q_DECLARE_METATYPE(nav_suv)
Q_DECLARE_METATYPE(nav_satinfo)
Q_DECLARE_METATYPE(nav_svt)
Q_DECLARE_METATYPE(nav2_dop)
Q_DECLARE_METATYPE(nav2_sol)
Q_DECLARE_METATYPE(nav2_pvh)
Q_DECLARE_METATYPE(nav2_sat)
Q_DECLARE_METATYPE(nav2_timeutc)
Q_DECLARE_METATYPE(nav2_clock)
Q_DECLARE_METATYPE(nav2_tp)
Q_DECLARE_METATYPE(TimTp)
Q_DECLARE_METATYPE(tim_dtsys)
Q_DECLARE_METATYPE(RxmMeasX)
Q_DECLARE_METATYPE(RxmSvPos)
Q_DECLARE_METATYPE(rxm_sensor)
Q_DECLARE_METATYPE(AckNAck)
Q_DECLARE_METATYPE(AckAck)
Q_DECLARE_METATYPE(CfgPrt)
Q_DECLARE_METATYPE(CfgMsg)
Q_DECLARE_METATYPE(CfgTp)
Q_DECLARE_METATYPE(cfg_tmode)
Q_DECLARE_METATYPE(cfg_navx)
Q_DECLARE_METATYPE(cfg_restart)
Q_DECLARE_METATYPE(cfg_tpx)
Q_DECLARE_METATYPE(cfg_sys)
Q_DECLARE_METATYPE(cfg_wnref)
Q_DECLARE_METATYPE(cfg_navlmt)
Q_DECLARE_METATYPE(cfg_tpgrp)
Q_DECLARE_METATYPE(cfg_sat)
Q_DECLARE_METATYPE(cfg_rf)
Q_DECLARE_METATYPE(MsgGnssUtc)
Q_DECLARE_METATYPE(MsgGnssIon)
Q_DECLARE_METATYPE(MsgBdsEph)
Q_DECLARE_METATYPE(MsgGpsEph)
Q_DECLARE_METATYPE(MsgGlnEph)
Q_DECLARE_METATYPE(msg_sfgps)
Q_DECLARE_METATYPE(msg_sfbds)
Q_DECLARE_METATYPE(msg_sfgln)
Q_DECLARE_METATYPE(mon_cwi)
Q_DECLARE_METATYPE(MonVer)
Q_DECLARE_METATYPE(MonHw)
Q_DECLARE_METATYPE(mon_ver1)
Q_DECLARE_METATYPE(mon_flash)
Q_DECLARE_METATYPE(mon_bram)
Q_DECLARE_METATYPE(mon_hist)
Q_DECLARE_METATYPE(mon_spectrum)
Q_DECLARE_METATYPE(AidIni)
Q_DECLARE_METATYPE(aid_ltodata)

#endif // KEOBIN_RECORDS_H
