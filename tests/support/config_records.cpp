/*
 * Pairs the payload a receiver model is loaded with and the widget states its page must then show.
 * config_walk_prepare turns the hex into bytes for the device, while the page checks split each
 * list entry at its first '=' into a widget name and the full text to compare. A changed payload
 * therefore needs its list changed with it. Numbers of more than one byte are little-endian.
 */
#include "config_records.h"

namespace config_records {

// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what let other files link to these. The last four bytes, 00e10000, are
// 0xe100, the 57600 shown.
const char kPort[] = "ff31c00800e10000";
// The lists are built during static initialisation, so code that runs before main in another
// source file must not rely on them.
const QStringList kPortShown = {"comboBoxBaudRateUART=57600", "checkBoxBinaryInputUART=1",
                                "checkBoxBinaryOutputUART=1", "checkBoxNmeaInputUART=0",
                                "checkBoxNmeaOutputUART=1"};
// Interval a0860100 is 0x186a0, or 100000. The last four bytes are a float of about 0.000005,
// which the page shows multiplied by a billion, as 5000.
const char kTp[] = "a08601001027000002010005acc5a736";
const QStringList kTpShown = {"spinBoxCfgTpInterval=100000", "spinBoxCfgTpWidth=10000",
                              "spinBoxCfgTpEnable=2",        "spinBoxCfgTpPolar=1",
                              "spinBoxCfgTpTimeRef=0",       "spinBoxCfgTpTimeSource=5",
                              "spinBoxCfgTpUserDelay=5000",  "labelCfgTpTimeSource=Main GPS"};
// After the three doubles come a float, a signed integer and a float at offsets 28, 32 and 36:
// cdcccc3d is 0.1, f9ffffff is -7 and 00002040 is 2.5.
const char kTModeUserLocation[] = "02000000000000101e6440c100000060e4e25041000000e0c1db4e41"
                                  "cdcccc3df9ffffff00002040";
// A float cannot hold 0.1 exactly, and 15 digits would reveal the rest. The entry matches because
// a double spin box rounds its value to its own number of decimals.
const QStringList kTModeUserLocationShown = {"comboBoxCfgTModeMode=Timing when user input location",
                                             "doubleSpinBoxCfgTModeFixedPosX=-2148412.125",
                                             "doubleSpinBoxCfgTModeFixedPosY=4426641.5",
                                             "doubleSpinBoxCfgTModeFixedPosZ=4044675.75",
                                             "doubleSpinBoxCfgTModeFixedPosAcc=0.1",
                                             "spinBoxCfgTModeSvinMinDur=-7",
                                             "doubleSpinBoxCfgTModeSvinVarLimit=2.5"};

// Model Automotive, 3D without the speed filter, elevation -90, GPS and GLN,
// week 2048 and seven floats.
const char kNavX[] = "00000000031204201e000fa63c050008"
                     "0000f1c2000024410000204000"
                     "00c03f0000f041000023420000003f";
// The elevation is a signed byte: a6 is 166, and 166 - 256 gives -90. The seven floats are all
// exact in binary, so their text carries no rounding remainder.
const QStringList kNavXShown = {"comboBoxCfgNavXDynModel=Automotive",
                                "comboBoxCfgNavXFixMode=3D",
                                "checkBoxCfgNavXSpeedFilter=0",
                                "checkBoxCfgNavXHeadingFilter=1",
                                "spinBoxCfgNavXMinSVs=4",
                                "spinBoxCfgNavXMaxSVs=32",
                                "spinBoxCfgNavXMinCN0=30",
                                "spinBoxCfgNavXInit3DFix=15",
                                "spinBoxCfgNavXMinElev=-90",
                                "spinBoxCfgNavXDrLimit=60",
                                "checkBoxCfgNavXNavGPS=1",
                                "checkBoxCfgNavXNavBDS=0",
                                "checkBoxCfgNavXNavGlonass=1",
                                "spinBoxCfgNavXWnRollOver=2048",
                                "doubleSpinBoxCfgNavXFixedAlt=-120.5",
                                "doubleSpinBoxCfgNavXFixedAltVar=10.25",
                                "doubleSpinBoxCfgNavXpDop=2.5",
                                "doubleSpinBoxCfgNavXtDop=1.5",
                                "doubleSpinBoxCfgNavXpAcc=30",
                                "doubleSpinBoxCfgNavXtAcc=40.75",
                                "doubleSpinBoxCfgNavXStaticHoldTh=0.5"};
// The two delays are negative in different widths: fbff is -5 in 16 bits and 18fcffff is -1000 in
// 32 bits, so each needs its own sign extension.
const char kTpx[] = "40420f00a0860100070101010800fbff18fcffff";
const QStringList kTpxShown = {"spinBoxBinaryCfgTpxInterval=1000000",
                               "spinBoxBinaryCfgTpxWidth=100000",
                               "comboBoxBinaryCfgTpxPPSOutMode=Enable when power on(7)",
                               "comboBoxBinaryCfgTpxPPSOutMask=Odd sec(1)",
                               "comboBoxBinaryCfgTpxPolar=Falling edge(1)",
                               "comboBoxBinaryCfgTpxTimeRef=SV time(1)",
                               "comboBoxBinaryCfgTpxTimeSource=Auto mode",
                               "spinBoxBinaryCfgTpxAntCableDelay=-5",
                               "spinBoxBinaryCfgTpxUserDelay=-1000"};
const char kNavLmt[] = "810000000a1428050000604000000040000048410000803e";
const QStringList kNavLmtShown = {
    "checkBoxBinaryCfgNavLmtMask_MinSVs=1",  "checkBoxBinaryCfgNavLmtMask_MaxSVs=0",
    "checkBoxBinaryCfgNavLmtMask_tAcc=1",    "spinBoxBinaryCfgNavLmt_MinSVs=10",
    "spinBoxBinaryCfgNavLmt_MaxSVs=20",      "spinBoxBinaryCfgNavLmt_MinCN0=40",
    "spinBoxBinaryCfgNavLmt_MinElev=5",      "doubleSpinBoxBinaryCfgNavLmt_pDop=3.5",
    "doubleSpinBoxBinaryCfgNavLmt_tDop=2",   "doubleSpinBoxBinaryCfgNavLmt_pAcc=12.5",
    "doubleSpinBoxBinaryCfgNavLmt_tAcc=0.25"};
// The record for this list is given inline in config_walk_prepare as 9cffc80001800000. Its signed
// 16-bit values are 0xff9c = -100, 0x00c8 = 200 and 0x8001 = -32767.
const QStringList kTpGrpShown = {"spinBoxCfgTpGrp_hwDelayGps=-100",
                                 "spinBoxCfgTpGrp_hwDelayBds=200",
                                 "spinBoxCfgTpGrp_hwDelayGln=-32767"};

} // namespace config_records
