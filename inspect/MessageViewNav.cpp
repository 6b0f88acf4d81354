#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

// The NAV pages: their tables, display slots and view-factory connections.

namespace {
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
} // namespace

void MessageView::setupNavPages() {}

void MessageView::onNavStatus(const NavStatus &)
{
    markReceived(PageNavStatus);
}

void MessageView::onNavDop(const NavDop &)
{
    markReceived(PageNavDop);
}

void MessageView::onNavSol(const NavSol &)
{
    markReceived(PageNavSol);
}

void MessageView::onNavPv(const NavPv &)
{
    markReceived(PageNavPv);
}

void MessageView::onNavTimeUtc(const NavTimeUtc &)
{
    markReceived(PageNavTimeUtc);
}

void MessageView::onNavClock(const NavClock &, int)
{
    markReceived(PageNavClock);
}

void MessageView::onNavClockB(const nav_clockb &)
{
    markReceived(PageNavClockB);
}

// The satellite lists (GPSINFO, BDSINFO, GLNINFO, SATINFO), SVT and SUV are
// in MessageViewNavSat.cpp.

void MessageView::onNavImuAtt(const nav_imu_att &)
{
    markReceived(PageNavImuAtt);
}

void MessageView::onNavPt(const nav_pt &)
{
    markReceived(PageNavPt);
}

void connectMessageViewNav(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastNavStatus, view, &MessageView::onNavStatus);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavDop, view, &MessageView::onNavDop);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSol, view, &MessageView::onNavSol);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavPv, view, &MessageView::onNavPv);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavTimeUtc, view,
                     &MessageView::onNavTimeUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavClock, view, &MessageView::onNavClock);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavClockB, view, &MessageView::onNavClockB);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavGpsInfo, view,
                     &MessageView::onNavGpsInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavBdsInfo, view,
                     &MessageView::onNavBdsInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavGlnInfo, view,
                     &MessageView::onNavGlnInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavImuAtt, view, &MessageView::onNavImuAtt);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavPt, view, &MessageView::onNavPt);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSuv, view, &MessageView::onNavSuv);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSatInfo, view,
                     &MessageView::onNavSatInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSvt, view, &MessageView::onNavSvt);
}
