#include "Commands.h"

// Not built yet.
int CmdDump(const TArgs&) { return CliFail("'dump' is not built yet", 1); }
