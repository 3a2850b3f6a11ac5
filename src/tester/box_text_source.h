#pragma once
// The tester's box as a command text source for the label preview: each
// change of the box is told at once, and the bytes (as Multi Send would
// write them) are built only when asked for.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <string>

#include "tester/tester_text.h"
#include "ui/command_text_source.h"

namespace tagwright {

class BoxTextSource : public CommandTextSource {
 public:
  BoxTextSource(QPlainTextEdit* edit, QObject* parent) : CommandTextSource(parent), edit_(edit) {
    connect(edit->document(), &QTextDocument::contentsChanged, this, &CommandTextSource::Changed);
  }
  std::string CommandBytes() const override { return BoxToCommandText(edit_->document()->toRawText()); }

 private:
  QPlainTextEdit* edit_;
};

}  // namespace tagwright
