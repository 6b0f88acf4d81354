#ifndef STAGEDFILE_H
#define STAGEDFILE_H

#include "WholeFileWriter.h"

#include <QFile>

#include <string>
#include <utility>

namespace k2rnx {

// A file written whole through the program's one writer, with the
// converter's messages. The disk confirms the bytes before the file takes its
// name: a RINEX file is long to make again.
class StagedFile
{
public:
    explicit StagedFile(std::string path)
        : target(std::move(path)), writer(QFile::decodeName(target.c_str()))
    {
        writer.setSynced(true);
    }

    bool open(std::string &error) { return writer.open() || failure(error); }
    bool write(const char *data, size_t size) { return writer.write(data, qint64(size)); }
    bool write(const std::string &text) { return write(text.data(), text.size()); }

    bool failure(std::string &error) const
    {
        error = "cannot write " + target + ": " + writer.errorString().toLocal8Bit().toStdString();
        return false;
    }

    WholeFileWriter &file() { return writer; }

private:
    std::string target;
    WholeFileWriter writer;
};

} // namespace k2rnx

#endif // STAGEDFILE_H
