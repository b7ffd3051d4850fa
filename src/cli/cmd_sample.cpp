#include "CliCommon.h"
#include "Commands.h"
#include "SamplePage.h"
#include "imageio/DocSave.h"

int CmdSample(const TArgs& args) {
  return RunCommand([&] {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') throw EUsage("usage: pagorin-cli sample OUT");
    // As for convert: a name no writer of the document's five takes is refused,
    // not written as a BMP under that name.
    if (DocSaveFormat(args[0]) == TDocFormat::dfNone)
      throw EUsage("OUT must end in .bmp, .gif, .pcx, .jpg or .tif: " + args[0]);
    SaveSamplePage(args[0]);
    return 0;
  });
}
