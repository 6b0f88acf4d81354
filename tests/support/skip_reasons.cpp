/*
 * Defines the openings of skip messages; the detail follows the colon.
 */
#include "skip_reasons.h"

const char *const kNoPlace = "needs a place: ";
const char *const kNotAsRoot = "needs a user who is not root: ";
