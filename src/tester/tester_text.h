#pragma once
// The tester's command text between its bytes and the edit box. The box
// holds characters: the bytes read in the chosen code page, where every
// byte string stands for characters and comes back unchanged. The box
// breaks lines where the bytes hold CR LF; a lone CR or LF, which a text
// box cannot hold as such, is shown as the symbol of that control
// character, so that every byte string (but zero) shows and comes back
// unchanged.
#include <QString>
#include <QTextBlock>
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
