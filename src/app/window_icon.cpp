#include "app/window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace tagwright {

namespace {

// Watches the application's events until the first paint, then sets the
// icon from the event loop, after the picture painted has been flushed.
class IconAfterFirstPaint : public QObject {
 public:
  explicit IconAfterFirstPaint(const QString& file) : QObject(qApp), file_(file) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !scheduled_) {
      scheduled_ = true;
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        QApplication::setWindowIcon(QIcon(file_));
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString file_;
  bool scheduled_ = false;
};

}  // namespace

void SetWindowIconWhenShown(const QString& file) { qApp->installEventFilter(new IconAfterFirstPaint(file)); }

}  // namespace tagwright
