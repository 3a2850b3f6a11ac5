// The tester window: the command text kept byte-exact with the box, the
// clipboard buttons, Multi Send, Save and Load.
#include "tester/tester_window.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "tester/tester_text.h"
#include "tester_fixture.h"

namespace tagwright::test {
namespace {

// Drives tester windows through their box, fields and buttons, then checks the command bytes, the
// writes to the fake printer, and the recorded messages, files and clipboard. The box holds
// characters in blocks while the command text is bytes, so the helpers turn the box back into
// bytes or visible lines for comparison. Answers for dialogs and questions must be queued before
// the button that uses them is pressed. Messages, requests and writes pile up across windows
// within one test, so a test clears them or counts on from the earlier ones.
class TesterWindowTest : public TesterFixture {
 protected:
  void SetUp() override {
    TesterFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    ASSERT_TRUE(dir.isValid());
  }
  QPlainTextEdit* Box(TesterWindow& w) { return Find<QPlainTextEdit>(w, "KAVO Command"); }
  // The box's characters written in the window's code page, block by block.
  static std::string BoxBytes(TesterWindow& w) {
    return BlockBytes(*Find<QPlainTextEdit>(w, "KAVO Command")->document(), TextCodec::Of(w.TextCodePage()));
  }
  // The lines the user sees, "\n" between them: a block that goes on with
  // the line before is part of that line.
  static QString BoxLines(TesterWindow& w) {
    QString lines;
    const QTextDocument* document = Find<QPlainTextEdit>(w, "KAVO Command")->document();
    // Two blocks "AA" and "BB" give "AA\nBB", but "AABB" when the second one continues the line of
    // the first.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      if (block != document->begin() && !ContinuesLine(block)) lines += QLatin1Char('\n');
      lines += block.text();
    }
    return lines;
  }
  QString Counter(TesterWindow& w) { return Find<QLabel>(w, "Sent counter")->text(); }
  void SetCount(TesterWindow& w, const QString& n) { Type(w, "Send count", n); }
  QString Path(const char* name) { return dir.filePath(name); }
  static void Key(QWidget* w, int key, const QString& text = {}) {
    // Only a press is sent, straight to the widget and handled before the call returns, so focus
    // plays no part in where it lands. A key that types something needs its text too, such as
    // Key_A with "a"; Backspace works without.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  }

  QTemporaryDir dir;
};

TEST_F(TesterWindowTest, OpensEmptyWithCountOneAndNoCounter) {
  TesterWindow w(port());
  EXPECT_EQ(w.windowTitle(), "KAVO Tester");
  EXPECT_EQ(w.CommandText(), "");
  EXPECT_EQ(TextOf(w, "Send count"), "1");
  EXPECT_EQ(Counter(w), "");
  // Tab moves to the next control, so it cannot put a tab byte into the commands.
  EXPECT_TRUE(Find<QPlainTextEdit>(w, "KAVO Command")->tabChangesFocus());
}

TEST_F(TesterWindowTest, TypedLinesAreSentWithExactlyOneCrLfBetweenThem) {
  TesterWindow w(port());
  QPlainTextEdit* box = Box(w);
  box->setFocus();
  box->insertPlainText("T100,100,3,1,1,0,0,N,N,'Printer Setting Test'");
  // The key's text is a lone CR, yet the command text must hold a full pair at this place and none
  // after the last line.
  Key(box, Qt::Key_Return, "\r");
  box->insertPlainText("P1");
  EXPECT_EQ(w.CommandText(), "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\nP1");
  Press(w, "Multi Send");
  // The whole text goes out as one write, not one per line.
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0], "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\nP1");
  EXPECT_EQ(Counter(w), "1");
}

TEST_F(TesterWindowTest, EveryByteButZeroSurvivesTheBox) {
  // Mixes pairs, lone CRs and lone LFs in orders that are easy to misread: "\n\r" is two lone
  // ends, and "\r\r\n" is a lone CR followed by a pair. Zero is left out because a loaded text
  // ends there.
  std::string all = "A\r\nB\rC\nD\n\rE\r\r\n";
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  all += "\r\n";
  TesterWindow w(port());
  w.ShowCommandText(all);
  EXPECT_EQ(w.TakeCommandText(), all);
  EXPECT_EQ(BoxBytes(w), all);
  // Typing elsewhere keeps the rest byte for byte.
  QTextCursor c = Box(w)->textCursor();
  c.movePosition(QTextCursor::Start);
  // An edit at the very start moves everything behind it, so a lone CR turned into a pair by the
  // edit would show up here.
  c.insertText("x");
  EXPECT_EQ(w.CommandText(), "x" + all);
}

TEST_F(TesterWindowTest, LineEndsAcrossTheBoxsPiecesComeBackUnchanged) {
  // The box takes long texts in pieces of 1 MB: pairs and lone ends at the seams.
  const size_t seam = size_t{1} << 20;
  for (const std::string tail : {"\r\nB", "\r\r\nB", "\r\rB", "\n\r\nB", "\rB"}) {
    // With seam - 1 and the tail "\r\nB", the CR is byte 1048575 and the LF byte 1048576, so a cut
    // at 1 MB falls inside the pair. With seam - 2 the pair ends right at the cut, and with seam
    // it starts there. For "\r\r\nB" it is seam - 2 that splits the pair.
    for (size_t before : {seam - 1, seam - 2, seam}) {
      std::string text(before, 'A');
      text += tail;
      text += std::string(100, 'C');
      TesterWindow w(port());
      w.ShowCommandText(text);
      EXPECT_EQ(BoxBytes(w), text) << before;
      // A pair is one line break on screen, not a lone CR and a lone LF.
      EXPECT_EQ(BoxLines(w), CommandTextToBox(text, TextCodec::Of(w.TextCodePage()))) << before;
    }
  }
}

TEST_F(TesterWindowTest, TypedCharactersAreStoredInTheCodePageAndALineSeparatorBreaksTheLine) {
  TesterWindow w(port());
  QPlainTextEdit* box = Box(w);
  box->insertPlainText(QString::fromUtf8("A\u20ACB"));
  // Qt normally keeps a line separator inside one block as a soft break; here it has to end up as
  // a CR LF pair.
  box->textCursor().insertText(QString(QChar::LineSeparator) + "C");
  // The literal is in two parts because a hex escape takes in every hex digit that follows, and
  // "\x80B" would be read as one character.
  EXPECT_EQ(w.CommandText(),
            "A\x80"
            "B\r\nC");  // the euro of the Western Windows table
  EXPECT_EQ(box->toPlainText(), QString::fromUtf8("A\u20ACB\nC"));
  // toPlainText gives a newline for a separator inside a block as well as for a block break, so
  // the blocks themselves are compared too.
  EXPECT_EQ(BoxBytes(w), w.CommandText());
}

TEST_F(TesterWindowTest, MultiSendCountsEachSend) {
  TesterWindow w(port());
  SetCount(w, "3");
  Press(w, "Multi Send");
  // An empty text: three writes of zero bytes that each succeed.
  EXPECT_EQ(Writes(), (std::vector<std::string>(3, "")));
  EXPECT_EQ(Counter(w), "3");

  script->events.clear();
  // A count of zero is valid: nothing is sent, no message appears, and the counter keeps the 3 of
  // the press before.
  SetCount(w, "0");
  Press(w, "Multi Send");
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Counter(w), "3");

  w.ShowCommandText("P1\r\n");
  SetCount(w, "2");
  Press(w, "Multi Send");
  EXPECT_EQ(Writes(), (std::vector<std::string>{"P1\r\n", "P1\r\n"}));
  // The counter starts again with each press that sends, so it shows 2 and not 3 + 2.
  EXPECT_EQ(Counter(w), "2");
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(TesterWindowTest, TheCountFieldTakesDigitsOnlyAndRefusesMoreThanItsSpin) {
  TesterWindow w(port());
  auto* count = Find<ui::SpinEdit>(w, "Send count");
  // The field opens with "1", so it is emptied first to leave only what the key clicks bring in;
  // the "a" is dropped.
  count->SetText("");
  QTest::keyClicks(count, "1a");
  EXPECT_EQ(count->Text().toStdString(), "1");
  EXPECT_EQ(count->Maximum(), 10000);
  // One more than the maximum can stand in the field; it is refused only when Multi Send reads it,
  // with a message and no write.
  SetCount(w, "10001");
  Press(w, "Multi Send");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please enter an integer between 0 and 10000.");
  EXPECT_TRUE(Writes().empty());
}

TEST_F(TesterWindowTest, AnEmptyCountIsPromptedAndTheLastGoodCountIsSent) {
  TesterWindow w(port());
  w.ShowCommandText("P1");
  // This press makes 2 the last good count, which the empty field falls back on further down.
  SetCount(w, "2");
  Press(w, "Multi Send");
  EXPECT_EQ(Writes().size(), 2u);
  script->events.clear();
  SetCount(w, "10001");  // refused: nothing goes out
  Press(w, "Multi Send");
  EXPECT_TRUE(Writes().empty());
  // Unlike a count out of range, an empty field does not stop the sending. The message shows and
  // the text goes out twice, because the refused 10001 did not replace the 2.
  SetCount(w, "");
  Press(w, "Multi Send");
  ASSERT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(services.messages.Last().text, "Please enter an integer.");
  EXPECT_EQ(Writes(), (std::vector<std::string>{"P1", "P1"}));
  EXPECT_EQ(Counter(w), "2");
}

TEST_F(TesterWindowTest, AFailedWriteStopsTheSendingAndEmptiesTheCounter) {
  printer.ConnectEthernet("127.0.0.1", 9100);
  TesterWindow w(port());
  w.ShowCommandText("P1\r\n");
  SetCount(w, "2");
  Press(w, "Multi Send");
  EXPECT_EQ(Counter(w), "2");
  EXPECT_EQ(printer.tcp.script.AllSent(), "P1\r\nP1\r\n");

  // The second connection is refused: one send went out, then nothing.
  printer.tcp.script.connections.clear();
  SetCount(w, "5");
  int connects = 0;
  services.messages.onShow = [](const ui::RecordedMessage&) { ADD_FAILURE() << "no message expected"; };
  // The first result takes all 4 bytes of "P1\r\n" and the second fails. Each send opens its own
  // connection, so a count of 5 must end after 2 connections, with the counter emptied and not
  // left at 1.
  printer.tcp.script.sendResults = {4, -1};
  Press(w, "Multi Send");
  EXPECT_EQ(Counter(w), "");
  connects = static_cast<int>(printer.tcp.script.connections.size());
  EXPECT_EQ(connects, 2);
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(TesterWindowTest, ARefusedConnectionIsAFailureEvenForAnEmptyText) {
  printer.ConnectEthernet("127.0.0.1", 9100);
  TesterWindow w(port());
  // The text is empty, so there are no bytes whose sending could fail; only the connection decides
  // whether the send counts.
  SetCount(w, "1");
  Press(w, "Multi Send");
  EXPECT_EQ(Counter(w), "1");
  printer.tcp.script.connectResult = ConnectResult::Refused;
  SetCount(w, "3");
  Press(w, "Multi Send");
  // Neither the 1 from the earlier press nor a partial count may stay on show after a failure.
  EXPECT_EQ(Counter(w), "");
  EXPECT_FALSE(printer.alerts.entries.empty());  // the port's own error box
}

TEST_F(TesterWindowTest, SaveThenLoadReproducesTheTextByteForByte) {
  // Lone line ends and bytes above 0x7F are what a save through text mode or another encoding
  // would change.
  const std::string text = "SW812\r\nT20,20,3,1,1,0,0,N,N,'\xE9\xA0\x7F'\r\nlone\rcr\nlf\r\n";
  TesterWindow w(port());
  w.ShowCommandText(text);
  const QString path = Path("KAVL.txt");
  WriteFile(path, "an older and much longer content that must go");
  // Answers are used in order: the first path goes to Save, the second to Load.
  services.files.answers = {path, path};
  Press(w, "Save");
  EXPECT_EQ(ReadFile(path), text);
  ASSERT_EQ(services.files.requests.size(), 1u);
  EXPECT_TRUE(services.files.requests[0].save);
  EXPECT_EQ(services.files.requests[0].initialName, "KAVL.txt");
  EXPECT_EQ(services.files.requests[0].filter, "All files(*.*)|*.*|Text files(*.txt)|*.txt||");

  // Emptying the window in between makes sure that the text compared below comes from the file and
  // not from what was still in the box.
  Press(w, "Clean");
  EXPECT_EQ(w.CommandText(), "");
  EXPECT_EQ(Box(w)->toPlainText(), "");
  Press(w, "Load");
  EXPECT_EQ(w.CommandText(), text);
  EXPECT_EQ(w.TakeCommandText(), text);
  ASSERT_EQ(services.files.requests.size(), 2u);
  EXPECT_FALSE(services.files.requests[1].save);
  EXPECT_EQ(services.files.requests[1].initialName, "");
  EXPECT_EQ(services.files.requests[1].filter,
            "All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(TesterWindowTest, LoadStopsAtTheFirstZeroByte) {
  const QString path = Path("zero.bin");
  // The length 9 is given because the string would otherwise end at its first zero byte, and the
  // file would hold just "ABCD".
  WriteFile(path, std::string("ABCD\0EF\0G", 9));
  TesterWindow w(port());
  services.files.answers = {path};
  Press(w, "Load");
  EXPECT_EQ(w.CommandText(), "ABCD");
  EXPECT_EQ(Box(w)->toPlainText(), "ABCD");
}

TEST_F(TesterWindowTest, CancelledDialogsWarn) {
  TesterWindow w(port());
  w.ShowCommandText("typed");
  // An empty optional stands for a dialog the user cancelled.
  services.files.answers = {std::nullopt};
  Press(w, "Save");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Don't select save file");
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  EXPECT_EQ(w.CommandText(), "typed");

  // A cancelled Load keeps what was typed, while the warning shows and after.
  services.files.answers = {std::nullopt};
  // The hook runs while the warning is up, so it catches a Load that empties the text first and
  // puts it back later.
  services.messages.onShow = [&w](const ui::RecordedMessage&) { EXPECT_EQ(w.CommandText(), "typed"); };
  Press(w, "Load");
  ASSERT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(services.messages.Last().text, "Don't select load file");
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  EXPECT_EQ(w.CommandText(), "typed");
  EXPECT_EQ(Box(w)->toPlainText(), "typed");
}

TEST_F(TesterWindowTest, FilesThatCannotBeOpenedAreReportedAndNothingIsLoaded) {
  TesterWindow w(port());
  w.ShowCommandText("typed");
  // Used in this order: Save into a folder that does not exist, Load of a missing file, Load of a
  // folder.
  services.files.answers = {Path("missing/folder/KAVL.txt"), Path("missing.txt"), dir.path()};
  Press(w, "Save");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(w.CommandText(), "typed");
  Press(w, "Load");
  EXPECT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(w.CommandText(), "typed");
  w.ShowCommandText("again");
  Press(w, "Load");  // a folder
  EXPECT_EQ(services.messages.messages.size(), 3u);
  EXPECT_EQ(w.CommandText(), "again");
  EXPECT_EQ(Box(w)->toPlainText(), "again");
}

TEST_F(TesterWindowTest, APipeIsRefusedInsteadOfWaitedOn) {
  // Opening a pipe with nobody on the other end would block for good.
  const QString pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  TesterWindow w(port());
  w.ShowCommandText("typed");
  // Save would wait for a reader and Load for a writer. If the refusal breaks, this test hangs
  // instead of failing.
  services.files.answers = {pipe, pipe};
  Press(w, "Save");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(w.CommandText(), "typed");
  Press(w, "Load");
  ASSERT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(w.CommandText(), "typed");
}

TEST_F(TesterWindowTest, AFileOverTheLimitIsRefusedWithItsSize) {
  struct {
    qint64 size;
    bool loads;
  } cases[] = {
      {TesterWindow::MAX_LOAD_BYTES, true}, {TesterWindow::MAX_LOAD_BYTES + 1, false}, {qint64{1} << 32, false}};
  // The cases are the limit itself, 16777216 bytes, which still loads, one byte more, and
  // 4294967296, which becomes 0 when cut to 32 bits and would then pass as a small file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    services.messages.Clear();
    // A sparse file: its size costs no disk; what it holds ends at the first zero.
    const QString path = Path("big.txt");
    WriteFile(path, "AB");
    ASSERT_TRUE(QFile::resize(path, c.size));
    TesterWindow w(port());
    w.ShowCommandText("typed");
    services.files.answers = {path};
    Press(w, "Load");
    if (c.loads) {
      EXPECT_TRUE(services.messages.messages.empty());
      EXPECT_EQ(w.CommandText(), "AB");
    } else {
      ASSERT_EQ(services.messages.messages.size(), 1u);
      EXPECT_EQ(services.messages.Last().title, "Warning");
      // The message has to give the real size as well as the limit, so the large size must not be
      // shortened on its way into the text.
      EXPECT_TRUE(services.messages.Last().text.contains(QString::number(c.size)));
      EXPECT_TRUE(services.messages.Last().text.contains("16 MB (16777216 bytes)"));
      EXPECT_EQ(w.CommandText(), "typed");
      EXPECT_EQ(Box(w)->toPlainText(), "typed");
    }
  }
}

TEST_F(TesterWindowTest, KernelFilesOfUnknownSizeAreRefusedUnread) {
  // /proc/kmsg waits for kernel messages for good when it can be read.
  for (const char* path : {"/proc/self/status", "/proc/kmsg", "/proc/self/stat"}) {
    // Not every system has these files. Where they exist they report a size of zero although they
    // have content, so a check against the size limit alone would let them through.
    if (!QFile::exists(path)) continue;
    SCOPED_TRACE(path);
    services.messages.Clear();
    TesterWindow w(port());
    w.ShowCommandText("typed");
    services.files.answers = {QString::fromLatin1(path)};
    Press(w, "Load");
    ASSERT_EQ(services.messages.messages.size(), 1u);
    EXPECT_EQ(services.messages.Last().title, "Warning");
    EXPECT_TRUE(services.messages.Last().text.contains(path));
    EXPECT_EQ(w.CommandText(), "typed");
  }
}

TEST_F(TesterWindowTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const QString path = Path("KAVL.txt");
  WriteFile(path, "the old content");
  TesterWindow w(port());
  // 65536 bytes are far more than the 4096 allowed below, so the save cannot finish.
  w.ShowCommandText(std::string(64 * 1024, 'x'));
  services.files.answers = {path};
  // Files may grow to 4 KB only, root or not: the write fails part way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 4096;
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write return an error that Save can report.
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Press(w, "Save");
  // The limit holds for the whole process, so it is lifted before the first check: an ASSERT that
  // returned early would leave it on for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_TRUE(services.messages.Last().text.contains("Cannot write"));
  EXPECT_EQ(ReadFile(path), "the old content");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"KAVL.txt"});  // no piece left behind
}

TEST_F(TesterWindowTest, SaveKeepsTheFilesModeAndItsOtherNames) {
  const QString path = Path("KAVL.txt");
  WriteFile(path, "the old content");
  ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0640), 0);
  // Gives the same file a second name. A save that renamed a new file over the path would leave
  // shared.txt with the old content, while one that emptied the file first would fail the test
  // above, so Save has to satisfy both.
  ASSERT_EQ(::link(path.toLocal8Bit().constData(), Path("shared.txt").toLocal8Bit().constData()), 0);
  TesterWindow w(port());
  w.ShowCommandText("SW812\r\nP1\r\n");
  services.files.answers = {path};
  Press(w, "Save");
  EXPECT_TRUE(services.messages.messages.empty());
  EXPECT_EQ(ReadFile(Path("shared.txt")), "SW812\r\nP1\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_nlink, 2u);
}

TEST_F(TesterWindowTest, EditsOfALongTextAreCheckedWhereTheyHappen) {
  std::string text;
  while (text.size() < 200000) text += "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\n";
  TesterWindow w(port());
  w.ShowCommandText(text);
  QTextCursor c(Box(w)->document());
  // A cursor position counts a line break as one, the command text as two bytes. Each line is 46
  // positions but 47 bytes, so position 100000 is in block 2173, and its byte is 100000 + 2173 =
  // 102173.
  c.setPosition(100000);
  const int line = c.blockNumber();
  c.insertText(QString::fromUtf8("\u20AC\u00E9"));
  // Edits near the front after the one far behind, so the first position needs no correction; the
  // expected text is built in the same order.
  c.setPosition(5);
  c.insertText(QString(QChar::LineSeparator));
  EXPECT_FALSE(Box(w)->toPlainText().contains(QLatin1Char('?')));
  std::string expected = text;
  expected.insert(100000 + static_cast<size_t>(line), "\x80\xE9");  // each line break before is two bytes here
  expected.insert(5, "\r\n");
  EXPECT_EQ(w.CommandText(), expected);
  EXPECT_EQ(w.GetValues().commandText, expected);
}

TEST_F(TesterWindowTest, ALineThatGrowsAndShrinksWrapsAndUnwrapsInPlace) {
  TesterWindow w(port());
  w.resize(700, 500);
  w.show();
  // The window must be shown and laid out first, since wrapping depends on the real width of the
  // box.
  QApplication::processEvents();
  w.ShowCommandText("P1\r\nT20,20\r\nP2");
  QPlainTextEdit* box = Box(w);
  QAbstractTextDocumentLayout* layout = box->document()->documentLayout();
  const QTextBlock middle = box->document()->findBlockByNumber(1);
  QTextCursor c(middle);
  c.movePosition(QTextCursor::EndOfBlock);
  box->setTextCursor(c);
  box->setFocus();
  int typed = 0;
  // The limit of 2000 ends the loop if the line never wraps; the check after it then fails instead
  // of the test running on.
  while (middle.lineCount() < 2 && typed < 2000) {
    Key(box, Qt::Key_A, "a");
    ++typed;
  }
  ASSERT_EQ(middle.lineCount(), 2);  // wrapped at the box's width
  // The layout of a plain text box measures its height in lines, not pixels: 1 + 2 + 1 = 4, and 3
  // once the middle line fits again.
  EXPECT_EQ(layout->documentSize().height(), 4);
  Key(box, Qt::Key_Backspace);
  EXPECT_EQ(middle.lineCount(), 1);
  EXPECT_EQ(layout->documentSize().height(), 3);
  // One typed character was taken back by Backspace, hence typed - 1.
  EXPECT_EQ(w.CommandText(), "P1\r\nT20,20" + std::string(static_cast<size_t>(typed - 1), 'a') + "\r\nP2");
  EXPECT_EQ(layout->blockBoundingRect(middle).height(),
            layout->blockBoundingRect(box->document()->firstBlock()).height());
}

TEST_F(TesterWindowTest, CutCopyPasteGoThroughTheClipboard) {
  TesterWindow w(port());
  w.ShowCommandText("AB\r\nCD");
  QPlainTextEdit* box = Box(w);
  QTextCursor c = box->textCursor();
  c.setPosition(1);
  c.setPosition(4, QTextCursor::KeepAnchor);  // "B", break, "C"
  box->setTextCursor(c);
  Press(w, "Copy");
  // A selection taken straight from a Qt cursor has a paragraph separator at a block break; the
  // clipboard must get a plain newline.
  EXPECT_EQ(services.clipboard.text, "B\nC");
  EXPECT_EQ(w.CommandText(), "AB\r\nCD");
  // Cutting across the break joins the two lines and leaves the cursor between "A" and "D", where
  // both pastes below go in.
  Press(w, "Cut");
  EXPECT_EQ(w.CommandText(), "AD");
  // Pasted pairs and lone LFs both become CR LF, while the lone CR stays as it is. ShowCommandText
  // differs here, as it keeps a lone LF.
  services.clipboard.text = "x\r\ny\nz\rw";
  Press(w, "Paste");
  EXPECT_EQ(w.CommandText(), "Ax\r\ny\r\nz\rwD");
  services.clipboard.text = QString::fromUtf8("\u20AC");
  Press(w, "Paste");
  EXPECT_EQ(w.CommandText(),
            "Ax\r\ny\r\nz\rw\x80"
            "D");
  Press(w, "Clean");
  EXPECT_EQ(w.CommandText(), "");
}

TEST_F(TesterWindowTest, CloseTakesTheFieldsAndCloses) {
  TesterWindow w(port());
  Press(w, "Close");
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// What counts as a change: text that differs from what was last loaded,
// saved or emptied, however it got there.
TEST_F(TesterWindowTest, ClosingAsksOnlyWhenTheTextDiffersFromTheLastLoadSaveOrClean) {
  const QString saved = Path("saved.txt");
  WriteFile(Path("file.txt"), "SW800\r\n");
  struct Case {
    const char* what;
    std::function<void(TesterWindow&)> act;
    bool changed;
  } cases[] = {
      {"nothing", [](TesterWindow&) {}, false},
      {"typed", [this](TesterWindow& w) { Key(Box(w), Qt::Key_A, "A"); }, true},
      {"typed and taken back",
       [this](TesterWindow& w) {
         // Taking the key back restores the original text, so it counts as unchanged; a flag set
         // by any edit would get this case wrong.
         Key(Box(w), Qt::Key_A, "A");
         Key(Box(w), Qt::Key_Backspace);
       },
       false},
      {"pasted",
       [this](TesterWindow& w) {
         services.clipboard.text = "P1";
         Press(w, "Paste");
       },
       true},
      {"a builder's Insert",
       [this](TesterWindow& w) {
         // The step stands in for the user while the builder is open: it presses the builder's
         // button, and the value it returns is the dialog's result.
         services.modal.steps.push_back([this](QDialog& d) {
           Press(d, "Insert to label");
           return static_cast<int>(QDialog::Accepted);
         });
         Press(w, "Copies");
         ASSERT_FALSE(w.CommandText().empty());
       },
       true},
      {"typed then emptied",
       [this](TesterWindow& w) {
         Key(Box(w), Qt::Key_A, "A");
         Press(w, "Clean");
       },
       false},
      {"typed then saved",
       [this, saved](TesterWindow& w) {
         Key(Box(w), Qt::Key_A, "A");
         services.files.answers = {saved};
         Press(w, "Save");
       },
       false},
      {"loaded",
       [this](TesterWindow& w) {
         services.files.answers = {Path("file.txt")};
         Press(w, "Load");
         ASSERT_EQ(w.CommandText(), "SW800\r\n");
       },
       false},
      {"loaded then typed",
       [this](TesterWindow& w) {
         services.files.answers = {Path("file.txt")};
         Press(w, "Load");
         Key(Box(w), Qt::Key_B, "B");
       },
       true},
  };
  for (const Case& c : cases) {
    services.messages.Clear();
    TesterWindow w(port());
    c.act(w);
    // Drops whatever the action itself brought up, so that the count below covers only the
    // question asked by Close.
    services.messages.Clear();
    EXPECT_EQ(w.HasUnsavedChanges(), c.changed) << c.what;
    // Cancel keeps a changed window open, which shows as Rejected. An unchanged window never asks
    // and is accepted.
    services.messages.answers = {ui::RESULT_CANCEL};
    Press(w, "Close");
    EXPECT_EQ(services.messages.messages.size(), c.changed ? 1u : 0u) << c.what;
    EXPECT_EQ(w.result(), c.changed ? QDialog::Rejected : QDialog::Accepted) << c.what;
    // Unchanged cases leave the queued answer unused; it must not reach the next case.
    services.messages.answers.clear();
  }
}

TEST_F(TesterWindowTest, TheQuestionSavesDiscardsOrKeepsTheWindowOpen) {
  const QString path = Path("kept.txt");
  struct Case {
    int answer;
    std::optional<QString> file;  // the save dialog's answer
    bool closes;
    bool written;
  } cases[] = {
      {ui::RESULT_CANCEL, std::nullopt, false, false},
      {ui::RESULT_DISCARD, std::nullopt, true, false},
      {ui::RESULT_SAVE, path, true, true},
      {ui::RESULT_SAVE, std::nullopt, false, false},  // the save dialog cancelled
      {ui::RESULT_SAVE, dir.path(), false, false},    // a folder cannot be written
  };
  for (const Case& c : cases) {
    // The file written by an earlier case would make the check for its existence meaningless.
    QFile::remove(path);
    services.messages.Clear();
    TesterWindow w(port());
    w.ShowCommandText("T1\r\n");  // as a builder inserts
    services.messages.answers = {c.answer};
    services.files.answers = {c.file};
    Press(w, "Close");
    ASSERT_FALSE(services.messages.messages.empty());
    // Takes the first message and not the last, because a cancelled or failed save can add a
    // warning after the question.
    const ui::RecordedMessage& question = services.messages.messages[0];
    EXPECT_EQ(question.buttons, ui::MessageButtons::SaveDiscardCancel);
    EXPECT_EQ(question.icon, ui::MessageIcon::Question);
    EXPECT_EQ(question.title, "KAVO Tester");
    // Save closes the window only if the file was really written; otherwise it acts like Cancel.
    // Discard closes without writing.
    EXPECT_EQ(w.result() == QDialog::Accepted, c.closes) << c.answer;
    EXPECT_EQ(QFile::exists(path), c.written) << c.answer;
    if (c.written) EXPECT_EQ(ReadFile(path), "T1\r\n");
    EXPECT_EQ(w.CommandText(), "T1\r\n");  // what was typed is never thrown away unasked
  }
}

TEST_F(TesterWindowTest, EscapeKeepsChangedTextAndTheWindowManagersCloseAsks) {
  TesterWindow w(port());
  w.show();
  Key(Box(w), Qt::Key_A, "A");
  // With changed text Escape is simply ignored, without even a question, so a stray key cannot
  // lose the text.
  Key(Box(w), Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(services.messages.messages.empty());

  services.messages.answers = {ui::RESULT_CANCEL};
  // close() takes the same path as the window manager's button and returns false when the window
  // refuses.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(services.messages.messages.size(), 1u);
  services.messages.answers = {ui::RESULT_DISCARD};
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());

  // Unchanged, Escape closes as before.
  TesterWindow clean(port());
  clean.show();
  Key(Box(clean), Qt::Key_Escape);
  EXPECT_FALSE(clean.isVisible());
  // Both questions came from the changed window; the clean one added none.
  EXPECT_EQ(services.messages.messages.size(), 2u);
}

TEST_F(TesterWindowTest, HelperWindowsShowModallyAndLeaveTheTextAlone) {
  TesterWindow w(port());
  w.ShowCommandText("typed");
  Press(w, "Character Set");
  Press(w, "Convert");
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"Character Set Command", "Convert Unit"}));
  EXPECT_EQ(w.CommandText(), "typed");
  EXPECT_TRUE(Writes().empty());
  // Not there yet: pressing them does nothing.
  for (const char* b : {"Check Printer Status", "Write", "Read", "Password", "Security", "Kill"}) Press(w, b);
  // Still the two titles from above, so none of these buttons opened a window.
  EXPECT_EQ(services.modal.titles.size(), 2u);
}

TEST_F(TesterWindowTest, BarcodeAndCodePageButtonsOpenTheirWindows) {
  TesterWindow w(port());
  std::vector<QString> expected;
  Press(w, "1D Barcode");
  expected.push_back("1D Barcode Command");
  Press(w, "2D Barcode");
  expected.push_back("2D Barcode Command");
  Press(w, "Print Codes");
  // The title of this window is taken from the record, so only its presence is checked. If the
  // button opened nothing, the 2D title would be added twice and the comparison of three titles
  // with two would fail.
  expected.push_back(services.modal.titles.empty() ? QString() : services.modal.titles.back());
  EXPECT_FALSE(expected.back().isEmpty());
  EXPECT_EQ(services.modal.titles, expected);
  EXPECT_EQ(w.CommandText(), "");
}

}  // namespace
}  // namespace tagwright::test
