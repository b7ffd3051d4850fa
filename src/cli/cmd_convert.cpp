#include "Commands.h"

// Not built yet.
int CmdConvert(const TArgs&) { return CliFail("'convert' is not built yet", 1); }
