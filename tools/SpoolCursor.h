#ifndef SPOOLCURSOR_H
#define SPOOLCURSOR_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace k2rnx {

// Fixed-size records in a temporary file read back at several places at
// once, each through its own buffer; many places share a bounded amount of
// memory, and past a few thousand each read goes to the file directly.
class SpoolCursor
{
public:
    SpoolCursor(int fd, uint64_t offset, uint64_t end, size_t buffer)
        : fd(fd), pos(offset), stop(end), buf(buffer)
    {
    }

    bool atEnd() const { return pos >= stop; }
    void skip(uint64_t n) { pos += n; }

    bool read(void *to, size_t n);

private:
    int fd;
    uint64_t pos, stop;
    std::vector<char> buf;
    uint64_t bufStart = 0;
    size_t bufLength = 0;
};

// Buffers of the read-back cursors: about 8 MiB in all.
size_t cursorBuffer(size_t cursors, size_t record);

} // namespace k2rnx

#endif // SPOOLCURSOR_H
