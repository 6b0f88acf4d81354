#ifndef AID_SLICES_H
#define AID_SLICES_H

// Aid data goes to the receiver a slice at a time; a slice ends where a
// KEOBIN frame ends, so bytes of another sender never land inside one.

#include <QByteArray>

// Where the slice that begins at from ends: after as many whole frames (and
// the bytes between frames, which are passed on as they are) as fit in most
// bytes, and after at least one. A frame is its sync bytes, its length and
// all bytes its length asks for; its checksum is not judged here.
qsizetype aid_slice_end(const QByteArray &data, qsizetype from, qsizetype most);

#endif // AID_SLICES_H
