#include "Commands.h"

// Not built yet.
int CmdAnalyse(const TArgs&) { return CliFail("'analyse' is not built yet", 1); }
