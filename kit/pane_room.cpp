#include "pane_room.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void pane_make_room(QPlainTextEdit *pane, int incoming)
{
    QTextDocument *doc = pane->document();
    const int limit = doc->maximumBlockCount();
    const int blocks = doc->blockCount();
    if (limit <= 0 || blocks + incoming <= limit)
        return;
    // The last paragraph stays: the text may continue it.
    const int drop = qMin(blocks + incoming - limit, blocks - 1);
    if (drop <= 0)
        return;
    QTextCursor cursor(doc);
    // Inside an edit block the cursor does not lay out the paragraph it
    // lands on.
    cursor.beginEditBlock();
    cursor.setPosition(0);
    cursor.setPosition(doc->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}
