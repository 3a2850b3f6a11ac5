#pragma once
// The tester's box as a command text source for the label preview: each
// change of the box is told at once, and the bytes (as Multi Send would
// write them, in the tester's code page) are those the box's cache keeps,
// written again only where the box changed. A character the code page
// cannot write is a zero byte, which no command text holds otherwise: the
// preview marks it.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <string>

#include "tester/command_text_cache.h"
#include "ui/command_text_source.h"

namespace tagwright {

inline constexpr char UNENCODABLE_STAND_IN = '\0';

class BoxTextSource : public ui::CommandTextSource {
 public:
  BoxTextSource(QPlainTextEdit* edit, const CommandTextCache& bytes, QObject* parent)
      : ui::CommandTextSource(parent), bytes_(bytes) {
    connect(edit->document(), &QTextDocument::contentsChanged, this, &ui::CommandTextSource::Changed);
  }
  const std::string& CommandBytes() const override { return bytes_.Bytes(); }
  const CodePage& TextCodePage() const override { return bytes_.Codec().Page(); }
  uint64_t Revision() const override { return bytes_.Revision(); }
  std::optional<Unchanged> UnchangedSince(uint64_t revision) const override {
    const std::optional<CommandTextCache::Unchanged> same = bytes_.UnchangedSince(revision);
    if (!same) return std::nullopt;
    return Unchanged{same->prefix, same->suffix};
  }

 private:
  const CommandTextCache& bytes_;
};

}  // namespace tagwright
