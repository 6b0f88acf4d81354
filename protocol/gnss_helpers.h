#ifndef GNSS_HELPERS_H
#define GNSS_HELPERS_H

// The GNSS helper library in one include: satellite numbering, constellations
// and signals, and units, coordinates and text formatting.

#include "gnss_format.h"
#include "gnss_numbering.h"

#endif // GNSS_HELPERS_H
