#include "app/window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>

namespace tagwright {

namespace {

// Watches the application's events until the first paint, then sets the
// icon from the event loop, after the picture painted has been flushed;
// or sets it when the latest time comes first.
class IconAfterFirstPaint : public QObject {
 public:
  IconAfterFirstPaint(const QString& file, std::chrono::milliseconds latest) : QObject(qApp), file_(file) {
    QTimer::singleShot(latest, this, &IconAfterFirstPaint::Set);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, this, &IconAfterFirstPaint::Set);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Set() {
    if (set_) return;
    set_ = true;
    qApp->removeEventFilter(this);
    QApplication::setWindowIcon(QIcon(file_));
    deleteLater();
  }

  QString file_;
  bool painted_ = false;
  bool set_ = false;
};

}  // namespace

void SetWindowIconWhenShown(const QString& file, std::chrono::milliseconds latest) {
  qApp->installEventFilter(new IconAfterFirstPaint(file, latest));
}

}  // namespace tagwright
