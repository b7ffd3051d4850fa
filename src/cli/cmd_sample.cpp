#include "Commands.h"

// Not built yet.
int CmdSample(const TArgs&) { return CliFail("'sample' is not built yet", 1); }
