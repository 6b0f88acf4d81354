#ifndef MESSAGE_PAGES_H
#define MESSAGE_PAGES_H

// The 71 pages of the message view's stack, one per tree item in tree order,
// made in code from one table (message_pages.cpp) with the form's object
// names. The struct names every widget a page holds, so a page's code reaches
// its tables by name (pages.tableWidgetNavPv) without searching.

class QLabel;
class QStackedWidget;
class QTableWidget;
class QWidget;

enum
{
    MessagePageCount = 71,
    MessageTableCount = 72
};

// The NAV pages' places in the stack; the NAV pages' code is split in two
// files.
enum
{
    PageNavStatus = 17,
    PageNavDop = 18,
    PageNavSol = 19,
    PageNavPv = 20,
    PageNavTimeUtc = 21,
    PageNavClock = 22,
    PageNavClockB = 23,
    PageNavGpsInfo = 24,
    PageNavBdsInfo = 25,
    PageNavGlnInfo = 26,
    PageNavImuAtt = 27,
    PageNavPt = 28,
    PageNavSuv = 29,
    PageNavSatInfo = 30,
    PageNavSvt = 31
};

struct MessagePages
{
    QWidget *page[MessagePageCount];

    // NMEA
    QLabel *label_9;
    QTableWidget *tableWidgetNmeaGGA;
    QTableWidget *tableWidgetNmeaGLL;
    QLabel *label_10;
    QTableWidget *tableWidgetNmeaGSA_GPS;
    QTableWidget *tableWidgetNmeaGSA_BDS;
    QTableWidget *tableWidgetNmeaGSA_GLN;
    QLabel *label_11;
    QLabel *labelNmeaGSV_GPS;
    QTableWidget *tableWidgetNmeaGSV_GPS;
    QLabel *labelNmeaGSV_BDS;
    QTableWidget *tableWidgetNmeaGSV_BDS;
    QLabel *labelNmeaGSV_GLN;
    QTableWidget *tableWidgetNmeaGSV_GLN;
    QTableWidget *tableWidgetNmeaRMC;
    QTableWidget *tableWidgetNmeaVTG;
    QTableWidget *tableWidgetNmeaZDA;
    QTableWidget *tableWidgetNmeaDHV;
    QTableWidget *tableWidgetNmeaGST;

    // NAV
    QLabel *label;
    QTableWidget *tableWidgetNavStatus;
    QLabel *label_12;
    QTableWidget *tableWidgetNavStatus_2;
    QTableWidget *tableWidgetNavDop;
    QTableWidget *tableWidgetNavSol;
    QTableWidget *tableWidgetNavPv;
    QTableWidget *tableWidgetNavTimeUtc;
    QTableWidget *tableWidgetNavClock;
    QTableWidget *tableWidgetNavClock_2;
    QTableWidget *tableWidgetNavClockB;
    QTableWidget *tableWidgetNavGpsInfo;
    QTableWidget *tableWidgetNavGpsInfo_2;
    QTableWidget *tableWidgetNavBdsInfo;
    QTableWidget *tableWidgetNavBdsInfo_2;
    QTableWidget *tableWidgetNavGlnInfo;
    QTableWidget *tableWidgetNavGlnInfo_2;
    QTableWidget *tableWidgetNavImuAtt;
    QTableWidget *tableWidgetNavPt;
    QTableWidget *tableWidgetNavSuv;
    QTableWidget *tableWidgetNavSatInfo;
    QTableWidget *tableWidgetNavSatInfo_2;
    QTableWidget *tableWidgetNavSvt;

    // NAV2
    QLabel *label_13;
    QTableWidget *tableWidgetNav2Dop;
    QTableWidget *tableWidgetNav2Sol;
    QTableWidget *tableWidgetNav2Pvh;
    QTableWidget *tableWidgetNav2Sat;
    QTableWidget *tableWidgetNav2SatInfo;
    QTableWidget *tableWidgetNav2TimeUtc;
    QTableWidget *tableWidgetNav2Clk;
    QTableWidget *tableWidgetNav2ClkRepeat;
    QTableWidget *tableWidgetNav2Tp;

    // TIM
    QLabel *label_2;
    QTableWidget *tableWidgetTimTp;
    QTableWidget *tableWidgetTimDtSys;

    // RXM
    QLabel *label_3;
    QWidget *widgetMeasXGps;
    QWidget *widgetMeasXBds;
    QTableWidget *tableWidgetRxmMeasX0;
    QTableWidget *tableWidgetRxmMeasXRaw0;
    QTableWidget *tableWidgetRxmMeasX1;
    QTableWidget *tableWidgetRxmMeasXRaw1;
    QTableWidget *tableWidgetRxmSvPos;
    QTableWidget *tableWidgetRxmSvPosRaw;
    QTableWidget *tableWidgetRxmSensor;
    QTableWidget *tableWidgetRxmSensor_Sensors;

    // ACK
    QLabel *label_4;
    QTableWidget *tableWidgetAckNAck;
    QTableWidget *tableWidgetAckAck;

    // MSG
    QLabel *label_5;
    QTableWidget *tableWidgetMsgBdsUtc;
    QTableWidget *tableWidgetMsgBdsIon;
    QTableWidget *tableWidgetMsgBdsEph;
    QTableWidget *tableWidgetMsgGpsUtc;
    QTableWidget *tableWidgetMsgGpsIon;
    QTableWidget *tableWidgetMsgGpsEph;
    QTableWidget *tableWidgetMsgGlnEph;
    QTableWidget *tableWidgetMsgSfGps;
    QTableWidget *tableWidgetMsgSfBds;
    QTableWidget *tableWidgetMsgSfGln;

    // MON
    QLabel *label_6;
    QTableWidget *tableWidgetMonVer;
    QTableWidget *tableWidgetMonHw;
    QTableWidget *tableWidgetMonHwJam;
    QTableWidget *tableWidgetMonVer1;
    QTableWidget *tableWidgetMonCwi;
    QTableWidget *tableWidgetMonCwiJam;

    // AID
    QLabel *label_7;
    QTableWidget *tableWidgetAidIni;
    QLabel *label_8;

    // Every table, in page order.
    QTableWidget *tables[MessageTableCount];
};

// Makes the pages, in page order, into the stack and fills pages. Label
// texts are translated in the context "MessageView".
void message_pages_build(QStackedWidget *stack, MessagePages &pages);

#endif // MESSAGE_PAGES_H
