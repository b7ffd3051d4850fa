// The analysis engine the main window owns: the lists, the options, the
// counters and the background values, with image preparation, region
// scanning, area scanning and the analysis run as its methods. The window,
// the command-line tool and the tests all run this same code.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "AnalysisProgress.h"
#include "Lists.h"
#include "Options.h"
#include "PixelAccess.h"
#include "Records.h"
#include "Steps.h"
#include "imaging/Bitmap.h"

class TAnalysis {
 public:
  TAnalysis();

  // ---- lists ----
  TRegionList RegionList;
  TAreaList AreaList;
  TRegionList AreaRegionList;
  TSmallIntArray MedianList1;
  TSmallIntArray MedianList2;

  // ---- options ----
  TAnalysisOptions Options;

  // ---- counters of the run ----
  int32_t RegScanCount = 0;
  int32_t RegFoundCount = 0;
  int32_t AreaScanCount = 0;
  int32_t AreaFoundCount = 0;
  TClockReading PhaseStart;

  // ---- pixels ----
  uint32_t BGColor = 0;
  uint32_t PageBGColor = 0;
  TPixelAccess PixelAccess;

  // Where progress goes (nullptr: nowhere) and where time comes from.
  void SetProgress(TAnalysisProgress* progress) { progress_ = progress ? progress : &silent_; }
  TAnalysisProgress& Progress() const { return *progress_; }
  void SetClock(TClockSource clock) { clock_ = clock ? std::move(clock) : TClockSource(ClockReading); }
  TClockReading Now() const { return clock_(); }

  // True while a run is in progress: the window refuses other commands then.
  bool Busy() const { return busy_ > 0; }
  // Marks the engine busy for a scope (the window's part of a run around Run).
  class TBusyScope {
   public:
    explicit TBusyScope(TAnalysis& a) : a_(a) { ++a_.busy_; }
    ~TBusyScope() { --a_.busy_; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

   private:
    TAnalysis& a_;
  };

  // ---- list operations ----
  TAreaHit GetAreaNumber(int32_t x, int32_t y) const { return ::GetAreaNumber(AreaList, x, y); }
  TAreaParams GetAreaParameters(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return ::GetAreaParameters(RegionList, x1, y1, x2, y2, MedianList1, MedianList2);
  }
  void SetAreaParameters(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t medianWidth, int32_t medianHeight) {
    ::SetAreaParameters(RegionList, x1, y1, x2, y2, medianWidth, medianHeight);
  }
  void MakeAreaRegions(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ::MakeAreaRegions(RegionList, x1, y1, x2, y2, AreaRegionList);
  }
  bool SaveListsToFile(const std::string& docFileName) const {
    return ::SaveListsToFile(docFileName, AreaList, RegionList);
  }
  bool LoadListsFromFile(const std::string& docFileName) {
    return ::LoadListsFromFile(docFileName, AreaList, RegionList);
  }
  // Stores one area found by area scanning; an area over no region is not stored.
  void PutArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // ---- image preparation ----
  void PreparePixelAccess(TBitmap& bmp);
  uint32_t GetPoint(int32_t x, int32_t y) const { return PixelAccess.GetPoint(x, y); }
  void SetPoint(int32_t x, int32_t y, uint32_t value) { PixelAccess.SetPoint(x, y, value); }
  void SeekBGColor();
  void KillColor();
  void ResetColors(uint32_t from, uint32_t to);
  // The pixel work of "Убрать цвета": background found, every other pixel 0.
  void RemoveColors();
  void ImageFilter();

  // ---- region scanning ----
  bool BGPoint(int32_t x, int32_t y) const;
  void ScanRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { ScanRegionStep(x1, y1, x2, y2, false, 0, 0).Run(); }
  void ExtScanRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t lo, int32_t hi) {
    ScanRegionStep(x1, y1, x2, y2, true, lo, hi).Run();
  }
  bool AnalisRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return AnalisRegionStep(x1, y1, x2, y2).Run(); }
  void PutRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // ---- area scanning ----
  // A call's working list: the regions of RegionList overlapping its box,
  // in RegionList order. The queries below read the rules one region at a
  // time over such a list; the scan itself answers them from TAreaSet.
  using TWorkList = std::vector<TRegionRec>;
  TWorkList WorkingList(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  static bool SeekYRegions(int32_t y, int32_t xa, int32_t xb, bool wanted, const TWorkList& list);
  static bool SeekXRegions(int32_t x, int32_t ya, int32_t yb, bool wanted, const TWorkList& list);
  static int32_t GetAreaRegCount(int32_t y, int32_t xa, int32_t xb, const TWorkList& list);
  struct TDYm {
    int16_t medianHeight = 0;
    int16_t medianBottom = 0;
  };
  TDYm GetAreaDYm(int32_t xa, int32_t ya, int32_t xb, int32_t yb, const TWorkList& list);

  // An area step's working list as views of the scan's region boxes: the
  // regions of RegionList overlapping the step's box (see AreaScan.cpp).
  struct TAreaBox {
    int32_t Left, Top, Right, Bottom;
    int32_t Index;  // in RegionList
  };
  struct TAreaSet {
    std::span<const TAreaBox> sorted;  // well-formed boxes, by top row
    std::span<const TAreaBox> odd;     // boxes ending before they start
  };
  // The scan from the box down, over the regions of RegionList.
  void ScanGVArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ScanHArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ScanVArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole);

  // ---- the run ----
  // The analysis of "Псевдо&текст" on the bitmap: lists emptied, progress
  // window shown and reset, colours coarsened, background found, regions
  // and areas scanned, WorkDone set. The colour phase changes the bitmap's
  // pixels; the window runs it on the page and puts a copy of the pixels
  // taken before back afterwards.
  void Run(TBitmap& bmp);

 private:
  TStep<> ScanRegionStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ext, int32_t lo, int32_t hi);
  TStep<bool> AnalisRegionStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  TAreaSet AreaSetOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<TAreaBox>& store) const;
  TStep<> ScanGVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set);
  TStep<> ScanHAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set);
  TStep<> ScanVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole, TAreaSet set);
  TDYm BandMedians(int32_t x1, int32_t y1, int32_t x2, int32_t ya, int32_t yb, TAreaSet set) const;
  // PutArea over the step's working list, which holds exactly the regions
  // PutArea would find in the whole RegionList.
  void PutAreaOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set);
  void StoreArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TAreaParams& p);

  // Ink tests of region scanning, with BGPoint's notion of background.
  bool RowHasInk(int32_t y, int32_t x1, int32_t x2) const;
  // Which columns x1..x2 hold ink in rows y1..y2, leaving out rows strictly
  // between lo and hi (lo >= hi leaves out none).
  void ColumnInk(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t lo, int32_t hi,
                 std::vector<uint8_t>& ink) const;
  // Pixels of a row or column that equal `a` or `b`.
  int32_t LightInRow(int32_t y, int32_t x1, int32_t x2, uint32_t a, uint32_t b) const;
  int32_t LightInColumn(int32_t x, int32_t y1, int32_t y2, uint32_t a, uint32_t b) const;

  void ShowSpeed(TWorkBox box, int64_t itemsBefore);

  TBitmap* bitmap_ = nullptr;
  TAnalysisProgress silent_;
  TAnalysisProgress* progress_ = &silent_;
  TClockSource clock_ = ClockReading;
  int busy_ = 0;
};
