/*
 * Keeps a text document's contents as encoded command bytes and rewrites only the blocks that
 * edits touched where it can. NoteChange turns change signals into one pending block range, held
 * both as places in the stored lists and as places in the document. Bytes has Flush splice that
 * range in, or Rebuild write everything when stale_ is set. lengths_ and missing_ run parallel to
 * the blocks, and bytes_ joins the blocks' bytes in order, so a byte offset is a sum of lengths.
 * Adopt takes ready bytes that fit the document, and UnchangedSince tells a reader how much of
 * both ends stayed the same.
 */
#include "tester/command_text_cache.h"

#include <QTextDocument>
#include <algorithm>
#include <numeric>

#include "tester/tester_text.h"

namespace tagwright {

namespace {
// A change of more blocks than this, and of more than half of them, writes
// every block (into the bytes' own room, not beside them).
constexpr long long REBUILD_BLOCKS = 1024;
// Changes this many blocks apart or nearer are written together.
constexpr long long NEAR_BLOCKS = 64;

uint32_t Length(size_t bytes) { return static_cast<uint32_t>(bytes); }
}  // namespace

CommandTextCache::CommandTextCache(QTextDocument* document, const TextCodec& codec, char standIn, QObject* parent)
    : QObject(parent), document_(document), codec_(&codec), standIn_(standIn) {
  // A document tells its changes only once it has a layout.
  document->documentLayout();
  connect(document, &QTextDocument::contentsChange, this, &CommandTextCache::NoteChange);
}

// Codecs are told apart by address and only the pointer is kept, so the codec must outlive its use
// here.
void CommandTextCache::SetCodec(const TextCodec& codec) {
  if (&codec == codec_) return;
  codec_ = &codec;
  stale_ = true;
}

const std::string& CommandTextCache::Bytes() const {
  // An edit made while the document told another is not told at all.
  if (document_->characterCount() != characters_ || document_->blockCount() != blocks_) stale_ = true;
  if (stale_)
    Rebuild();
  else if (dirty_)
    Flush();
  return bytes_;
}

// Returns true if a character could not be encoded. The CR LF goes before a block that starts a
// line, so it counts in that block's length; the first block and continuations have none.
bool CommandTextCache::AppendBlock(const QTextBlock& block, bool first, const QString& text, std::string& out) const {
  if (!first && !ContinuesLine(block)) out += "\r\n";
  return BoxToCommandText(text, *codec_, out, standIn_).has_value();
}

void CommandTextCache::Rebuild() const {
  const QString raw = document_->toRawText();
  bytes_.clear();
  lengths_.clear();
  missing_.clear();
  missingBlocks_ = 0;
  const int blocks = document_->blockCount();
  lengths_.reserve(static_cast<size_t>(blocks));
  missing_.reserve(static_cast<size_t>(blocks));
  bytes_.reserve(static_cast<size_t>(raw.size()) + static_cast<size_t>(blocks));
  // Each block's characters are its stretch of the raw text.
  qsizetype at = 0;
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
    // block.length() counts the separator after the text, hence the 1 taken off. fromRawData
    // copies nothing, so raw has to live through the loop.
    const qsizetype length = std::clamp<qsizetype>(block.length() - 1, 0, raw.size() - at);
    const size_t before = bytes_.size();
    const bool missing =
        AppendBlock(block, lengths_.empty(), QString::fromRawData(raw.constData() + at, length), bytes_);
    lengths_.push_back(Length(bytes_.size() - before));
    missing_.push_back(missing);
    if (missing) ++missingBlocks_;
    at = std::min<qsizetype>(at + block.length(), raw.size());
  }
  blocks_ = blocks;
  characters_ = document_->characterCount();
  blocksWritten_ = lengths_.size();
  stale_ = false;
  dirty_ = false;
  ++revision_;
  // After a full write no part is known to be the same as before.
  samePrefix_ = sameSuffix_ = 0;
}

// shift is the number of blocks that a change now being noted added in front of the pending range.
// With two blocks put in above pending block 200, shift is 2 and the text is read from block 202.
void CommandTextCache::Flush(long long shift) const {
  dirty_ = false;
  const size_t first = dirtyFirst_;
  const size_t oldEnd = dirtyOldEnd_;
  const auto begin = lengths_.begin();
  const size_t offset = std::accumulate(begin, begin + static_cast<long>(first), size_t{0});
  const size_t oldBytes =
      std::accumulate(begin + static_cast<long>(first), begin + static_cast<long>(oldEnd), size_t{0});
  std::string bytes;
  std::vector<uint32_t> lengths;
  std::vector<bool> missing;
  const size_t count = dirtyEnd_ - dirtyFirst_;
  QTextBlock block = document_->findBlockByNumber(static_cast<int>(static_cast<long long>(first) + shift));
  for (size_t i = 0; i < count && block.isValid(); ++i, block = block.next()) {
    const size_t before = bytes.size();
    missing.push_back(AppendBlock(block, first + i == 0, block.text(), bytes));
    lengths.push_back(Length(bytes.size() - before));
  }
  if (lengths.size() != count) {  // the document is not as it was told
    stale_ = true;
    return;
  }
  for (size_t i = first; i < oldEnd; ++i)
    if (missing_[i]) --missingBlocks_;
  for (bool m : missing)
    if (m) ++missingBlocks_;
  // Both values only shrink until the next UnchangedSince, so they hold across several flushes.
  // Replacing bytes 40 to 44 of 100 leaves at most 40 in front and 55 behind.
  samePrefix_ = std::min(samePrefix_, offset);
  sameSuffix_ = std::min(sameSuffix_, bytes_.size() - offset - oldBytes);
  ++revision_;
  bytes_.replace(offset, oldBytes, bytes);
  // Overwrites the entries both ranges have and inserts or erases only the difference, so the
  // entries behind move only when the number of blocks changed.
  const auto replace = [&](auto& all, const auto& part) {
    const auto at = all.begin() + static_cast<long>(first);
    const size_t common = std::min(part.size(), oldEnd - first);
    std::copy(part.begin(), part.begin() + static_cast<long>(common), at);
    if (part.size() > common)
      all.insert(at + static_cast<long>(common), part.begin() + static_cast<long>(common), part.end());
    else
      all.erase(at + static_cast<long>(common), all.begin() + static_cast<long>(oldEnd));
  };
  replace(lengths_, lengths);
  replace(missing_, missing);
  blocksWritten_ = count;
}

// The blocks from the one the change starts in to the one it ends in are
// new; as many blocks as follow that one now followed the change before.
void CommandTextCache::NoteChange(int from, int removed, int added) {
  if (stale_) return;  // all is written at the next ask
  const int count = document_->characterCount();
  const int blocks = document_->blockCount();
  const QTextBlock firstBlock = document_->findBlock(from);
  const QTextBlock lastBlock = from + added >= count ? document_->lastBlock() : document_->findBlock(from + added);
  const long long first = firstBlock.blockNumber();
  const long long end = static_cast<long long>(lastBlock.blockNumber()) + 1;
  // Counted from the end, which the change did not touch. Splitting block 10 of 100 gives first
  // 10, end 12 and 101 blocks, so oldEnd is 100 - (101 - 12) = 11: one old block became two.
  const long long oldEnd = blocks_ - (blocks - end);
  if (from < 0 || removed < 0 || added < 0 || count != characters_ - removed + added || !firstBlock.isValid() ||
      !lastBlock.isValid() || end <= first || oldEnd <= first) {
    stale_ = true;
    return;
  }
  blocks_ = blocks;
  characters_ = count;
  const long long moved = (end - first) - (oldEnd - first);  // blocks added
  if (dirty_) {
    const long long was = static_cast<long long>(dirtyFirst_), wasOldEnd = static_cast<long long>(dirtyOldEnd_),
                    wasEnd = static_cast<long long>(dirtyEnd_);
    if (first <= wasEnd + NEAR_BLOCKS && oldEnd + NEAR_BLOCKS >= was) {
      // The union is in blocks as they stood before this change. The earlier change's growth is
      // taken off to reach the stored lists, and moved is added to reach the document. After that
      // split, an edit within block 20 gives 10 to 20 stored and 10 to 21 now, ends excluded.
      const long long unionEnd = std::max(wasEnd, oldEnd);
      dirtyFirst_ = static_cast<size_t>(std::min(was, first));
      dirtyOldEnd_ = static_cast<size_t>(unionEnd + (wasOldEnd - wasEnd));
      dirtyEnd_ = static_cast<size_t>(unionEnd + moved);
    } else {
      // Far apart: the earlier change is written now, where it stands.
      Flush(oldEnd <= was ? moved : 0);
      if (stale_) return;
      dirty_ = true;
      dirtyFirst_ = static_cast<size_t>(first);
      dirtyOldEnd_ = static_cast<size_t>(oldEnd);
      dirtyEnd_ = static_cast<size_t>(end);
    }
  } else {
    dirty_ = true;
    dirtyFirst_ = static_cast<size_t>(first);
    dirtyOldEnd_ = static_cast<size_t>(oldEnd);
    dirtyEnd_ = static_cast<size_t>(end);
  }
  const long long changed = static_cast<long long>(dirtyEnd_ - dirtyFirst_);
  // A pending range of 1200 blocks is written whole in a document of 2000, but still spliced in
  // one of 3000, where it is less than half.
  if (changed > REBUILD_BLOCKS && changed > blocks / 2) stale_ = true;
}

// Finds each block's length in the given bytes. Blocks AB and C of one line, then a line DE, give
// 2, 1 and 4, the CR LF counting with DE. On false the lists are left half filled, so the caller
// must set stale_.
bool CommandTextCache::Derive(const std::string& bytes) {
  lengths_.clear();
  missing_.clear();
  lengths_.reserve(static_cast<size_t>(document_->blockCount()));
  size_t at = 0;  // where the bytes of the next line start (its CR LF)
  std::string scratch;
  for (QTextBlock block = document_->begin(); block.isValid();) {
    const bool first = lengths_.empty();
    if (!first && bytes.compare(at, 2, "\r\n") != 0) return false;
    size_t lineEnd = bytes.find("\r\n", first ? 0 : at + 2);
    if (lineEnd == std::string::npos) lineEnd = bytes.size();
    // The blocks of a line but its last are written; the last has the rest.
    QTextBlock next = block.next();
    // The bytes do not show where a line was cut into blocks, so each block but the last is
    // encoded to learn its length.
    for (; next.isValid() && ContinuesLine(next); block = next, next = next.next()) {
      scratch.clear();
      if (AppendBlock(block, lengths_.empty(), block.text(), scratch)) return false;
      if (at + scratch.size() > lineEnd) return false;
      lengths_.push_back(Length(scratch.size()));
      at += scratch.size();
    }
    lengths_.push_back(Length(lineEnd - at));
    at = lineEnd;
    block = next;
  }
  return at == bytes.size();
}

// The bytes must be this document's text with every character encoded: the text of a line's last
// block is not compared, and missing_ is cleared for all blocks.
void CommandTextCache::Adopt(std::string bytes) {
  dirty_ = false;
  if (!Derive(bytes)) {
    stale_ = true;
    return;
  }
  bytes_ = std::move(bytes);
  missing_.assign(lengths_.size(), false);
  missingBlocks_ = 0;
  blocks_ = document_->blockCount();
  characters_ = document_->characterCount();
  blocksWritten_ = 0;
  stale_ = false;
  ++revision_;
  samePrefix_ = sameSuffix_ = 0;
}

// Follows one reader: each call makes the present revision the base for the next, and a revision
// that is neither gives nullopt.
std::optional<CommandTextCache::Unchanged> CommandTextCache::UnchangedSince(uint64_t revision) const {
  // Has to come first, as writing pending changes raises revision_ and narrows the two ends.
  const std::string& bytes = Bytes();
  std::optional<Unchanged> same;
  if (revision == revision_)
    same = Unchanged{bytes.size(), 0};
  else if (revision == since_)
    same = Unchanged{std::min(samePrefix_, bytes.size()), std::min(sameSuffix_, bytes.size())};
  since_ = revision_;
  samePrefix_ = sameSuffix_ = SIZE_MAX;
  return same;
}

std::optional<CommandTextCache::Missing> CommandTextCache::FirstUnencodable() const {
  Bytes();
  if (missingBlocks_ == 0) return std::nullopt;
  const auto at = std::find(missing_.begin(), missing_.end(), true);
  const size_t index = static_cast<size_t>(at - missing_.begin());
  const QTextBlock block = document_->findBlockByNumber(static_cast<int>(index));
  // The block's bytes up to the character.
  std::string head;
  if (index > 0 && !ContinuesLine(block)) head += "\r\n";
  const std::optional<Unencodable> character = BoxToCommandText(block.text(), *codec_, head);
  if (!character) return std::nullopt;  // cannot be: the block was written with it
  Missing m;
  m.character = Unencodable{static_cast<size_t>(block.position()) + character->index, character->character};
  // head includes the block's CR LF, as lengths_ does. After blocks of 4 and 6 bytes, a character
  // behind CR LF and two more bytes is at 4 + 6 + 4 = 14.
  m.byteOffset =
      std::accumulate(lengths_.begin(), lengths_.begin() + static_cast<long>(index), size_t{0}) + head.size();
  return m;
}

}  // namespace tagwright
