// View modes, the zoom box and the zoom steps of the main window.
#include <climits>

#include "DocumentTestSupport.h"
#include "app/logic/ZoomLogic.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

struct TViewFixture {
  fs::path dir = testsupport::TempDir("view");
  TDocWindow w;
  explicit TViewFixture(int32_t width = 2000, int32_t height = 300, int viewWidth = 820) {
    WriteBmp(dir / "page.bmp", Page(width, height, TPixelFormat::pf1bit), 1);
    w.ShowWithViewWidth(viewWidth);
    w.Open(dir / "page.bmp");
  }
  int32_t Zoom() const { return Part<TImageBox>(w.f, "ViewImage")->Zoom(); }
  std::string Box() const { return Part<QComboBox>(w.f, "ZoomComboBox")->currentText().toStdString(); }
};

}  // namespace

TEST(ZoomBox, TypedPercentagesAndTheirErrors) {
  TViewFixture v;
  struct Case {
    const char* typed;
    int32_t zoom;
    const char* box;
  } cases[] = {{"150", 150, "150%"}, {"30", 30, "30%"}, {"20", 20, "20%"}, {"4", 4, "4%"},
                 {"", 100, "100%"},     {"+075", 75, "+075%"}, {"75%", 75, "75%"}};
  for (const Case& c : cases) {
    v.w.TypeZoom(c.typed);
    EXPECT_EQ(v.Zoom(), c.zoom) << c.typed;
    EXPECT_EQ(v.Box(), c.box) << c.typed;
    EXPECT_EQ(v.w.f.ViewState().ViewMode, vmCustomZoom);
    EXPECT_DOUBLE_EQ(v.w.f.ViewState().ZoomFactor, c.zoom * 0.01);
  }
  EXPECT_TRUE(v.w.TakeMessages().empty());

  // Not a whole number: the conversion error is shown, nothing changes.
  v.w.f.ViewState().ViewMode = vmFitToWidth;
  for (const char* typed : {"abc", "1.5", "15 %"}) {
    v.w.TypeZoom(typed);
    const auto messages = v.w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << typed;
    EXPECT_TRUE(messages[0].Text.contains("is not a valid integer value")) << typed;
    EXPECT_EQ(v.Zoom(), 75);
    EXPECT_EQ(v.w.f.ViewState().ViewMode, vmFitToWidth);
  }
  // Zero and negative are shown and set the mode, the view keeps its zoom.
  v.w.TypeZoom("0");
  EXPECT_EQ(v.Box(), "0%");
  EXPECT_EQ(v.w.f.ViewState().ViewMode, vmCustomZoom);
  EXPECT_EQ(v.Zoom(), 75);
  // A zoom whose page would not fit 32 bits is brought down to one that does.
  v.w.TypeZoom("2147483647");
  const int32_t most = doclogic::MaxZoomFor(2000, 300);
  EXPECT_EQ(v.Zoom(), most);
  EXPECT_EQ(v.Box(), std::to_string(most) + "%");
  EXPECT_TRUE(v.w.TakeMessages().empty());
}

TEST(ZoomBox, AListChoiceWaitsForEnterOnceTheUserTyped) {
  TViewFixture v;
  v.w.TypeZoom("150");
  v.w.TypeZoom("2", false);  // typing, no Enter yet
  EXPECT_EQ(v.Zoom(), 150);
  Part<QComboBox>(v.w.f, "ZoomComboBox")->setCurrentIndex(0);
  emit Part<QComboBox>(v.w.f, "ZoomComboBox")->activated(0);  // "800%" chosen with the mouse
  EXPECT_EQ(v.Zoom(), 150);
  v.w.Key(Part<QComboBox>(v.w.f, "ZoomComboBox"), Qt::Key_Return, "\r");
  EXPECT_EQ(v.Zoom(), 800);
  EXPECT_EQ(v.w.f.ViewState().ZoomTyping, 0);
}

TEST(ZoomSteps, StartFromTheZoomBoxText) {
  TViewFixture v;
  struct Case {
    const char* typed;
    const char* button;
    int32_t zoom;
  } cases[] = {{"800", "ZoomInSpeedButton", 800}, {"1000", "ZoomOutSpeedButton", 800},
               {"30", "ZoomInSpeedButton", 50},   {"30", "ZoomOutSpeedButton", 25},
               {"25", "ZoomOutMenu", 25},         {"10", "ZoomOutSpeedButton", 10}};
  for (const Case& c : cases) {
    v.w.TypeZoom(c.typed);
    v.w.Click(c.button);
    EXPECT_EQ(v.Zoom(), c.zoom) << c.typed << " " << c.button;
    EXPECT_EQ(v.Box(), std::to_string(c.zoom) + "%");
  }
  v.w.Click("Percent25Menu");
  EXPECT_EQ(v.Zoom(), 25);
  EXPECT_EQ(v.Box(), "25%");
  EXPECT_DOUBLE_EQ(v.w.f.ViewState().ZoomFactor, 0.25);
}

TEST(ViewModes, FittingFollowsTheViewSize) {
  TViewFixture v(2000, 300, 820);
  v.w.Click("FitToWidthSpeedButton");
  EXPECT_EQ(v.Zoom(), 40);  // trunc((800 / 2000) * 100)
  EXPECT_EQ(v.Box(), "40%");
  v.w.ShowWithViewWidth(1020);
  EXPECT_EQ(v.Zoom(), 50);
  EXPECT_EQ(v.Box(), "50%");

  // The client height as it is when the command runs (no horizontal bar at 50 %).
  const int32_t client = Part<TImageBox>(v.w.f, "ViewImage")->Layout().ClientHeight();
  v.w.Click("FitToHeightMenu");
  EXPECT_EQ(v.Zoom(), int32_t(client * 100.0 / 300));

  v.w.Click("RealSizeSpeedButton");
  EXPECT_EQ(v.Zoom(), 100);
  v.w.ShowWithViewWidth(700);
  EXPECT_EQ(v.Zoom(), 100);

  v.w.Click("Percent200Menu");
  v.w.ShowWithViewWidth(900);
  EXPECT_EQ(v.Zoom(), 200);

  v.w.Click("FitToWindowMenu");
  EXPECT_EQ(v.Zoom(), Part<TImageBox>(v.w.f, "ViewImage")->Layout().FitZoom());
  EXPECT_EQ(v.w.f.ViewState().ViewMode, vmFitToScreen);
}

TEST(ViewModes, QuarterTurnsRefitHalfTurnsAndFlipsKeepTheZoom) {
  TViewFixture v(1000, 600, 820);
  v.w.Click("FitToWidthSpeedButton");
  EXPECT_EQ(v.Zoom(), 80);
  v.w.Click("RotateLeftSpeedButton");
  ASSERT_EQ(v.w.Bitmap().Width(), 600);
  EXPECT_EQ(v.Zoom(), 133);  // trunc((800 / 600) * 100)
  v.w.Click("Rotate180SpeedButton");
  EXPECT_EQ(v.Zoom(), 133);
  v.w.Click("FlipSpeedButton");
  EXPECT_EQ(v.Zoom(), 133);
  v.w.Click("RotateRightSpeedButton");
  EXPECT_EQ(v.Zoom(), 80);
}
