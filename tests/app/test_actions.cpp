// The action table: every id has its action under its component name, and
// a name that is no action is refused.
#include <gtest/gtest.h>

#include <QAction>
#include <stdexcept>

#include "AppEnvironment.h"

TEST(Actions, EveryIdHasItsActionAndUnknownNamesThrow) {
  TTestForms t;
  for (size_t i = 0; i < kActionCount; ++i) {
    const auto id = static_cast<TActionId>(i);
    QAction* a = t.Main().Action(id);
    ASSERT_NE(a, nullptr) << ActionName(id);
    EXPECT_EQ(a->objectName().toStdString(), ActionName(id));
    EXPECT_EQ(t.Main().Action(ActionName(id)), a);
  }
  EXPECT_THROW(t.Main().Action("NoSuchMenu"), std::out_of_range);
  EXPECT_FALSE(ActionIdOf("SaveFileMenu ").has_value());
}
