// Editing multi-image GIF files: insert, delete, count, animation marker.
// Each edit rebuilds the file in memory and writes it back only when the
// whole rebuild succeeded.
#include <cstring>

#include "GifBlocks.h"
#include "GifImageData.h"
#include "Giffilter.h"

namespace {

// Header (version "89a") and the global table as they stand.
std::vector<uint8_t> RebuiltHead(const std::vector<uint8_t>& data, TGifHeader& h) {
  if (!ParseGifHeader(data.data(), data.size(), h) || h.tableCut) throw EInvalidGraphic("unrecognized GIF");
  std::vector<uint8_t> out(data.begin(), data.begin() + std::ptrdiff_t(h.blocksStart));
  std::memcpy(out.data() + 3, "89a", 3);
  return out;
}

void OverwriteFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  TFileStream f(fileName, TFileMode::fmOpenReadWrite);
  f.Seek(0);
  f.WriteBuffer(bytes.data(), bytes.size());
  f.SetSize(int64_t(bytes.size()));
  f.Close();
}

// The new image as inserted: control extension, descriptor with its own
// table, the coded data.
std::vector<uint8_t> CodedImage(TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (!params.GIF_LZWCompress) throw EInvalidGraphic("LZW compressor not found");
  const TGifImageData im = PrepareGifImage(bitmap, params, progress);
  progress.ReportPercent(30);
  std::vector<uint8_t> out;
  AppendGifControl(out, im, params);
  AppendGifDescriptor(out, im, params, true);
  TMemoryStream codes;
  params.GIF_LZWCompress(codes, im.width, im.height, params.GIF_Interlaced, im.indices.data(), im.depth);
  out.insert(out.end(), codes.Data().begin(), codes.Data().end());
  progress.ReportPercent(70);
  return out;
}

}  // namespace

int32_t _InsertGifImStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  progress.ReportPercent(0);
  const int64_t start = stream.Position();
  const std::vector<uint8_t> data = stream.ReadUpTo(stream.Remaining());
  TGifHeader h;
  std::vector<uint8_t> out = RebuiltHead(data, h);
  const std::vector<uint8_t> image = CodedImage(bitmap, params, progress);
  const int32_t index = std::max(params.GIF_ImageIndex, 0);

  bool inserted = false;
  auto insertAt = [&](size_t at) {
    out.insert(out.begin() + std::ptrdiff_t(at), image.begin(), image.end());
    inserted = true;
  };
  size_t afterPrevious = 0;  // where the image before `index` ended
  int32_t counter = 0;
  size_t pos = h.blocksStart;
  TGifBlock b;
  while (NextGifBlock(data.data(), data.size(), pos, b)) {
    if (!inserted && counter == index) {
      if (b.kind == TGifBlockKind::Extension && b.label == kGifControlLabel) insertAt(out.size());
      else if (b.kind == TGifBlockKind::Image) insertAt(index > 0 ? afterPrevious : out.size());
    }
    AppendGifBlock(out, data.data(), data.size(), b);
    if (b.kind == TGifBlockKind::Image && ++counter == index) afterPrevious = out.size();
  }
  if (!inserted) insertAt(out.size());
  out.push_back(kGifTrailer);

  stream.Seek(start);
  stream.WriteBuffer(out.data(), out.size());
  stream.SetSize(start + int64_t(out.size()));
  progress.ReportPercent(100);
  return counter + 1;
}

int32_t _InsertGifIm(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TMemoryStream mem(ReadWholeFile(fileName));
  const int32_t n = _InsertGifImStream(mem, bitmap, params, progress);
  OverwriteFile(fileName, mem.Data());
  return n;
}

int32_t _DeleteGifIm(const std::string& fileName, int32_t index, bool save) {
  const std::vector<uint8_t> data = ReadWholeFile(fileName);
  TGifHeader h;
  std::vector<uint8_t> out = RebuiltHead(data, h);
  int32_t counter = 0;
  int32_t kept = 0;
  size_t pos = h.blocksStart;
  TGifBlock b;
  while (NextGifBlock(data.data(), data.size(), pos, b)) {
    if (b.kind == TGifBlockKind::Image) {
      if (counter++ == index) continue;
      ++kept;
    } else if (b.label == kGifControlLabel && counter == index) {
      continue;
    }
    AppendGifBlock(out, data.data(), data.size(), b);
  }
  out.push_back(kGifTrailer);
  if (save) OverwriteFile(fileName, out);
  return kept;
}

void _GifMakeAnimate(const std::string& fileName, int32_t loopCount, int32_t width, int32_t height) {
  const std::vector<uint8_t> data = ReadWholeFile(fileName);
  TGifHeader h;
  std::vector<uint8_t> out = RebuiltHead(data, h);
  out[6] = uint8_t(width);
  out[7] = uint8_t(width >> 8);
  out[8] = uint8_t(height);
  out[9] = uint8_t(height >> 8);
  static const uint8_t kLoop[16] = {kGifExtension, kGifApplicationLabel, 11, 'N', 'E', 'T', 'S', 'C',
                                    'A', 'P', 'E', '2', '.', '0', 3, 1};
  out.insert(out.end(), kLoop, kLoop + 16);
  AppendU16LE(out, uint32_t(loopCount));
  out.push_back(0);
  size_t rest = h.blocksStart;
  if (IsNetscapeExtension(data.data(), data.size(), rest)) rest = SkipGifSubBlocks(data.data(), data.size(), rest + 2);
  out.insert(out.end(), data.begin() + std::ptrdiff_t(rest), data.end());
  OverwriteFile(fileName, out);
}

bool _CheckGifAnimate(const std::string& fileName) {
  TFileStream f(fileName, TFileMode::fmOpenRead);
  const std::vector<uint8_t> head = f.ReadUpTo(kGifHeaderSize + 3 * 256 + 14);
  TGifHeader h;
  if (!ParseGifHeader(head.data(), head.size(), h)) return false;
  return IsNetscapeExtension(head.data(), head.size(), h.blocksStart);
}
