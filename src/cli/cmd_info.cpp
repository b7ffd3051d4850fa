#include "Commands.h"

// Not built yet.
int CmdInfo(const TArgs&) { return CliFail("'info' is not built yet", 1); }
