// The application's icon arrives once a first window has been painted, and
// every window then carries it.
#include "app/window_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace tagwright {
namespace {

TEST(WindowIcon, IsSetAfterTheFirstPaintAndReachesEveryWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("icon.png"));
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(file));
  QApplication::setWindowIcon(QIcon());

  SetWindowIconWhenShown(file);
  QWidget first;
  QApplication::processEvents();
  EXPECT_TRUE(QApplication::windowIcon().isNull()) << "no window has been painted yet";

  first.show();
  // Bounded by rounds of the event loop, not by time: the paint, then the
  // icon set from the loop after it.
  for (int round = 0; round < 200 && QApplication::windowIcon().isNull(); ++round) QApplication::processEvents();
  ASSERT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_EQ(QApplication::windowIcon().pixmap(48).toImage().pixelColor(10, 10), QColor(Qt::darkCyan));
  EXPECT_FALSE(first.windowIcon().isNull());
  QWidget later;
  EXPECT_FALSE(later.windowIcon().isNull());
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace tagwright
