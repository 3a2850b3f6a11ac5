// The application's icon arrives once a first window has been painted (or
// at the latest time when none is), and every window then carries it.
#include "app/window_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace tagwright {
namespace {

// A small picture in a folder of its own; the application without an icon.
class WindowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file_));
    QApplication::setWindowIcon(QIcon());
  }
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }

  // Rounds of the event loop, not time, until the icon is there.
  static void RunUntilIconOrRounds(int rounds) {
    for (int round = 0; round < rounds && QApplication::windowIcon().isNull(); ++round) QApplication::processEvents();
  }

  QTemporaryDir dir_;
  const QString file_ = dir_.filePath(QStringLiteral("icon.png"));
};

TEST_F(WindowIcon, IsSetAfterTheFirstPaintAndReachesEveryWindow) {
  SetWindowIconWhenShown(file_, std::chrono::hours(1));
  QWidget first;
  QApplication::processEvents();
  EXPECT_TRUE(QApplication::windowIcon().isNull()) << "no window has been painted yet";

  first.show();
  // The paint, then the icon set from the loop after it.
  RunUntilIconOrRounds(200);
  ASSERT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_EQ(QApplication::windowIcon().pixmap(48).toImage().pixelColor(10, 10), QColor(Qt::darkCyan));
  EXPECT_FALSE(first.windowIcon().isNull());
  QWidget later;
  EXPECT_FALSE(later.windowIcon().isNull());
}

TEST_F(WindowIcon, IsSetAtTheLatestTimeWhenNoWindowIsPainted) {
  SetWindowIconWhenShown(file_, std::chrono::milliseconds(0));
  RunUntilIconOrRounds(200);
  ASSERT_FALSE(QApplication::windowIcon().isNull());
  QWidget hidden;
  EXPECT_FALSE(hidden.windowIcon().isNull());
}

}  // namespace
}  // namespace tagwright
