#include "ui/responsive_clock.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace tagwright::ui {

void ResponsiveClock::SleepMs(int ms) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    SystemClock().SleepMs(ms);
    return;
  }
  const int64_t deadline = NowMs() + std::max(ms, 0);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int64_t left = deadline - NowMs();
    if (left <= 0) return;
    SystemClock().SleepMs(static_cast<int>(std::min<int64_t>(left, SLICE_MS)));
  }
}

}  // namespace tagwright::ui
