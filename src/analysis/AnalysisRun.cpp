#include "Analysis.h"

TAnalysis::TAnalysis() = default;

void TAnalysis::Run(TBitmap& bmp) {
  const TBusyScope busy(*this);

  PreparePixelAccess(bmp);
  RegionList.Clear();
  AreaList.Clear();
  progress_->ShowWindow();
  progress_->SetCaption(kWorkCaptionPalette);
  RegFoundCount = RegScanCount = AreaFoundCount = AreaScanCount = 0;
  progress_->SetWorkDone(false);
  for (int i = 0; i < kWorkBoxCount; ++i) progress_->ResetBox(TWorkBox(i));
  progress_->ProcessMessages();

  PhaseStart = Now();
  KillColor();
  SeekBGColor();

  progress_->SetCaption(kWorkCaptionRegions);
  progress_->ProcessMessages();
  PhaseStart = Now();
  PreparePixelAccess(bmp);
  ScanRegion(0, 0, PixelAccess.width - 1, PixelAccess.height - 1);

  progress_->SetCaption(kWorkCaptionAreas);
  progress_->ProcessMessages();
  PhaseStart = Now();
  PreparePixelAccess(bmp);
  ScanGVArea(0, 0, PixelAccess.width - 1, PixelAccess.height - 1);

  progress_->SetWorkDone(true);
  progress_->ProcessMessages();
}
