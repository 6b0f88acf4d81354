#ifndef LINKNOTTAKINGNOTE_H
#define LINKNOTTAKINGNOTE_H

#include <QCoreApplication>
#include <QString>

// The one sentence every view that sends to the receiver adds to its own
// line while the receiver server's end answers but takes nothing; the line
// keeps what it said before, and loses the sentence once the server reads
// again or the link goes down.
class LinkNotTakingNote
{
    Q_DECLARE_TR_FUNCTIONS(LinkNotTakingNote)

public:
    static QString text();
    // line with the sentence at its end, or without it.
    static QString shown(const QString &line, bool notTaking);
};

#endif // LINKNOTTAKINGNOTE_H
