// The pages of a document: a hostile TIFF or GIF file is opened as the
// window opens it, its pages are counted from the directories and blocks,
// and every counted page (the first few of a long file) is gone to in turn.
//
// Checked: a file that opens has at least one page and shows the one asked
// for; going to a counted page either shows that page or is refused with
// the reader's message, and a refused page leaves the document on the page
// it was on; a page outside the count is always refused.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/logic/Document.h"
#include "fuzz_input.h"
#include "gif_budget.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_pages", #c, __LINE__))

// One scratch folder per process; the input is written to a file in it.
// Kept in a plain array, so that the clean-up at exit can still read it.
char gScratch[4096];

void RemoveScratch() {
  const std::string dir = gScratch;
  std::remove((dir + "/page.tif").c_str());
  std::remove((dir + "/page.gif").c_str());
  rmdir(dir.c_str());
}

std::string ScratchDir() {
  if (!gScratch[0]) {
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(gScratch, sizeof gScratch, "%s/fuzz-pages-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(gScratch)) std::abort();
    std::atexit(RemoveScratch);
  }
  return gScratch;
}

bool WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte picks the page to open first; the rest is the file.
  if (size < 2) return 0;
  const int32_t first = data[size - 1] % 4;
  --size;
  const bool gif = size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
  if (gif && GifImageTooLargeToFuzz(data, size)) return 0;
  const std::string name = ScratchDir() + (gif ? "/page.gif" : "/page.tif");
  if (!WriteFile(name, data, size)) return 0;

  TDocument doc;
  try {
    doc.OpenPage(name, first);
  } catch (const std::exception&) {
    return 0;
  }
  CHECK(doc.HasPage());
  CHECK(doc.PageTotal() >= 1);
  CHECK(doc.PageIndex() >= 0 && doc.PageIndex() < doc.PageTotal());

  const int32_t total = doc.PageTotal();
  for (int32_t page = 0; page < total && page < 6; ++page) {
    const int32_t was = doc.PageIndex();
    try {
      doc.GoToPage(page);
      CHECK(doc.PageIndex() == page);
      CHECK(doc.PageTotal() >= 1);
    } catch (const std::exception&) {
      CHECK(doc.PageIndex() == was);
    }
  }
  // Past the count nothing is read.
  bool refused = false;
  try {
    doc.GoToPage(doc.PageTotal());
  } catch (const std::exception&) {
    refused = true;
  }
  CHECK(refused);
  return 0;
}
