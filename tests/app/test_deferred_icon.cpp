// An icon made on its first use draws what the icon it stands for draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QToolBar>

#include "AppEnvironment.h"
#include "app/DeferredIcon.h"

TEST(DeferredIcon, MadeOnceAtFirstUseAndDrawsTheRealIcon) {
  TestApp();
  QPixmap red(16, 16);
  red.fill(Qt::red);
  int made = 0;
  const QIcon icon = DeferredIcon([&] {
    ++made;
    return QIcon(red);
  });
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(icon.isNull());
  const QIcon copy = icon;  // copies share the one engine until detached
  EXPECT_EQ(copy.pixmap(16, 16).toImage(), red.toImage());
  EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
  EXPECT_EQ(made, 1);
}

TEST(DeferredIcon, ToolBarExtensionIconIsTheStylesOwn) {
  TestApp();
  auto* style = qobject_cast<QProxyStyle*>(QApplication::style());  // the application's style
  ASSERT_NE(style, nullptr);
  for (const auto sp : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon ours = style->standardIcon(sp);
    const QIcon base = style->baseStyle()->standardIcon(sp);
    ASSERT_FALSE(base.isNull());
    EXPECT_EQ(ours.pixmap(16, 16).toImage(), base.pixmap(16, 16).toImage());
  }
}
