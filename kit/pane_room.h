#ifndef PANE_ROOM_H
#define PANE_ROOM_H

class QPlainTextEdit;

// Makes room in a console pane with a block limit for `incoming` more
// paragraphs by removing its oldest ones, as the limit would. The document
// drops what passes its limit by stepping a cursor over every dropped
// paragraph, which lays each out (shaping all its text) only to delete it: a
// full pane then costs as much again per line as writing the line. Removed
// as one selection here, nothing is laid out; the pane keeps the same
// newest lines. An estimate that falls short leaves the rest to the limit.
void pane_make_room(QPlainTextEdit *pane, int incoming);

#endif // PANE_ROOM_H
