#pragma once
#include <string>

namespace tagwright::cli {

// The bytes a command-line text stands for: \r, \n, \\ and \xHH (two
// hexadecimal digits) are escapes, everything else is taken as it is.
// False with a message on an unknown escape or one cut short.
bool DecodeEscapes(const std::string& text, std::string& bytes, std::string& error);

// The same for a text typed in UTF-8 that the printer is to receive in a
// code page (a name of the Language page's list or its short form, such as
// PC437, WPC1252 or BIG5): the characters are written in that code page,
// then the escapes are read (so \xHH stays the byte HH). False with a
// message for an unknown code page, text that is no UTF-8 or a character
// the code page cannot write.
bool EncodeTextIn(const std::string& codePage, const std::string& text, std::string& bytes, std::string& error);

// "5E 50 0D 0A": each byte as two upper-case hexadecimal digits, spaces
// between; empty for no bytes.
std::string HexPairs(const std::string& bytes);

// The printer's texts are 8-bit characters; JSON holds Unicode, so each
// byte goes as the character of that number, and comes back the same way.
// Utf8ToLatin1 is false for a character beyond 255.
std::string Latin1ToUtf8(const std::string& bytes);
bool Utf8ToLatin1(const std::string& text, std::string& bytes);

}  // namespace tagwright::cli
