#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "AppEnvironment.h"

TEST(MainForm, StartsWithTitleAndFileAndViewBands) {
  TTestForms t;
  EXPECT_EQ(t.Main().windowTitle(), "Pagorin");
  EXPECT_TRUE(t.Main().BandShown(bnFile));
  EXPECT_TRUE(t.Main().BandShown(bnView));
  EXPECT_FALSE(t.Main().BandShown(bnWork));
  ASSERT_NE(t.Main().Action("OpenFileSpeedButton"), nullptr);
  EXPECT_TRUE(t.Main().Action("OpenFileSpeedButton")->isEnabled());
}
