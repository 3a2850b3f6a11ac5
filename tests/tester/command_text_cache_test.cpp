// The box's bytes kept as the box changes: whatever the edits, the kept
// bytes are those of every block written afresh.
#include "tester/command_text_cache.h"

#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "language/code_pages.h"
#include "language/text_codec.h"
#include "tester/tester_text.h"

namespace tagwright::test {
namespace {

constexpr char STAND_IN = '\0';

const TextCodec& Codec(const char* name) { return TextCodec::Of(*FindTextCodePage(name)); }

// Every block written afresh, and the first character the code page cannot
// write with the bytes before it.
struct Written {
  std::string bytes;
  std::optional<CommandTextCache::Missing> missing;
};
Written WriteAllBlocks(const QTextDocument& document, const TextCodec& codec) {
  Written w;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin() && !ContinuesLine(block)) w.bytes += "\r\n";
    const QString text = block.text();
    std::string strict;
    const std::optional<Unencodable> first = BoxToCommandText(text, codec, strict);
    if (first && !w.missing)
      w.missing =
          CommandTextCache::Missing{Unencodable{static_cast<size_t>(block.position()) + first->index, first->character},
                                    w.bytes.size() + strict.size()};
    BoxToCommandText(text, codec, w.bytes, STAND_IN);
  }
  return w;
}

bool AnyContinues(const QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (ContinuesLine(block)) return true;
  return false;
}

class CommandTextCacheTest : public ::testing::Test {
 protected:
  CommandTextCacheTest() { document.setDocumentLayout(new QPlainTextDocumentLayout(&document)); }

  void ExpectCurrent(const char* when) {
    const Written want = WriteAllBlocks(document, cache.Codec());
    ASSERT_EQ(cache.Bytes(), want.bytes) << when;
    // Without continuation blocks the bytes are those of the raw text.
    if (!AnyContinues(document)) {
      std::string raw;
      BoxToCommandText(document.toRawText(), cache.Codec(), raw, STAND_IN);
      ASSERT_EQ(cache.Bytes(), raw) << when;
    }
    // What the cache says has not changed since the last look has not.
    const std::optional<CommandTextCache::Unchanged> same = cache.UnchangedSince(seenRevision);
    const std::string& now = cache.Bytes();
    if (same) {
      ASSERT_LE(same->prefix + same->suffix, std::min(now.size(), seen.size())) << when;
      ASSERT_EQ(now.compare(0, same->prefix, seen, 0, same->prefix), 0) << when;
      ASSERT_EQ(now.compare(now.size() - same->suffix, same->suffix, seen, seen.size() - same->suffix, same->suffix), 0)
          << when;
    }
    seen = now;
    seenRevision = cache.Revision();
    const std::optional<CommandTextCache::Missing> got = cache.FirstUnencodable();
    ASSERT_EQ(got.has_value(), want.missing.has_value()) << when;
    if (got) {
      EXPECT_EQ(got->character.index, want.missing->character.index) << when;
      EXPECT_EQ(got->character.character, want.missing->character.character) << when;
      EXPECT_EQ(got->byteOffset, want.missing->byteOffset) << when;
    }
  }

  QTextDocument document;
  CommandTextCache cache{&document, Codec("WPC1252"), STAND_IN};
  std::string seen;  // the bytes at the last look, and their revision
  uint64_t seenRevision = 0;
};

// Random edits as a user makes them, the bytes compared now and then, so
// that several changes come together between two looks.
TEST_F(CommandTextCacheTest, RandomEditsKeepTheBytesOfEveryBlockWrittenAfresh) {
  const char* pages[] = {"WPC1252", "WPC1251", "PC437", "BIG5", "JIS"};
  const QString pieces[] = {
      QStringLiteral("a"),           QStringLiteral("T100,"),        QString::fromUtf8("é"),
      QString::fromUtf8("€"),        QString::fromUtf8("Ж"),         QString::fromUtf8("中"),
      QString::fromUtf8("😀"),        QString(QChar(LONE_CR_SYMBOL)), QString(QChar(LONE_LF_SYMBOL)),
      QString(QChar::LineSeparator), QStringLiteral("x\ny"),         QStringLiteral("\n\nP1\n")};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QString start;
    for (int i = 0; i < 150 + pick(100); ++i) start += QStringLiteral("L%1,abc\n").arg(i);
    document.setPlainText(start);
    cache.SetCodec(Codec("WPC1252"));
    ExpectCurrent("start");
    const auto anywhere = [&] { return pick(document.characterCount()); };
    const auto edit = [&](int kind) {
      QTextCursor cursor(&document);
      switch (kind) {
        case 0:  // typing
        case 1:
          cursor.setPosition(anywhere());
          cursor.insertText(pieces[pick(std::size(pieces))]);
          break;
        case 2: {  // deleting, across lines too
          const int at = anywhere();
          cursor.setPosition(at);
          cursor.setPosition(std::min(document.characterCount() - 1, at + 1 + pick(40)), QTextCursor::KeepAnchor);
          cursor.removeSelectedText();
          break;
        }
        case 3:  // a paste of several lines over a selection
          cursor.setPosition(anywhere());
          cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, pick(12));
          cursor.insertText(QStringLiteral("B1,'12'\nBD0,0,5,5,O\n%1").arg(pick(1000)));
          break;
        case 4: document.undo(); break;
        case 5: document.redo(); break;
        case 6: {  // a block, or a run of them, going on with the line before or no longer
          cursor.setPosition(anywhere());
          cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, pick(3));
          QTextBlockFormat format = cursor.blockFormat();
          if (pick(2) == 0)
            format.setProperty(CONTINUES_LINE_PROPERTY, true);
          else
            format.clearProperty(CONTINUES_LINE_PROPERTY);
          cursor.setBlockFormat(format);
          break;
        }
        case 7:
          cursor.setPosition(anywhere());
          cursor.insertBlock();
          break;
        case 8:  // far apart: the end and the start
          cursor.movePosition(QTextCursor::End);
          cursor.insertText(QStringLiteral("E"));
          cursor.movePosition(QTextCursor::Start);
          cursor.insertText(QStringLiteral("S\n"));
          break;
      }
    };
    for (int step = 0; step < 300; ++step) {
      const int kind = pick(14);
      if (kind < 9) {
        edit(kind);
      } else if (kind == 9) {  // several edits as one undo step
        QTextCursor group(&document);
        group.beginEditBlock();
        for (int i = 0; i < 3; ++i) edit(pick(3));
        group.setPosition(anywhere());
        group.insertText(QStringLiteral("G\n"));
        group.endEditBlock();
      } else if (kind == 10) {
        cache.SetCodec(Codec(pages[pick(std::size(pages))]));
      } else if (kind == 11 && pick(8) == 0) {
        if (pick(2) == 0)
          document.clear();
        else
          document.setPlainText(QStringLiteral("A\nB\n") + start.left(pick(400)));
      }
      if (pick(3) == 0) ExpectCurrent(QStringLiteral("seed %1 step %2").arg(seed).arg(step).toUtf8().constData());
      if (HasFatalFailure()) return;
    }
    ExpectCurrent("end");
  }
}

TEST_F(CommandTextCacheTest, AKeystrokeWritesOnlyTheBlockItChanges) {
  QString text;
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("T%1,10,3,1,1,0,0,N,N,'x'\n").arg(i);
  document.setPlainText(text);
  ASSERT_EQ(cache.BlocksWritten(), 0u);
  cache.Bytes();
  EXPECT_EQ(cache.BlocksWritten(), 2001u);
  QTextCursor cursor(document.findBlockByNumber(1000));
  for (const char* key : {"a", "b", "c"}) cursor.insertText(QString::fromLatin1(key));
  cursor.deletePreviousChar();
  const uint64_t before = cache.Revision();
  ExpectCurrent("typed");
  EXPECT_EQ(cache.BlocksWritten(), 1u);
  // All but the changed line is known to be as it was.
  cursor.insertText(QStringLiteral("d"));
  const std::optional<CommandTextCache::Unchanged> same = cache.UnchangedSince(seenRevision);
  ASSERT_TRUE(same.has_value());
  EXPECT_GE(same->prefix + same->suffix, cache.Bytes().size() - 40);
  EXPECT_FALSE(cache.UnchangedSince(before).has_value());
  cursor.insertBlock();
  ExpectCurrent("line broken");
  EXPECT_EQ(cache.BlocksWritten(), 2u);
}

// The bytes a text was read from are kept as they are when they are the
// box's, and written afresh when they are not.
TEST_F(CommandTextCacheTest, AdoptedBytesAreTheBoxsOrAreWrittenAgain) {
  const struct {
    const char* page;
    std::string bytes;
  } cases[] = {
      {"WPC1252", ""},
      {"WPC1252", "SW400\r\nP1"},
      {"WPC1252", "\r\n\r\n"},
      {"WPC1252", "A\rB\nC\r\r\nD\n\r"},
      {"WPC1252", std::string("a\0b\r\n", 5)},
      {"WPC1252", "T0,0,'\x80\x81\xE9\xFF'\r\n"},
      {"PC437", "\xB0\xB1\xDB\r\n\xE1"},
      {"BIG5", "T0,0,'\xA4\xA4\xA4\xE5'\r\nP1\r\n"},
      {"JIS", "\x82\xA0\x83\x41\r\n\x8A\xBF"},
  };
  for (const auto& c : cases) {
    const TextCodec& codec = Codec(c.page);
    cache.SetCodec(codec);
    document.setPlainText(CommandTextToBox(c.bytes, codec));
    cache.Adopt(c.bytes);
    EXPECT_EQ(cache.BlocksWritten(), 0u) << c.page << " " << c.bytes;
    ExpectCurrent(c.bytes.c_str());
    EXPECT_EQ(cache.Bytes(), c.bytes) << c.page;
  }
  // A line in several blocks: no bytes between them.
  cache.SetCodec(Codec("WPC1252"));
  document.setPlainText(QStringLiteral("first\nsecond"));
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  QTextBlockFormat goesOn;
  goesOn.setProperty(CONTINUES_LINE_PROPERTY, true);
  cursor.insertBlock(goesOn);
  cursor.insertText(QStringLiteral("half"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.insertText(QStringLiteral("last"));
  cache.Adopt("first\r\nsecondhalf\r\nlast");
  EXPECT_EQ(cache.BlocksWritten(), 0u);
  ExpectCurrent("continued");
  // Bytes that are not the box's are not kept.
  for (const char* wrong : {"first\r\nsecond\r\nhalf\r\nlast", "first", "first\r\nsecondhalf\r\nlast\r\n", ""}) {
    cache.Adopt(wrong);
    ExpectCurrent(wrong);
  }
}

}  // namespace
}  // namespace tagwright::test
