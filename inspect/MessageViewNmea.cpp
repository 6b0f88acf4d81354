#include "MessageView.h"
#include "message_view_wiring.h"

#include "NmeaParser.h"
#include "view_row.h"

// The NMEA pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageGGA = 1,
    PageGLL = 2,
    PageGSA_GPS = 4, // then BDS and GLN
    PageGSV_GPS = 8, // then BDS and GLN
    PageRMC = 11,
    PageVTG = 12,
    PageZDA = 13,
    PageDHV = 14,
    PageGST = 15
};

// GSA and GSV have a page for GPS, BDS and GLN (constellations 0 to 2) only.
bool hasSystemPage(int constell)
{
    return constell >= 0 && constell <= 2;
}
} // namespace

void MessageView::setupNmeaPages() {}

void MessageView::onNmeaGGA(const nmea_gga &)
{
    markReceived(PageGGA);
}

void MessageView::onNmeaGLL(const nmea_gll &)
{
    markReceived(PageGLL);
}

void MessageView::onNmeaGSA(const nmea_gsa &, int constell)
{
    if (!hasSystemPage(constell))
        return;
    markReceived(PageGSA_GPS + constell);
}

void MessageView::onNmeaGSV(const nmea_gsv &, int constell)
{
    if (!hasSystemPage(constell))
        return;
    markReceived(PageGSV_GPS + constell);
}

void MessageView::onNmeaRMC(const nmea_rmc &)
{
    markReceived(PageRMC);
}

void MessageView::onNmeaVTG(const nmea_vtg &)
{
    markReceived(PageVTG);
}

void MessageView::onNmeaZDA(const nmea_zda &)
{
    markReceived(PageZDA);
}

void MessageView::onNmeaDHV(const nmea_dhv &)
{
    markReceived(PageDHV);
}

void MessageView::onNmeaGST(const nmea_gst &)
{
    markReceived(PageGST);
}

void connectMessageViewNmea(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGGA, view, &MessageView::onNmeaGGA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGLL, view, &MessageView::onNmeaGLL);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGSA, view, &MessageView::onNmeaGSA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGSV, view, &MessageView::onNmeaGSV);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaRMC, view, &MessageView::onNmeaRMC);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaVTG, view, &MessageView::onNmeaVTG);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaZDA, view, &MessageView::onNmeaZDA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaDHV, view, &MessageView::onNmeaDHV);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGST, view, &MessageView::onNmeaGST);
}
