#ifndef PRELOAD_LIST_H
#define PRELOAD_LIST_H

#include <QString>
#include <QStringList>

// The value of LD_PRELOAD that loads libraries into a child of this suite.
// In a build with AddressSanitizer the child's runtime must come first among
// the libraries it starts with, or it refuses to run: the runtime this suite
// runs with (the same build's) then leads the list.
QString preload_list(const QStringList &libraries);

#endif // PRELOAD_LIST_H
