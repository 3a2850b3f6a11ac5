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

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

TEST(ResponsiveClock, APauseRepaintsTheWindowsAndRunsTheirTimers) {
  QLineEdit edit;
  edit.show();
  QApplication::processEvents();
  PaintCounter counter;
  edit.installEventFilter(&counter);
  bool timerRan = false;
  QTimer::singleShot(0, &edit, [&] { timerRan = true; });
  edit.setText(QStringLiteral("changed"));  // asks for a repaint
  ui::ResponsiveClock clock;
  clock.SleepMs(30);
  EXPECT_GE(counter.paints, 1);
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
