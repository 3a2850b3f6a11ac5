#pragma once
// A command text that changes while a window looks at it: the tester's box,
// seen by the label preview. The bytes are built only when asked for.
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <optional>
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

  // How the bytes now are those of an earlier ask: their first `prefix` and
  // last `suffix` bytes have not changed since.
  struct Unchanged {
    size_t prefix = 0;
    size_t suffix = 0;
  };
  // A number the source gives the bytes, another whenever they change.
  virtual uint64_t Revision() const { return 0; }
  // What has not changed since the bytes of the revision, as far as the
  // source can tell (nothing when it cannot); it tells of later revisions
  // only from here on.
  virtual std::optional<Unchanged> UnchangedSince(uint64_t /*revision*/) const { return std::nullopt; }

 signals:
  // The text changed (it may be asked for later).
  void Changed();
};

}  // namespace tagwright::ui
