#pragma once
// The tester's command text between its bytes and the edit box. The box
// holds characters: the bytes read in the chosen code page, where every
// byte string stands for characters and comes back unchanged. The box
// breaks lines where the bytes hold CR LF; a lone CR or LF, which a text
// box cannot hold as such, is shown as the symbol of that control
// character, so that every byte string (but zero) shows and comes back
// unchanged.
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>
#include <optional>
#include <string>
#include <string_view>

#include "language/text_codec.h"

namespace tagwright {

inline constexpr char16_t LONE_CR_SYMBOL = u'\u240D';
inline constexpr char16_t LONE_LF_SYMBOL = u'\u240A';

// A line too long to lay out at once is shown as several blocks of the box;
// every block but the first of such a line carries this property in its
// block format, and no bytes stand between it and the block before it.
inline constexpr int CONTINUES_LINE_PROPERTY = QTextFormat::UserProperty + 1;

// Whether the block goes on with the line of the block before it.
inline bool ContinuesLine(const QTextBlock& block) { return block.blockFormat().boolProperty(CONTINUES_LINE_PROPERTY); }

// A longer line goes into the box in pieces of LINE_PIECE_CHARACTERS, each
// piece but the first a continuation block. An edit may grow a block up to
// MAX_BLOCK_CHARACTERS before it is cut again, so that typing in a full
// piece does not cut it at every key. A keystroke lays out the block it
// changes: these bound its cost. No cut falls between the halves of a pair.
inline constexpr int LINE_PIECE_CHARACTERS = 4096;
inline constexpr int MAX_BLOCK_CHARACTERS = 2 * LINE_PIECE_CHARACTERS;

// A block format like base that goes on with the line before, or that starts
// a line of its own.
QTextBlockFormat ContinuationFormat(QTextBlockFormat base);
QTextBlockFormat LineStartFormat(QTextBlockFormat base);

// Puts box text ("\n" between lines) in at a cursor, piece by piece: each
// "\n" starts a line (a block that does not go on with the one before,
// whatever the block the cursor is in), and a line that would grow past
// LINE_PIECE_CHARACTERS goes on in continuation blocks. The text after the
// cursor in its block is not counted; TidyLongLines sees to it.
class BoxTextWriter {
 public:
  explicit BoxTextWriter(QTextCursor& cursor);
  void Put(QStringView text);

 private:
  void PutInLine(QStringView text);
  void GoOn();

  QTextCursor& cursor_;
  int column_ = 0;           // characters of the cursor's block before it
  bool continuing_ = false;  // the cursor's block goes on with a line
};

// Removes the cursor's selection. The block it started in keeps its format,
// also when the selection started at the block's start (where the text
// document would give it the format of the block it ended in, making a
// seam a line break or a line break a seam).
void RemoveSelection(QTextCursor& cursor);
// Puts box text in place of the cursor's selection as one edit (one undo
// step), with BoxTextWriter.
void InsertBoxText(QTextCursor& cursor, const QString& text);

// Keeps the blocks of the box around [from, to) within MAX_BLOCK_CHARACTERS
// without changing their bytes: a longer block is cut in pieces, and a
// continuation block that fits in a piece with the block before it joins
// it. Edits through cursor (which the caller has opened an edit block on);
// returns where to has moved.
int TidyLongLines(QTextCursor& cursor, int from, int to);

// The line (from 1) of the bytes that a place of the box is in: breaks
// between a block and its continuation are not counted.
int ByteLineAt(const QTextDocument& document, int position);
// The selection's text for the clipboard: a break between a block and its
// continuation is left out, the rest as BoxToClipboard.
QString SelectionToClipboard(const QTextCursor& cursor);

// Characters (CR and LF among them) to the plain text to put in the box
// ("\n" between lines).
QString CharactersToBox(std::u16string_view characters);
// Bytes, read in the code page, to the plain text to put in the box.
QString CommandTextToBox(std::string_view bytes, const TextCodec& codec);
// The box's raw text (QTextDocument::toRawText, paragraph separators
// between lines) or any plain text with "\n" line breaks, to bytes in the
// code page, appended to out. Stops at the first character the code page
// cannot write and returns it (its index in text); with a stand-in byte,
// writes that byte for each such character and goes on.
std::optional<Unencodable> BoxToCommandText(const QString& text, const TextCodec& codec, std::string& out,
                                            std::optional<char> standIn = std::nullopt);
// Text for the clipboard from the box's selection: line breaks as "\n".
QString BoxToClipboard(const QString& selection);
// Clipboard text to insert into the box: CR LF and LF break lines, a lone
// CR stays a CR, a zero character is left out.
QString ClipboardToBox(const QString& text);
// Whether a character of the box stands for line bytes rather than text.
bool IsBoxLineCharacter(QChar c);

}  // namespace tagwright
