#pragma once
// A command text that changes while a window looks at it: the tester's box,
// seen by the label preview. The bytes are built only when asked for.
#include <QObject>
#include <string>

#include "language/code_pages.h"

namespace tagwright::ui {

class CommandTextSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The bytes as they would be sent now; they stay until the next change.
  virtual const std::string& CommandBytes() const = 0;
  // The code page the bytes are in (Changed is told when it changes).
  virtual const CodePage& TextCodePage() const { return DefaultTextCodePage(); }

 signals:
  // The text changed (it may be asked for later).
  void Changed();
};

}  // namespace tagwright::ui
