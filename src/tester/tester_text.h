#pragma once
// The tester's command text between its stored bytes and the edit box.
// The box breaks lines where the bytes hold CR LF; a lone CR or LF, which a
// text box cannot hold as such, is shown as the symbol of that control
// character, so that every byte string (but zero) shows and comes back
// unchanged.
#include <QString>
#include <string>
#include <string_view>

namespace tagwright {

inline constexpr char16_t LONE_CR_SYMBOL = u'\u240D';
inline constexpr char16_t LONE_LF_SYMBOL = u'\u240A';

// Bytes to the plain text to put in the box ("\n" between lines).
QString CommandTextToBox(std::string_view bytes);
// The box's raw text (QTextDocument::toRawText, paragraph separators
// between lines) or any plain text with "\n" line breaks, back to bytes.
// Characters that 8 bits cannot hold become '?'.
std::string BoxToCommandText(const QString& text);
// Text for the clipboard from the box's selection: line breaks as "\n".
QString BoxToClipboard(const QString& selection);
// Clipboard text to insert into the box: CR LF and LF break lines, a lone
// CR stays a CR, characters beyond 8 bits become '?'.
QString ClipboardToBox(const QString& text);

}  // namespace tagwright
