// The tester's long lines: a line longer than a block may hold is shown as
// several blocks, and every way text gets in or out of the box keeps the
// bytes as they are.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <string>
#include <vector>

#include "language/code_pages.h"
#include "tester/tester_text.h"
#include "tester/tester_window.h"
#include "tester_fixture.h"
#include "ui/command_text_source.h"
#include "ui/stored_settings.h"

namespace tagwright::test {
namespace {

// The length of the pieces a long line is cut into on loading. Editing may let a block grow
// further, up to MAX_BLOCK_CHARACTERS, which the typing cases below show to be 2 * MAX.
constexpr size_t MAX = LINE_PIECE_CHARACTERS;

// Letters that tell one place of a line from another.
std::string Letters(size_t n, char first = 'a') {
  // The letters repeat after 26 places, so a text that lost or gained a few characters at a seam
  // no longer matches.
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

// Long texts compared by where they first differ, not printed whole.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  // Ends at the first difference, or at the shorter length if one text begins with the other. As i
  // is within both texts, substr below never starts past an end, where it would throw. The excerpt
  // is 24 bytes from 8 before the difference.
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const auto around = [i](const std::string& s) { return ::testing::PrintToString(s.substr(i < 8 ? 0 : i - 8, 24)); };
  return ::testing::AssertionFailure() << got.size() << " bytes, " << want.size() << " wanted; first difference at "
                                       << i << ": " << around(got) << " for " << around(want);
}

// Looks at the box from several sides: BoxBytes and BoxLines join its blocks back into bytes and
// visible lines, BlocksAreSound checks how the lines are cut, and At and Select turn a block and
// an offset into document positions. The tests compare these with what the window reports, sends
// and saves.
class LongLineTest : public TesterFixture {
 protected:
  // The first test chooses code pages, which the window stores.
  LongLineTest() { ForgetCodePage(); }
  // Removes the choice again, so that a window in a later test does not open with the last code
  // page of this one.
  ~LongLineTest() override { ForgetCodePage(); }
  static void ForgetCodePage() { ui::OpenStoredSettings()->remove(TesterWindow::CODE_PAGE_KEY); }

  static QPlainTextEdit* Box(TesterWindow& w) { return Find<QPlainTextEdit>(w, "KAVO Command"); }
  static QTextDocument* Document(TesterWindow& w) { return Box(w)->document(); }
  // The box's characters written in the window's code page, block by block.
  static std::string BoxBytes(TesterWindow& w) { return BlockBytes(*Document(w), TextCodec::Of(w.TextCodePage())); }
  // The lines the user sees, "\n" between them.
  static QString BoxLines(TesterWindow& w) {
    QString lines;
    for (QTextBlock block = Document(w)->begin(); block.isValid(); block = block.next()) {
      // A block starts a new line unless it is the first one or goes on with the line before it; a
      // seam therefore adds nothing.
      if (block.previous().isValid() && !ContinuesLine(block)) lines += QLatin1Char('\n');
      lines += block.text();
    }
    return lines;
  }
  // Every block within the most it holds, no continuation block empty or
  // first, no pair of halves cut apart.
  static ::testing::AssertionResult BlocksAreSound(TesterWindow& w) {
    for (QTextBlock block = Document(w)->begin(); block.isValid(); block = block.next()) {
      const QString text = block.text();
      if (text.size() > MAX_BLOCK_CHARACTERS)
        return ::testing::AssertionFailure() << "block " << block.blockNumber() << " holds " << text.size();
      if (ContinuesLine(block) && (text.isEmpty() || !block.previous().isValid()))
        return ::testing::AssertionFailure() << "block " << block.blockNumber() << " goes on with nothing";
      // QString holds a character beyond U+FFFF as two halves. A block ending in the first half
      // has its pair cut, and neither block could then be converted on its own.
      if (!text.isEmpty() && text.back().isHighSurrogate())
        return ::testing::AssertionFailure() << "block " << block.blockNumber() << " ends in half a pair";
    }
    return ::testing::AssertionSuccess();
  }
  static int Continuations(TesterWindow& w) {
    int n = 0;
    for (QTextBlock block = Document(w)->begin(); block.isValid(); block = block.next()) n += ContinuesLine(block);
    return n;
  }
  // The place offset characters into block number.
  static int At(TesterWindow& w, int block, int offset) {
    // Document positions count one place for each block boundary, seams included. The end of a
    // block and the start of the next are thus two positions, although at a seam the user sees one
    // place.
    return Document(w)->findBlockByNumber(block).position() + offset;
  }
  static void Select(TesterWindow& w, int from, int to) {
    QTextCursor c(Document(w));
    // Without KeepAnchor this moves the anchor too, so the selection begins here; equal ends give
    // a plain cursor.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    Box(w)->setTextCursor(c);
  }
  static void Key(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {}) {
    // Only the press is sent, and sendEvent returns after it has been handled, so a test can check
    // the result on the next line.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
  }
  // A key and its taking back, so that the command text is built from the box.
  static std::string RebuiltText(TesterWindow& w) {
    // At the end of the text the extra character cannot come between the bytes of the lines under
    // test.
    QTextCursor c(Document(w));
    c.movePosition(QTextCursor::End);
    Box(w)->setTextCursor(c);
    Key(Box(w), Qt::Key_X, "x");
    Key(Box(w), Qt::Key_Backspace);
    return w.CommandText();
  }
  QString Path(const char* name) { return dir.filePath(name); }

  QTemporaryDir dir;
};

// Lines of every byte, of two-byte characters, lone CR and LF among them,
// several blocks long; each code page reads them its own way.
TEST_F(LongLineTest, LongLinesLoadAsSeveralBlocksAndGoOutUnchangedUnderEveryCodePage) {
  std::string bytes;
  // Runs of 1 to 255, without zero, until the line is over three pieces long even when each byte
  // is one character.
  while (bytes.size() < 3 * MAX + 17)
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "\r\n";
  // Lead bytes run from 81 to FD and trail bytes from 40 to FE. Where a code page reads each pair
  // as one character, the line still has 2 * MAX + 31 of them, enough for three blocks.
  for (size_t i = 0; i < 2 * MAX + 31; ++i)
    bytes += {static_cast<char>(0x81 + i % 0x7D), static_cast<char>(0x40 + i % 0xBF)};
  bytes += "\r\nP1";
  const QString in = Path("long.bin");
  const QString out = Path("out.bin");
  WriteFile(in, bytes);
  ui::CommandTextSource* preview = nullptr;
  TesterOpeners openers;
  // Stands in for the preview window and keeps the source it is given, so the test can ask for the
  // bytes a preview would draw.
  openers.preview = [&preview](QWidget* parent, ui::CommandTextSource& source) {
    preview = &source;
    return new QWidget(parent);
  };
  TesterWindow w(port(), nullptr, openers);
  // Opened once, before the loop: the same source has to give the new text after each later load.
  Press(w, "Preview");
  ASSERT_NE(preview, nullptr);
  for (const CodePage* page : TextCodePages()) {
    const std::string item(page->item);
    // The page is chosen before loading, so the file's bytes are turned into characters with it.
    Choose(w, "Code Page", QString::fromStdString(item));
    LoadFile(w, in);
    EXPECT_GE(Continuations(w), 4) << item;
    EXPECT_TRUE(BlocksAreSound(w)) << item;
    // Compared inside EXPECT_TRUE so that a failure does not print texts of several blocks.
    EXPECT_TRUE(BoxLines(w) == CommandTextToBox(bytes, TextCodec::Of(*page))) << item;
    EXPECT_TRUE(SameBytes(BoxBytes(w), bytes)) << item;
    EXPECT_TRUE(SameBytes(preview->CommandBytes(), bytes)) << item;
    // Up to here the text could still be the one kept from the file; this edit makes the window
    // write it again from the blocks. The sending and saving below then work on the rebuilt text.
    EXPECT_TRUE(SameBytes(RebuiltText(w), bytes)) << item;
    EXPECT_FALSE(w.HasUnsavedChanges()) << item;
    // Drops what was written for the code page before, so that exactly one write is left to find.
    script->events.clear();
    Press(w, "Multi Send");
    ASSERT_EQ(Writes().size(), 1u) << item;
    EXPECT_TRUE(SameBytes(Writes()[0], bytes)) << item;
    // Queued before the press, because Save asks for the file name while the click is being
    // handled.
    services.files.answers = {out};
    Press(w, "Save");
    EXPECT_TRUE(SameBytes(ReadFile(out), bytes)) << item;
  }
  EXPECT_TRUE(services.messages.messages.empty());
  // Loading a short text after a long one leaves no block going on.
  w.ShowCommandText("P1\r\nP2");
  EXPECT_EQ(Continuations(w), 0);
  EXPECT_EQ(RebuiltText(w), "P1\r\nP2");
}

// Each way of editing, at the seams of a long line and inside its blocks:
// the bytes change by exactly what the user did, undo takes it back, redo
// does it again, and the blocks stay within the bound.
TEST_F(LongLineTest, EveryEditAtOrNearASeamChangesExactlyItsBytesAndUndoesAndRedoes) {
  // Blocks: [P1] [a: MAX] [~: MAX] [~: 100] [A: MAX] [~: 50]
  const std::string longLine = Letters(2 * MAX + 100);
  const std::string second = Letters(MAX + 50, 'A');
  const std::string start = "P1\r\n" + longLine + "\r\n" + second;
  // P, 1, CR and LF come first. Character n of block 1 is therefore byte 4 + n, of block 2 byte 4
  // + MAX + n, and of block 3 byte 4 + 2 * MAX + n.
  const size_t line = 4;  // where the long line's bytes start
  const auto inserted = [&](size_t at, const std::string& what) {
    std::string s = start;
    return s.insert(at, what);
  };
  const auto erased = [&](size_t at, size_t n) {
    std::string s = start;
    return s.erase(at, n);
  };
  using Action = std::function<void(TesterWindow&, QPlainTextEdit*)>;
  // Returns a function because positions can be worked out only once a window has loaded the text.
  // Block and offset are captured by value, as the parameters are gone by then.
  const auto cursorAt = [](int block, int offset) {
    return [block, offset](TesterWindow& w) { Select(w, At(w, block, offset), At(w, block, offset)); };
  };
  // Fills the clipboard service that the Paste button reads; Ctrl+V reads the application's
  // clipboard instead.
  const auto clip = [this](const QString& text) { services.clipboard.text = text; };
  const struct Case {
    const char* what;
    Action action;
    std::string expected;
  } cases[] = {
      {"typing inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(2, 10)(w);
         Key(box, Qt::Key_Z, "Z");
       },
       inserted(line + MAX + 10, "Z")},
      {"typing into a full block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // Block 1 already holds MAX characters, so each key makes it longer than a freshly cut
         // piece.
         cursorAt(1, 5)(w);
         for (int i = 0; i < 3; ++i) Key(box, Qt::Key_Z, "Z");
       },
       inserted(line + 5, "ZZZ")},
      {"Enter inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(2, 10)(w);
         Key(box, Qt::Key_Return, "\r");
       },
       inserted(line + MAX + 10, "\r\n")},
      {"Enter at the start of a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // The same byte as the end of block 1 in the next case: both cursor places at a seam have
         // to give the same text.
         cursorAt(2, 0)(w);
         Key(box, Qt::Key_Enter, "\r", Qt::KeypadModifier);
       },
       inserted(line + MAX, "\r\n")},
      {"Enter at the end of the block before a seam",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(1, static_cast<int>(MAX))(w);
         Key(box, Qt::Key_Return, "\r");
       },
       inserted(line + MAX, "\r\n")},
      {"Enter over a selection inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         Select(w, At(w, 2, 3), At(w, 2, 7));
         Key(box, Qt::Key_Return, "\r");
       },
       erased(line + MAX + 3, 4).insert(line + MAX + 3, "\r\n")},
      {"Shift+Enter inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(3, 1)(w);
         // Qt by itself puts a line separator in for Shift+Enter; the text has to get CR LF as for
         // a plain Enter.
         Key(box, Qt::Key_Return, "\r", Qt::ShiftModifier);
       },
       inserted(line + 2 * MAX + 1, "\r\n")},
      {"a line separator put in inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(3, 1)(w);
         box->textCursor().insertText(QString(QChar::LineSeparator));
       },
       inserted(line + 2 * MAX + 1, "\r\n")},
      {"Backspace at the start of a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(2, 0)(w);
         // The first Backspace must delete the character before the seam, not just join two
         // blocks. Two presses take the last two bytes of block 1.
         Key(box, Qt::Key_Backspace);
         Key(box, Qt::Key_Backspace);
       },
       erased(line + MAX - 2, 2)},
      {"Delete at the end of the block before a seam",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(1, static_cast<int>(MAX))(w);
         // The character deleted is the first one of block 2.
         Key(box, Qt::Key_Delete);
       },
       erased(line + MAX, 1)},
      {"Backspace at the start of the line after a long line",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // Block 4 begins a real line, so here Backspace does remove the line break, both of its
         // bytes.
         cursorAt(4, 0)(w);
         Key(box, Qt::Key_Backspace);
       },
       erased(line + longLine.size(), 2)},
      {"deleting a selection across two seams",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // MAX - 10 characters of block 1, the whole of block 2 and 5 of block 3 are 2 * MAX - 5
         // bytes; the seams between them count for nothing.
         Select(w, At(w, 1, 10), At(w, 3, 5));
         Key(box, Qt::Key_Delete);
       },
       erased(line + 10, 2 * MAX - 5)},
      {"deleting a selection from a seam across a line break",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // The rest of the line is MAX + 100 bytes, then come 2 for CR LF and 3 of the next line.
         Select(w, At(w, 2, 0), At(w, 4, 3));
         Key(box, Qt::Key_Backspace);
       },
       erased(line + MAX, MAX + 100 + 2 + 3)},
      {"typing over a selection that ends in a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // Takes the 1 of P1, CR and LF, all of block 1 and one character of block 2.
         Select(w, At(w, 0, 1), At(w, 2, 1));
         Key(box, Qt::Key_Q, "q");
       },
       erased(1, 3 + MAX + 1).insert(1, "q")},
      {"a run inserted into a full block, past the most a block holds",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(2, 3)(w);
         box->insertPlainText(QString(static_cast<qsizetype>(MAX_BLOCK_CHARACTERS), QLatin1Char('q')));
       },
       inserted(line + MAX + 3, std::string(MAX_BLOCK_CHARACTERS, 'q'))},
      {"typing into a block that holds the most it may",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(2, 3)(w);
         box->insertPlainText(QString(static_cast<qsizetype>(MAX), QLatin1Char('q')));
         // Block 2 held MAX characters and got MAX more. It is exactly at the bound, so the next
         // key has to make the window cut it.
         ASSERT_EQ(box->textCursor().block().length() - 1, MAX_BLOCK_CHARACTERS);
         Key(box, Qt::Key_Z, "Z");
         EXPECT_LE(box->textCursor().block().length() - 1, MAX_BLOCK_CHARACTERS);
       },
       inserted(line + MAX + 3, std::string(MAX, 'q') + "Z")},
      {"the Paste button inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit*) {
         cursorAt(2, 3)(w);
         // LF becomes CR LF, but a lone CR is a byte of the line and stays alone.
         clip("x\ny\rz");
         Press(w, "Paste");
       },
       inserted(line + MAX + 3, "x\r\ny\rz")},
      {"the Paste button with a line longer than a block",
       [&](TesterWindow& w, QPlainTextEdit*) {
         cursorAt(0, 2)(w);
         clip(QString::fromStdString(Letters(3 * MAX, 'A')) + "\nP9");
         Press(w, "Paste");
       },
       inserted(2, Letters(3 * MAX, 'A') + "\r\nP9")},
      {"Ctrl+V inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         cursorAt(5, 7)(w);
         // The line break that is CR LF already must not be doubled.
         QApplication::clipboard()->setText("u\nv\r\nw");
         Key(box, Qt::Key_V, {}, Qt::ControlModifier);
       },
       inserted(line + longLine.size() + 2 + MAX + 7, "u\r\nv\r\nw")},
      {"text with line breaks dropped inside a continuation block",
       [&](TesterWindow& w, QPlainTextEdit* box) {
         // The drop goes by a point on the screen, so the window has to be shown, scrolled to the
         // place and laid out before cursorRect is asked.
         w.show();
         QTextCursor at(box->document());
         at.setPosition(At(w, 2, 0));
         box->setTextCursor(at);
         box->centerCursor();
         QApplication::processEvents();
         // One character away from the text cursor, so text put in at the cursor instead of at the
         // mouse would be noticed.
         at.setPosition(At(w, 2, 1));
         QMimeData data;
         data.setText("s\nt");
         const QPoint place = box->cursorRect(at).center();
         QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box->viewport(), &enter);
         QDragMoveEvent move(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box->viewport(), &move);
         QDropEvent drop(QPointF(place), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box->viewport(), &drop);
       },
       inserted(line + MAX + 1, "s\r\nt")},
      {"a builder's lines after a line that goes on",
       [&](TesterWindow& w, QPlainTextEdit*) {
         // The last line has no line break of its own, so P3 goes on directly behind it; each
         // added line brings its CR LF.
         w.AppendCommandLines({"P3", "P4"});
       },
       start + "P3\r\nP4\r\n"},
  };
  WriteFile(Path("start.txt"), start);
  for (const Case& c : cases) {
    // A new window for each case starts with an empty undo stack and no unsaved changes.
    TesterWindow w(port());
    LoadFile(w, Path("start.txt"));
    // Blocks 2, 3 and 5; the block numbers in the cases rely on this cut.
    ASSERT_EQ(Continuations(w), 3) << c.what;
    QPlainTextEdit* box = Box(w);
    box->setFocus();
    c.action(w, box);
    // The bytes are checked twice: read from the blocks by the test, and as the window itself
    // reports them.
    EXPECT_TRUE(SameBytes(BoxBytes(w), c.expected)) << c.what;
    EXPECT_TRUE(SameBytes(w.CommandText(), c.expected)) << c.what;
    EXPECT_TRUE(BoxLines(w) == CommandTextToBox(c.expected, TextCodec::Of(w.TextCodePage()))) << c.what;
    EXPECT_TRUE(BlocksAreSound(w)) << c.what;
    EXPECT_TRUE(w.HasUnsavedChanges()) << c.what;
    // An action may take several undo steps, such as three typed letters. The limit of 10 makes an
    // undo that never runs out fail the check below instead of hanging the test.
    for (int i = 0; i < 10 && box->document()->isUndoAvailable(); ++i) box->undo();
    EXPECT_FALSE(box->document()->isUndoAvailable()) << c.what;
    EXPECT_TRUE(SameBytes(w.CommandText(), start)) << c.what << ", undone";
    EXPECT_TRUE(BlocksAreSound(w)) << c.what << ", undone";
    // Undoing to the loaded text has to bring back the unchanged state, not only the bytes.
    EXPECT_FALSE(w.HasUnsavedChanges()) << c.what << ", undone";
    for (int i = 0; i < 10 && box->document()->isRedoAvailable(); ++i) box->redo();
    EXPECT_TRUE(SameBytes(w.CommandText(), c.expected)) << c.what << ", redone";
    EXPECT_TRUE(BlocksAreSound(w)) << c.what << ", redone";
  }
}

// The cursor passes a seam as any place between two characters, and
// Backspace and Delete there leave the cursor where the user sees it.
TEST_F(LongLineTest, ArrowsAndDeletingKeysTreatASeamAsAPlaceBetweenTwoCharacters) {
  TesterWindow w(port());
  w.ShowCommandText(Letters(MAX + 10));
  QPlainTextEdit* box = Box(w);
  box->setFocus();
  const int seam = At(w, 1, 0);
  Select(w, seam, seam);
  Key(box, Qt::Key_Left);
  // seam - 1 is the end of the first block, the same place to the user, so one key press has to
  // pass it.
  EXPECT_EQ(box->textCursor().position(), seam - 2);  // before the block's last character
  Key(box, Qt::Key_Right, {}, Qt::ShiftModifier);
  Key(box, Qt::Key_Right, {}, Qt::ShiftModifier);
  // The first press selects character MAX - 1 and the second character MAX, across the seam.
  EXPECT_EQ(SelectionToClipboard(box->textCursor()), QString::fromStdString(Letters(MAX + 10).substr(MAX - 1, 2)));
  Select(w, seam, seam);
  Key(box, Qt::Key_Backspace);
  // Still before the first character of the next block.
  EXPECT_EQ(box->textCursor().block().text().left(1), QString::fromStdString(Letters(MAX + 10).substr(MAX, 1)));
  EXPECT_TRUE(SameBytes(w.CommandText(), Letters(MAX + 10).erase(MAX - 1, 1)));
}

// The clipboard gets the characters the user sees: no line break for a
// seam, "\n" for a line break; cut and pasted back, the bytes are as before.
TEST_F(LongLineTest, CopyAndCutLeaveSeamsOutAndPasteBringsTheBytesBack) {
  const std::string longLine = Letters(2 * MAX + 100);
  const std::string start = "P1\r\n" + longLine + "\r\nP2";
  TesterWindow w(port());
  w.ShowCommandText(start);
  QPlainTextEdit* box = Box(w);
  box->setFocus();
  // From three characters before the first seam to behind the P of P2, so the selection spans two
  // seams and one line break.
  const int from = At(w, 1, static_cast<int>(MAX) - 3);
  const int to = At(w, 4, 1);
  const QString expected = QString::fromStdString(longLine.substr(MAX - 3)) + "\nP";
  Select(w, from, to);
  Press(w, "Copy");
  EXPECT_TRUE(services.clipboard.text == expected);
  // Emptied before each key, so that text left from the copy before cannot pass for a new one.
  QApplication::clipboard()->clear();
  Key(box, Qt::Key_C, {}, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text() == expected);
  QApplication::clipboard()->clear();
  Key(box, Qt::Key_X, {}, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text() == expected);
  // Only the 2 of P2 is left after the cut, now on the line whose end was taken away.
  EXPECT_TRUE(SameBytes(w.CommandText(), "P1\r\n" + longLine.substr(0, MAX - 3) + "2"));
  Key(box, Qt::Key_V, {}, Qt::ControlModifier);
  EXPECT_TRUE(SameBytes(w.CommandText(), start));
  EXPECT_TRUE(BlocksAreSound(w));
  // Block 3 starts at character 2 * MAX only if the paste cut the line where it was cut before;
  // the selection is then 3 + MAX characters.
  Select(w, from, At(w, 3, 0));
  Press(w, "Cut");
  EXPECT_TRUE(services.clipboard.text == QString::fromStdString(longLine.substr(MAX - 3, MAX + 3)));
  Press(w, "Paste");
  EXPECT_TRUE(SameBytes(w.CommandText(), start));
}

// The warning names the line of the bytes (seams are no lines) and selects
// the character, a pair of halves as one.
TEST_F(LongLineTest, TheWarningForAnUnwritableCharacterNamesItsLineAndSelectsIt) {
  const struct {
    const char* what;
    std::string utf8File;  // loaded and converted; else the text below
    std::string text;
    int block, offset;  // where the character is typed
    const char* character;
    int line;
  } cases[] = {
      {"typed in the third block of line 3", "", "P1\r\n" + Letters(2 * MAX + 10) + "\r\n" + Letters(MAX + 5), 5, 2,
       "\u0416", 3},
      {"typed at the end of a full block", "", "P1\r\n" + Letters(2 * MAX), 1, static_cast<int>(MAX), "\u0416", 2},
      {"a pair of halves at the bound in a converted file", std::string(MAX - 1, 'a') + "\xF0\x9F\x98\x80" + "b", "",
       -1, 0, "\xF0\x9F\x98\x80", 1},
  };
  for (const auto& c : cases) {
    services.messages.messages.clear();
    TesterWindow w(port());
    if (!c.utf8File.empty()) {
      WriteFile(Path("utf8.txt"), c.utf8File);
      // Answers the question about converting the file, which is cleared afterwards so that only
      // the warning is counted. MAX - 1 letters put the pair's halves on both sides of the usual
      // cut.
      services.messages.answers = {ui::RESULT_YES};
      LoadFile(w, Path("utf8.txt"));
      services.messages.messages.clear();
    } else {
      w.ShowCommandText(c.text);
      Select(w, At(w, c.block, c.offset), At(w, c.block, c.offset));
      Box(w)->insertPlainText(QString::fromUtf8(c.character));
    }
    EXPECT_TRUE(BlocksAreSound(w)) << c.what;
    Press(w, "Multi Send");
    ASSERT_EQ(services.messages.messages.size(), 1u) << c.what;
    EXPECT_TRUE(services.messages.Last().text.contains(QStringLiteral(" in line %1 ").arg(c.line)))
        << c.what << ": " << services.messages.Last().text.toStdString();
    EXPECT_EQ(Box(w)->textCursor().selectedText(), QString::fromUtf8(c.character)) << c.what;
    // The text is refused as a whole: nothing in front of the character goes out either.
    EXPECT_TRUE(Writes().empty()) << c.what;
  }
}

// A mark follows its character when the block it is in is cut again.
TEST_F(LongLineTest, TheMarkOfAnUnwritableCharacterFollowsItAcrossASeam) {
  TesterWindow w(port());
  w.ShowCommandText(Letters(2 * MAX));
  QPlainTextEdit* box = Box(w);
  box->setFocus();
  Select(w, At(w, 0, static_cast<int>(MAX) - 1), At(w, 0, static_cast<int>(MAX) - 1));
  box->insertPlainText(QString::fromUtf8("\u0416\u0416"));  // the second one goes on in the next block
  const auto marked = [&] {
    QString text;
    // A mark is an extra selection with a cursor of its own, so its text shows which characters it
    // covers now.
    for (const QTextEdit::ExtraSelection& mark : box->extraSelections()) text += mark.cursor.selectedText();
    return text;
  };
  // selectedText gives a block boundary as a paragraph separator; taking it out makes the check
  // independent of where the seam lies.
  EXPECT_EQ(marked().remove(QChar::ParagraphSeparator), QString::fromUtf8("\u0416\u0416"));
  Key(box, Qt::Key_Backspace);
  Key(box, Qt::Key_Backspace);
  // No mark may stay behind on the letters that have moved into the place of the deleted
  // characters.
  EXPECT_EQ(marked(), QString());
  EXPECT_TRUE(SameBytes(w.CommandText(), Letters(2 * MAX)));
  EXPECT_FALSE(w.FirstUnencodable().has_value());
}

}  // namespace
}  // namespace tagwright::test
