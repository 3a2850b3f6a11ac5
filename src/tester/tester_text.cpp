/*
 * Carries command text between code page bytes, the blocks of the edit box and the clipboard.
 * CommandTextToBox decodes bytes, BoxTextWriter puts box text into the document, and
 * BoxToCommandText leads back to bytes. A long line spans several blocks, and only
 * CONTINUES_LINE_PROPERTY in a block's format tells such a seam from a real line break. Code that
 * adds, joins or removes blocks must therefore keep the formats right, as TidyLongLines and
 * RemoveSelection do.
 */
#include "tester/tester_text.h"

#include <QTextDocument>
#include <algorithm>

namespace tagwright {

namespace {
bool IsLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

std::u16string_view Units(const QString& text) {
  // The view points at the string's own characters, so text must outlive it unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// Where a piece of at most room characters of text ends: not between the
// halves of a pair.
qsizetype PieceEnd(QStringView text, qsizetype at, qsizetype room) {
  // An edited block may hold more than LINE_PIECE_CHARACTERS before the cursor, which makes room
  // negative. The piece is then empty, and the caller goes on in a new block. Callers ask only
  // when the text is longer than room, so end stays inside it.
  qsizetype end = at + std::max<qsizetype>(room, 0);
  if (end > at && end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) --end;
  return end;
}
}  // namespace

QTextBlockFormat ContinuationFormat(QTextBlockFormat base) {
  base.setProperty(CONTINUES_LINE_PROPERTY, true);
  return base;
}

QTextBlockFormat LineStartFormat(QTextBlockFormat base) {
  base.clearProperty(CONTINUES_LINE_PROPERTY);
  return base;
}

// Column and line state are read once, here, and then only counted on: nothing else may move the
// cursor while the writer is in use.
BoxTextWriter::BoxTextWriter(QTextCursor& cursor)
    : cursor_(cursor), column_(cursor.positionInBlock()), continuing_(ContinuesLine(cursor.block())) {}

void BoxTextWriter::GoOn() {
  cursor_.insertBlock(ContinuationFormat(cursor_.blockFormat()));
  column_ = 0;
  continuing_ = true;
}

void BoxTextWriter::PutInLine(QStringView text) {
  qsizetype at = 0;
  // From column 4000, 10000 characters without pairs at the cuts go in as 96, 4096, 4096 and 1712,
  // and column_ ends at 1712. A piece of exactly 4096 is not followed by an empty block.
  while (column_ + (text.size() - at) > LINE_PIECE_CHARACTERS) {
    const qsizetype end = PieceEnd(text, at, LINE_PIECE_CHARACTERS - column_);
    if (end > at) cursor_.insertText(text.sliced(at, end - at).toString());
    at = end;
    GoOn();
  }
  if (at < text.size()) cursor_.insertText(text.sliced(at).toString());
  column_ += static_cast<int>(text.size() - at);
}

void BoxTextWriter::Put(QStringView text) {
  const qsizetype n = text.size();
  qsizetype at = 0;
  while (at < n) {
    if (continuing_) {
      // A new block takes the format of the one it is made from: this
      // line's break is put in with the format of a line of its own.
      const qsizetype nl = text.indexOf(QLatin1Char('\n'), at);
      PutInLine(text.sliced(at, (nl < 0 ? n : nl) - at));
      if (nl < 0) return;
      cursor_.insertBlock(LineStartFormat(cursor_.blockFormat()));
      column_ = 0;
      continuing_ = false;
      at = nl + 1;
      continue;
    }
    // As many lines as fit go in at once.
    qsizetype scan = at;
    // Stays -1 if the rest fits; otherwise it is the place where the first line that is too long
    // must be cut. The scan counts in a copy of column_, as nothing has been inserted yet.
    qsizetype cut = -1;
    int column = column_;
    while (scan < n) {
      const qsizetype nl = text.indexOf(QLatin1Char('\n'), scan);
      const qsizetype end = nl < 0 ? n : nl;
      if (column + (end - scan) > LINE_PIECE_CHARACTERS) {
        cut = PieceEnd(text, scan, LINE_PIECE_CHARACTERS - column);
        break;
      }
      if (nl < 0) {
        column += static_cast<int>(end - scan);
        scan = n;
      } else {
        column = 0;
        scan = nl + 1;
      }
    }
    if (cut < 0) {
      // insertText makes a block at each "\n" with the current block's format. That is right only
      // here, where the current block does not continue a line.
      cursor_.insertText(text.sliced(at).toString());
      column_ = column;
      return;
    }
    // With no room left in the block, cut equals at and nothing is inserted; GoOn still brings a
    // fresh block, so the loop moves on.
    if (cut > at) cursor_.insertText(text.sliced(at, cut - at).toString());
    at = cut;
    GoOn();
  }
}

void RemoveSelection(QTextCursor& cursor) {
  if (!cursor.hasSelection()) return;
  // Read before the removal, which may leave the joined block with the other format.
  const QTextBlockFormat format = cursor.document()->findBlock(cursor.selectionStart()).blockFormat();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  if (cursor.blockFormat() != format) cursor.setBlockFormat(format);
  cursor.endEditBlock();
}

void InsertBoxText(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  RemoveSelection(cursor);
  // Made after the removal, because the writer takes its column and line state from where the
  // cursor then stands.
  BoxTextWriter writer(cursor);
  writer.Put(text);
  cursor.endEditBlock();
}

int TidyLongLines(QTextCursor& cursor, int from, int to) {
  QTextDocument* document = cursor.document();
  // A cursor rather than a number, as the document moves it along with every edit made below.
  QTextCursor end(document);
  end.setPosition(std::clamp(to, 0, document->characterCount() - 1));
  QTextBlock block = document->findBlock(std::clamp(from, 0, document->characterCount() - 1));
  bool editing = false;
  const auto edit = [&] {
    // The edit block is joined at the first real change only, so text that needs no mending leaves
    // the undo steps alone.
    if (!editing) cursor.joinPreviousEditBlock();
    editing = true;
  };
  while (block.isValid()) {
    const int length = block.length() - 1;
    const QTextBlock before = block.previous();
    // length() counts the block's separator, hence the - 1. Blocks of 3000 and 1000 characters
    // join, since 4000 is within 4096.
    if (ContinuesLine(block) && before.isValid() && before.length() - 1 + length <= LINE_PIECE_CHARACTERS) {
      const int start = before.position();
      const QTextBlockFormat format = before.blockFormat();
      edit();
      cursor.setPosition(block.position() - 1);
      cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      // An empty block goes as a whole, with its format: the one before
      // the seam is what the line's start has.
      if (cursor.blockFormat() != format) cursor.setBlockFormat(format);
      // Looked up again by position after the edit, and checked once more: the next continuation
      // may fit in as well.
      block = document->findBlock(start);
      continue;
    }
    if (length > MAX_BLOCK_CHARACTERS) {
      int cut = LINE_PIECE_CHARACTERS;
      if (document->characterAt(block.position() + cut - 1).isHighSurrogate() &&
          document->characterAt(block.position() + cut).isLowSurrogate())
        --cut;
      edit();
      cursor.setPosition(block.position() + cut);
      cursor.insertBlock(ContinuationFormat(block.blockFormat()));
      // A block of 9000 becomes 4096 and 4904, and the loop goes on with the second. The two
      // cannot join again, as a cut is made only above 8192.
      block = cursor.block();
      continue;
    }
    // The block after the change is looked at too: it may join.
    if (block.position() > end.position()) break;
    block = block.next();
  }
  if (editing) cursor.endEditBlock();
  return end.position();
}

int ByteLineAt(const QTextDocument& document, int position) {
  const QTextBlock target = document.findBlock(position);
  int line = 1;
  // A line is counted on entering a block that starts one. With a line in two blocks and another
  // after it, both blocks give 1 and the third gives 2.
  for (QTextBlock block = document.begin(); block.isValid() && block != target;) {
    block = block.next();
    if (block.isValid() && !ContinuesLine(block)) ++line;
  }
  return line;
}

QString SelectionToClipboard(const QTextCursor& cursor) {
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  const QString text = cursor.selectedText();
  QString kept;
  kept.reserve(text.size());
  int from = start;  // the next character to keep
  for (QTextBlock block = cursor.document()->findBlock(start).next(); block.isValid() && block.position() <= end;
       block = block.next()) {
    if (!ContinuesLine(block)) continue;
    // The break before a block is the character just ahead of its position. For a selection from
    // 10 and a continuation at 4107, soft is 4106: 4096 characters are kept, and copying resumes
    // at 4107.
    const int soft = block.position() - 1;
    kept += QStringView(text).sliced(from - start, soft - from);
    from = soft + 1;
  }
  kept += QStringView(text).sliced(std::min<qsizetype>(from - start, text.size()));
  return BoxToClipboard(kept);
}

bool IsBoxLineCharacter(QChar c) { return IsLineBreak(c) || c == QChar(LONE_CR_SYMBOL) || c == QChar(LONE_LF_SYMBOL); }

QString CharactersToBox(std::u16string_view characters) {
  QString out;
  out.reserve(static_cast<qsizetype>(characters.size()));
  for (size_t i = 0; i < characters.size(); ++i) {
    const char16_t c = characters[i];
    // A CR pairs only with an LF right behind it: CR CR LF gives the CR symbol and then one line
    // break.
    if (c == u'\r' && i + 1 < characters.size() && characters[i + 1] == u'\n') {
      out += QLatin1Char('\n');
      ++i;
    } else if (c == u'\r') {
      out += QChar(LONE_CR_SYMBOL);
    } else if (c == u'\n') {
      out += QChar(LONE_LF_SYMBOL);
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QString CommandTextToBox(std::string_view bytes, const TextCodec& codec) {
  return CharactersToBox(codec.Decode(bytes));
}

// Sees bare text without block formats, so each paragraph separator becomes CR LF; seams within a
// long line must be taken out beforehand. On an early return, out keeps the bytes written so far.
std::optional<Unencodable> BoxToCommandText(const QString& text, const TextCodec& codec, std::string& out,
                                            std::optional<char> standIn) {
  std::optional<Unencodable> first;
  out.reserve(out.size() + static_cast<size_t>(text.size()) + 16);
  const std::u16string_view units = Units(text);
  const size_t n = units.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = units[i];
    if (c == u'\n' || c == u'\u2029' || c == u'\u2028') {
      out += "\r\n";
    } else if (c == LONE_CR_SYMBOL) {
      out += '\r';
    } else if (c == LONE_LF_SYMBOL) {
      out += '\n';
    } else if (!codec.EncodeUnit(c, out)) {
      if (!first) first = Unencodable{i, CharacterAt(units, i)};
      if (!standIn) return first;
      out += *standIn;
      if (CharacterAt(units, i) > 0xFFFF) ++i;  // both halves of the pair
    }
  }
  return first;
}

QString BoxToClipboard(const QString& selection) {
  QString out;
  out.reserve(selection.size());
  for (QChar c : selection) {
    if (IsLineBreak(c))
      out += QLatin1Char('\n');
    else if (c == QChar(LONE_CR_SYMBOL))
      out += QLatin1Char('\r');
    else if (c == QChar(LONE_LF_SYMBOL))
      out += QLatin1Char('\n');
    else
      out += c;
  }
  return out;
}

QString ClipboardToBox(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      out += QLatin1Char('\n');
      ++i;
    } else if (c == QLatin1Char('\r')) {
      out += QChar(LONE_CR_SYMBOL);
    } else if (IsLineBreak(c)) {
      // Paragraph and line separators in pasted text become "\n" too, so no raw separator is
      // passed on to the box.
      out += QLatin1Char('\n');
    } else if (c.unicode() == 0) {
      // A zero byte cannot be part of the command text.
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tagwright
