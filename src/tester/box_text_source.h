#pragma once
// The tester's box as a command text source for the label preview: each
// change of the box is told at once, and the bytes (as Multi Send would
// write them, in the tester's code page) are built only when asked for. A
// character the code page cannot write is a zero byte, which no command
// text holds otherwise: the preview marks it.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <string>

#include "tester/tester_text.h"
#include "ui/command_text_source.h"

namespace tagwright {

inline constexpr char UNENCODABLE_STAND_IN = '\0';

class BoxTextSource : public ui::CommandTextSource {
 public:
  BoxTextSource(QPlainTextEdit* edit, const TextCodec* const* codec, QObject* parent)
      : ui::CommandTextSource(parent), edit_(edit), codec_(codec) {
    connect(edit->document(), &QTextDocument::contentsChanged, this, &ui::CommandTextSource::Changed);
  }
  std::string CommandBytes() const override {
    std::string bytes;
    BoxToCommandText(*edit_->document(), **codec_, bytes, UNENCODABLE_STAND_IN);
    return bytes;
  }
  const CodePage& TextCodePage() const override { return (*codec_)->Page(); }

 private:
  QPlainTextEdit* edit_;
  const TextCodec* const* codec_;
};

}  // namespace tagwright
