#ifndef LINK_DOWN_H
#define LINK_DOWN_H

#include <QMetaType>

// Why bytes for the receiver found no link: the serial port is closed (or
// none was ever open), or the receiver server's connection that carried
// them was closed (by the server or the user) or lost otherwise. Each view
// says it in its own words.
enum class LinkDown { PortClosed, ServerClosed, ServerLost };
Q_DECLARE_METATYPE(LinkDown)

#endif // LINK_DOWN_H
