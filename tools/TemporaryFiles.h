#ifndef TEMPORARYFILES_H
#define TEMPORARYFILES_H

// The converter's temporary files: measurements and ephemerides pass
// through them, so memory stays small however long the log.

#include <cstdio>
#include <memory>
#include <string>

namespace k2rnx {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// Where the temporary files go: TMPDIR, as other programs put theirs, or
// /tmp; a small private folder need not hold a day of measurements when
// TMPDIR points at room.
std::string temporaryFolder();

std::string cannotMakeTemporary(int why);

// A temporary file that cannot be written. The limit on the size of a file
// strikes the output too, which is larger than the temporary data: the
// output is named.
std::string cannotWriteTemporary(const std::string &output, int why);

// A file of the temporary folder that never has a name, so nothing of it
// outlives the conversion, however it ends. Null with errno set when none
// can be made.
FilePtr temporaryFile();

} // namespace k2rnx

#endif // TEMPORARYFILES_H
