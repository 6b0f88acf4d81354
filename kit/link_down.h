#ifndef LINK_DOWN_H
#define LINK_DOWN_H

#include <QMetaType>

// Why bytes for the receiver found no link: the serial port is closed (or
// none was ever open), the receiver server's connection that carried them
// was closed (by the server or the user) or lost otherwise (a reset, a line
// that failed), or the receiver server was never reached: it refused the
// connection, its name was not found, or no way led to it; or a connection
// to the receiver server was still being made, neither up nor failed, so
// that nothing can be said of the link yet but that. Each view says it in
// its own words.
enum class LinkDown {
    PortClosed,
    ServerClosed,
    ServerLost,
    ServerRefused,
    ServerNotFound,
    ServerUnreachable,
    ServerConnecting
};
Q_DECLARE_METATYPE(LinkDown)

// Every reason, for a view that makes room for the longest of its words.
constexpr LinkDown everyLinkDown[] = {LinkDown::PortClosed,     LinkDown::ServerClosed,
                                      LinkDown::ServerLost,     LinkDown::ServerRefused,
                                      LinkDown::ServerNotFound, LinkDown::ServerUnreachable,
                                      LinkDown::ServerConnecting};

#endif // LINK_DOWN_H
