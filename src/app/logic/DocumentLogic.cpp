#include "DocumentLogic.h"

#include <cmath>

#include "pseudotext/KeysAssembly.h"

namespace doclogic {

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DocCaption(const std::string& docFileName) { return "Pagorin:  " + FileNamePart(docFileName); }

std::string FileMessage(const std::string& what, const std::string& fileName, const std::string& reason) {
  if (!fileName.empty() && reason.find(fileName) != std::string::npos) return reason;
  return what + " \"" + fileName + "\": " + reason;
}

std::string KeysFileName(const std::string& docFileName) { return ::KeysFileName(docFileName); }

std::optional<int> DepthIndex(int bitsPerPixel) {
  for (int i = 0; i < kDepthItemCount; ++i)
    if (kDepthItems[i].depth == bitsPerPixel) return i;
  return std::nullopt;
}

int DepthOfIndex(int index, int docBitsPerPixel) {
  return index >= 0 && index < kDepthItemCount ? kDepthItems[index].depth : docBitsPerPixel;
}

int64_t ColorsForDepth(int depth) { return int64_t(1) << depth; }

TPrintPlacement PrintPlacement(int32_t W, int32_t H, int32_t PW, int32_t PH) {
  TPrintPlacement p;
  if (W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return p;
  const double rx = double(W) / double(PW);
  const double ry = double(H) / double(PH);
  const double r = rx < ry ? ry : rx;
  p.w = int32_t(std::trunc(double(W) / r));
  p.h = int32_t(std::trunc(double(H) / r));
  p.left = (PW - p.w) / 2;
  p.top = (PH - p.h) / 2;
  return p;
}

}  // namespace doclogic
