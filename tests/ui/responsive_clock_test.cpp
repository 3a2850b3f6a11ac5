// The windows' clock: a pause on the printer lets the windows paint and
// handle what is posted to them, and input reaches them only after it.
#include "ui/responsive_clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <thread>

namespace tagwright {
namespace {

struct PaintedEdit : QLineEdit {
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QLineEdit::paintEvent(event);
  }
  int paints = 0;
};

TEST(ResponsiveClock, APauseRepaintsTheWindowsAndRunsTheirTimers) {
  PaintedEdit edit;
  edit.show();
  QApplication::processEvents();
  edit.paints = 0;
  bool timerRan = false;
  QTimer::singleShot(0, &edit, [&] { timerRan = true; });
  edit.setText(QStringLiteral("changed"));  // asks for a repaint
  ui::ResponsiveClock clock;
  clock.SleepMs(30);
  EXPECT_GE(edit.paints, 1);
  EXPECT_TRUE(timerRan);
}

TEST(ResponsiveClock, AnotherThreadSleepsPlainly) {
  ui::ResponsiveClock clock;
  bool timerRan = false;
  QLineEdit edit;
  QTimer::singleShot(0, &edit, [&] { timerRan = true; });
  std::thread other([&] { clock.SleepMs(5); });
  other.join();
  EXPECT_FALSE(timerRan) << "the windows' events belong to their thread";
  QApplication::processEvents();
  EXPECT_TRUE(timerRan);
}

}  // namespace
}  // namespace tagwright
