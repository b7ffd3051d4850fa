#include <gtest/gtest.h>

#include <map>

#include "Pages.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

// The progress window as the run fills it.
struct TWorkRecorder : TAnalysisProgress {
  std::map<TWorkBox, std::string> boxes;
  std::vector<std::string> captions;
  std::vector<bool> done;
  int shown = 0, pumps = 0;
  void ShowWindow() override { ++shown; }
  void SetCaption(const std::string& t) override { captions.push_back(t); }
  void SetCount(TWorkBox b, int64_t v) override { boxes[b] = std::to_string(v); }
  void SetSpeed(TWorkBox b, double v) override { boxes[b] = FloatToStrGeneral(v); }
  void ResetBox(TWorkBox b) override { boxes[b] = "0"; }
  void SetWorkDone(bool d) override { done.push_back(d); }
  void ProcessMessages() override { ++pumps; }
};

// A clock that moves 5 hundredths at every reading.
TClockSource SteppingClock() {
  auto tick = std::make_shared<int64_t>(0);
  return [tick] {
    TClockReading r;
    r.tick = (*tick += 5);
    return r;
  };
}

}  // namespace

TEST(AnalysisRun, BlankPageFigures) {
  TBitmap b = White1(64, 48);
  TAnalysis an;
  TWorkRecorder w;
  an.SetProgress(&w);
  an.RegionList.Add(TRegionRec{});  // lists from an earlier run are emptied
  an.Run(b);
  EXPECT_EQ(w.boxes[TWorkBox::AllRegCount], "1");
  EXPECT_EQ(w.boxes[TWorkBox::RegCount], "0");
  EXPECT_EQ(w.boxes[TWorkBox::AllAreaCount], "1");
  EXPECT_EQ(w.boxes[TWorkBox::AreaCount], "0");
  EXPECT_EQ(w.boxes[TWorkBox::RegSpeed], "0");
  EXPECT_EQ(w.boxes[TWorkBox::AreaSpeed], "0");
  EXPECT_EQ(an.RegionList.Count() + an.AreaList.Count(), 0);
  EXPECT_EQ(w.shown, 1);
  EXPECT_EQ(w.captions, (std::vector<std::string>{kWorkCaptionPalette, kWorkCaptionRegions, kWorkCaptionAreas}));
  EXPECT_EQ(w.done, (std::vector<bool>{false, true}));
  EXPECT_FALSE(an.Busy());
}

TEST(AnalysisRun, EightBitPageFillsEveryRowAndTwentyFourBitSkipsColours) {
  TBitmap b = Page8(200, 120, 255);
  b.palette[254] = CreateRGB(254, 254, 254);
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < 8; ++i) Letter8(b, 20 + i * 10, 30 + line * 16, 6, 10, 0);
  b.ScanLine(0)[0] = 254;  // a near-white pixel the colour phase merges
  TAnalysis an;
  an.SetClock(SteppingClock());
  TWorkRecorder w;
  an.SetProgress(&w);
  an.Run(b);
  EXPECT_EQ(b.ScanLine(0)[0], 128) << "254 merged into 128 by the grey rule";
  EXPECT_EQ(w.boxes[TWorkBox::ColEntCount], "256");
  EXPECT_EQ(w.boxes[TWorkBox::ColWorkCount], "254");
  EXPECT_EQ(w.boxes[TWorkBox::RegCount], "24");
  EXPECT_EQ(w.boxes[TWorkBox::AreaCount], "1");
  ASSERT_EQ(an.AreaList.Count(), 1);
  EXPECT_EQ(an.AreaList[0].RegionCount, 24);
  // Speeds: the clock moves 5 at each reading. The last region is the 24th
  // (23 before it); region readings come one per region after PhaseStart.
  EXPECT_EQ(w.boxes[TWorkBox::RegSpeed], FloatToStrGeneral((23 * 100 + 100) / (24 * 5 + 1.0)));
  EXPECT_EQ(w.boxes[TWorkBox::AreaSpeed], FloatToStrGeneral(100 / (5 + 1.0)));

  TBitmap c(100, 50, TPixelFormat::pf24bit);
  c.Fill(CreateRGB(255, 255, 255));
  TWorkRecorder w2;
  an.SetProgress(&w2);
  an.Run(c);
  EXPECT_EQ(w2.boxes[TWorkBox::ColEntCount], "0");
  EXPECT_EQ(w2.boxes[TWorkBox::ColWorkCount], "0");
  EXPECT_EQ(w2.boxes[TWorkBox::ColSpeed], "0");
  EXPECT_EQ(an.BGColor, 0xFFFFFFu);
}

TEST(Clock, ElapsedTimeDoesNotWrapAtMidnight) {
  TClockReading before, after;
  before.hour = 23, before.minute = 59, before.second = 59, before.hundredth = 90, before.tick = 1000;
  after.hour = 0, after.minute = 0, after.second = 0, after.hundredth = 15, after.tick = 1025;
  EXPECT_EQ(ElapsedHundredths(before, after), 25);
  const TClockReading a = ClockReading(), b = ClockReading();
  EXPECT_GE(ElapsedHundredths(a, b), 0);
  EXPECT_LT(a.hour, 24);
  EXPECT_LT(a.hundredth, 100);
  EXPECT_DOUBLE_EQ(WorkSpeed(3, 99), 4.0);
}

TEST(NumberFormat, GeneralFormatOfTheLocale) {
  struct Case {
    double v;
    const char* dot;
    const char* text;
  } cases[] = {
      {0, ",", "0"},           {12.5, ",", "12,5"},      {2.1, ".", "2.1"},
      {14, ",", "14"},         {100.0 / 3, ",", "33,3333333333333"},
      {-0.25, ",", "-0,25"},   {1e20, ".", "1E20"},      {1.5e-7, ",", "1,5E-7"},
      {0.0001, ".", "0.0001"}, {123456789012345.0, ".", "123456789012345"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.v, c.dot), c.text) << c.v;
  EXPECT_EQ(WorkCaptionTime(12.5, ","), "Время обработки: 12,5 сек.");
}

TEST(OptionsDialog, TextsBecomeOptions) {
  TAnalysisOptions o;
  const TOptionTexts shown = OptionTexts(o, ",");
  EXPECT_EQ(shown, (TOptionTexts{"2", "3", "2", "0,5", "2,1", "14"}));

  TOptionTexts t = shown;
  t[oeSpY] = "2,5";
  t[oeSpGY] = "0";
  t[oeSpX] = "-1";
  t[oeSpChar] = " 0,75 ";
  t[oeFontSize] = "1e1";
  ApplyOptionTexts(o, t, ",");
  EXPECT_EQ(o.SpY, 2.5);
  EXPECT_EQ(o.SpGY, 3.0) << "0 is ignored";
  EXPECT_EQ(o.SpX, 2.0) << "negatives are ignored";
  EXPECT_EQ(o.SpChar, 0.75);
  EXPECT_EQ(o.FontSize, 10.0);
}

TEST(OptionsDialog, ConversionFailureKeepsWhatWasReadBefore) {
  // Read order: SpY, SpGY, SpChar, SpX, SpV, FontSize.
  TAnalysisOptions o;
  TOptionTexts t = {"4", "5", "abc", "", "7", "8"};
  try {
    ApplyOptionTexts(o, t, ",");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
  }
  EXPECT_EQ(o.SpY, 4.0);
  EXPECT_EQ(o.SpGY, 5.0);
  EXPECT_EQ(o.SpChar, 0.5) << "the failing edit";
  EXPECT_EQ(o.SpX, 2.0) << "read after the failure";
  EXPECT_EQ(o.SpV, 2.1);

  for (const char* bad : {"2.5", "1,2,3", "e5", "--1", "1e", " "}) {
    try {
      StrToFloat(bad, ",");
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid floating point value");
    }
  }
  EXPECT_EQ(StrToFloat("2.5", "."), 2.5);
  EXPECT_EQ(StrToFloat("+3", ","), 3.0);
}
