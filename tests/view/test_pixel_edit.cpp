// A pixel edit through the view: the page is changed in place, and when the
// edit ends the bitmap counts as changed, also when an exception ends it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ViewTestApp.h"
#include "view/Imagebox.h"

TEST(PixelEdit, EndsWithTheBitmapChangedEvenOnAnException) {
  ViewTestApp();
  TImageBox view;
  view.GetFBitmap()->SetSize(8, 4, TPixelFormat::pf1bit);
  const uint64_t before = view.Bitmap().Generation();
  {
    auto edit = view.EditPixels();
    edit->SetBit(2, 1, false);
    EXPECT_EQ(&*edit, view.GetFBitmap());
  }
  const uint64_t afterEdit = view.Bitmap().Generation();
  EXPECT_GT(afterEdit, before);
  EXPECT_FALSE(view.Bitmap().GetBit(2, 1));
  try {
    auto edit = view.EditPixels();
    edit->SetBit(3, 1, false);
    throw std::runtime_error("failed half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_GT(view.Bitmap().Generation(), afterEdit);
}
