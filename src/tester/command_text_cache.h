#pragma once
// The bytes of the tester's box, kept as the box changes. The box tells each
// change (where, how many characters went, how many came); the blocks before
// and after it keep their bytes, and the blocks it touched are written again
// when the bytes are next asked for. Each block is "\r\n" (unless it is the
// first or goes on with the line of the block before) and then its
// characters in the code page, a stand-in byte for each character the code
// page cannot write. A change of code page, a change of most of the text, or
// a change told in a way that does not add up writes every block again.
#include <QObject>
#include <QTextBlock>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "language/text_codec.h"

class QTextDocument;

namespace tagwright {

class CommandTextCache : public QObject {
 public:
  // Follows the document from now on; make it before anything that edits
  // the document from a change notification.
  CommandTextCache(QTextDocument* document, const TextCodec& codec, char standIn, QObject* parent = nullptr);

  void SetCodec(const TextCodec& codec);
  const TextCodec& Codec() const { return *codec_; }

  // Takes the bytes that the document's text was just read from in the code
  // page (every character of it one the code page writes), so that they need
  // not be written again. Bytes that do not fit the document's lines are
  // dropped, and the blocks written instead.
  void Adopt(std::string bytes);

  // The bytes of the whole box now.
  const std::string& Bytes() const;

  // The first character the code page cannot write: its place in the
  // document, and how many bytes stand before it.
  struct Missing {
    Unencodable character;
    size_t byteOffset = 0;
  };
  std::optional<Missing> FirstUnencodable() const;

  // A number the bytes have, another whenever they change.
  uint64_t Revision() const {
    Bytes();
    return revision_;
  }
  // How the bytes are those of an earlier revision: their first `prefix`
  // and last `suffix` bytes have not changed since. Known for the revision
  // of the last ask (or the present one); an ask starts the count afresh.
  struct Unchanged {
    size_t prefix = 0;
    size_t suffix = 0;
  };
  std::optional<Unchanged> UnchangedSince(uint64_t revision) const;

  // How many blocks were written the last time the bytes were brought up
  // to date.
  size_t BlocksWritten() const { return blocksWritten_; }

 private:
  void NoteChange(int from, int removed, int added);
  // Writes the changed blocks; shift is how far they have moved since.
  void Flush(long long shift = 0) const;
  void Rebuild() const;
  bool Derive(const std::string& bytes);
  // Appends the block's bytes (text is its characters; first when it is the
  // document's first); true when one of them is not in the code page.
  bool AppendBlock(const QTextBlock& block, bool first, const QString& text, std::string& out) const;

  QTextDocument* document_;
  const TextCodec* codec_;
  char standIn_;
  mutable bool stale_ = true;  // every block is to be written
  mutable std::string bytes_;
  // Per block as last written: its bytes, and whether it holds a character
  // the code page cannot write.
  mutable std::vector<uint32_t> lengths_;
  mutable std::vector<bool> missing_;
  mutable size_t missingBlocks_ = 0;
  // The blocks changed since: [dirtyFirst_, dirtyEnd_) now, in place of
  // [dirtyFirst_, dirtyOldEnd_) as last written.
  mutable bool dirty_ = false;
  mutable size_t dirtyFirst_ = 0, dirtyOldEnd_ = 0, dirtyEnd_ = 0;
  // The document's blocks and characters as of the last change told.
  mutable int blocks_ = 0;
  mutable int characters_ = 0;
  mutable size_t blocksWritten_ = 0;
  // The revision of the bytes, and what has not changed since the revision
  // since_.
  mutable uint64_t revision_ = 0;
  mutable uint64_t since_ = 0;
  mutable size_t samePrefix_ = 0, sameSuffix_ = 0;
};

}  // namespace tagwright
