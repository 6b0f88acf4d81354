#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

bool open_regular_file(QFile &file)
{
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.isSequential()) {
        file.close();
        return false;
    }
    return true;
}
