#include "ManualRebootClock.h"
