#include "Commands.h"
#include "SamplePage.h"

int CmdSample(const TArgs& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
    return CliFail("usage: pagorin-cli sample OUT", 2);
  SaveSamplePage(args[0]);
  return 0;
}
