// The tester's code page: what the box's characters go out as, what a
// loaded file's bytes show as, and what never goes out at all.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <fstream>
#include <iterator>

#include "language/code_pages.h"
#include "tester/bitmap_text_builder.h"
#include "tester/tester_window.h"
#include "tester_fixture.h"
#include "ui/stored_settings.h"

namespace tagwright::test {
namespace {

class TesterCodePageTest : public TesterFixture {
 protected:
  void SetUp() override {
    TesterFixture::SetUp();
    // The stored choice is removed before and after each test, so every test starts from the
    // default table and leaves no choice behind for another. A fatal failure here keeps the test
    // body from running.
    ASSERT_TRUE(dir.isValid());
    ui::OpenStoredSettings()->remove(TesterWindow::CODE_PAGE_KEY);
  }
  void TearDown() override { ui::OpenStoredSettings()->remove(TesterWindow::CODE_PAGE_KEY); }

  static QPlainTextEdit* Box(TesterWindow& w) { return Find<QPlainTextEdit>(w, "KAVO Command"); }
  static void ChoosePage(TesterWindow& w, const char* item) { Choose(w, "Code Page", QString::fromUtf8(item)); }
  // insertPlainText works at the caret and leaves it after the new text, which a later step relies
  // on to delete the last character.
  static void TypeText(TesterWindow& w, const char* utf8) { Box(w)->insertPlainText(QString::fromUtf8(utf8)); }
  // The marked stretches of the box, as text.
  static QStringList Marked(TesterWindow& w) {
    QStringList marked;
    for (const QTextEdit::ExtraSelection& mark : Box(w)->extraSelections())
      if (mark.cursor.hasSelection()) marked << mark.cursor.selectedText();
    return marked;
  }
  QString Path(const char* name) { return dir.filePath(name); }
  void Load(TesterWindow& w, const QString& path) {
    services.files.answers = {path};
    Press(w, "Load");
  }

  QTemporaryDir dir;
};

TEST_F(TesterCodePageTest, TheListOffersEveryTextCodePageFromTheWesternWindowsTableAndRemembersTheChoice) {
  {
    // The inner scope destroys the first window, so the second can know the choice only from the
    // stored settings.
    TesterWindow w(port());
    auto* list = Find<QComboBox>(w, "Code Page");
    EXPECT_EQ(list->currentText(), "WPC1252 - Latin I");
    QStringList expected;
    for (const CodePage* page : TextCodePages()) expected << QString::fromUtf8(page->item.data(), page->item.size());
    EXPECT_EQ(Items(w, "Code Page"), expected);
    EXPECT_FALSE(expected.contains("Factory Default CodePage"));
    EXPECT_FALSE(expected.contains("PC865 + WPC1252 - European Combined"));
    // The caption is the list's, for the keyboard too.
    bool captioned = false;
    for (QLabel* label : w.findChildren<QLabel*>()) captioned = captioned || label->buddy() == list;
    EXPECT_TRUE(captioned);
    // Tab goes from the box to the list.
    QWidget* next = Box(w)->nextInFocusChain();
    // Skips the box's own child widgets and those that take no focus. The chain is a ring, so
    // coming back to the box ends the search, and a missing list fails the check instead of
    // hanging the test.
    while (next != nullptr && next != Box(w) && (next->focusPolicy() == Qt::NoFocus || Box(w)->isAncestorOf(next)))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, list);
    ChoosePage(w, "PC437 - USA");
  }
  EXPECT_EQ(ui::OpenStoredSettings()->value(TesterWindow::CODE_PAGE_KEY).toString(), "PC437 - USA");
  TesterWindow again(port());
  EXPECT_EQ(TextOf(again, "Code Page"), "PC437 - USA");
  TypeText(again, "Müller");
  EXPECT_EQ(again.CommandText(), "M\x81ller");
}

TEST_F(TesterCodePageTest, AStoredNameThatIsNoCodePageStartsFromTheDefault) {
  ui::StoreValue(TesterWindow::CODE_PAGE_KEY, "PC865 + WPC1252 - European Combined");
  TesterWindow w(port());
  EXPECT_EQ(TextOf(w, "Code Page"), "WPC1252 - Latin I");
}

TEST_F(TesterCodePageTest, ChangingTheChoiceKeepsTheCharactersAndWritesThemInTheNewTable) {
  TesterWindow w(port());
  TypeText(w, "Müller\nМосква");
  // The six Cyrillic letters form one mark, not six, and ü is unmarked because WPC1252 has it.
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("Москва")});
  ChoosePage(w, "PC866 - Cyrillic");
  EXPECT_EQ(Box(w)->toPlainText(), QString::fromUtf8("Müller\nМосква"));
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("ü")});
  ChoosePage(w, "PC855 - Cyrillic");
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("ü")});
  // The caret is still at the end, so the last Cyrillic letter goes, and the final bytes hold five
  // letters instead of six.
  Box(w)->textCursor().deletePreviousChar();  // the marks follow the edits
  ChoosePage(w, "WPC1251 - Cyrillic");
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("ü")});
  QTextCursor c(Box(w)->document());
  // Positions 1 to 2 select the ü, the second character. Editing through a separate cursor on the
  // document must refresh the marks just as typing does.
  c.setPosition(1);
  c.setPosition(2, QTextCursor::KeepAnchor);
  c.insertText("u");
  EXPECT_TRUE(Marked(w).isEmpty());
  EXPECT_EQ(w.CommandText(), "Muller\r\n\xCC\xEE\xF1\xEA\xE2");
}

TEST_F(TesterCodePageTest, ACharacterTheCodePageLacksStopsSendAndSaveWithAWarningThatNamesIt) {
  TesterWindow w(port());
  ChoosePage(w, "PC437 - USA");
  TypeText(w, "T20,20,3,1,1,0,0,N,N,'Müller'\nT20,60,3,1,1,0,0,N,N,'Preis 5€'\nP1");
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("€")});
  const QString message =
      QString::fromUtf8("The character \"€\" (U+20AC) in line 2 is not in the code page \"PC437 - USA\".");
  // A count of 3 checks that the text is tested before the first copy, so none goes out and the
  // counter stays blank.
  Type(w, "Send count", "3");
  Press(w, "Multi Send");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().text, message + " Nothing is sent.");
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Find<QLabel>(w, "Sent counter")->text(), "");
  EXPECT_EQ(Box(w)->textCursor().selectedText(), QString::fromUtf8("€"));  // shown where it is

  const QString path = Path("label.txt");
  // The old content shows whether the file is opened for writing before the check; a refused save
  // has to leave it whole.
  WriteFile(path, "the old content");
  services.files.answers = {path};
  Press(w, "Save");
  ASSERT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(services.messages.Last().text, message + " Nothing is written.");
  EXPECT_EQ(ReadFile(path), "the old content");
  EXPECT_TRUE(services.files.requests.empty());  // not even asked for a name

  // In a table that has it, the same text goes out.
  ChoosePage(w, "PC858 - Latin 1 + Euro");
  Type(w, "Send count", "1");
  Press(w, "Multi Send");
  // PC858 has ü at 81 like PC437, and the euro sign at D5. No line end is added after the last P1,
  // which was typed without one.
  EXPECT_EQ(Writes(),
            std::vector<std::string>{"T20,20,3,1,1,0,0,N,N,'M\x81ller'\r\nT20,60,3,1,1,0,0,N,N,'Preis 5\xD5'\r\nP1"});
  EXPECT_EQ(services.messages.messages.size(), 2u);
}

TEST_F(TesterCodePageTest, ABuilderRefusesTextTheCodePageLacksForInsertAndTestPrint) {
  TesterWindow w(port());
  ChoosePage(w, "WPC1251 - Cyrillic");
  TypeText(w, "Москва");
  services.modal.steps = {[&](QDialog& d) {
                            Type(d, "Text", QString::fromUtf8("Straße"));
                            Press(d, "Insert to label");
                            // A refused insert leaves the builder open and unmarked, so the same
                            // showing can go on to the test print and then to the corrected text.
                            EXPECT_FALSE(static_cast<ui::CommandBuilder&>(d).InsertMarked());
                            Press(d, "Test Print");
                            Type(d, "Text", QString::fromUtf8("Улица"));
                            Press(d, "Insert to label");
                            return d.result();
                          },
                          [&](QDialog& d) {
                            // Shown again with the text in the same table.
                            EXPECT_EQ(TextOf(d, "Text"), QString::fromUtf8("Улица"));
                            Press(d, "Close");
                            return d.result();
                          }};
  Press(w, "Bitmap Text");
  // One warning for the insert and one for the test print. The whole text is compared, so these
  // come without the closing sentence that the tester's own send and save add.
  ASSERT_EQ(services.messages.messages.size(), 2u);
  for (const auto& m : services.messages.messages) {
    EXPECT_EQ(m.title, "Warning");
    EXPECT_EQ(m.text, QString::fromUtf8(
                          "The character \"ß\" (U+00DF) in line 1 is not in the code page \"WPC1251 - Cyrillic\"."));
  }
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(w.CommandText(), "\xCC\xEE\xF1\xEA\xE2\xE0T20,20,3,1,1,0,0,N,N,'\xD3\xEB\xE8\xF6\xE0'\r\n");
  EXPECT_EQ(Box(w)->toPlainText(), QString::fromUtf8("МоскваT20,20,3,1,1,0,0,N,N,'Улица'\n"));
}

TEST_F(TesterCodePageTest, AnInsertAddsTheBuildersLinesAndLeavesUnwritableTypedCharactersAsTheyAre) {
  TesterWindow w(port());
  TypeText(w, "Σ\n");  // not in the Western table: marked, and kept
  services.modal.steps = {[](QDialog& d) {
    Type(d, "Text", QString::fromUtf8("Café"));
    Press(d, "Insert to label");
    return d.result();
  }};
  Press(w, "Bitmap Text");
  // The sigma has no byte in this table, so a box rebuilt from its bytes after the insert would
  // lose it; the new lines have to be added to the characters instead.
  EXPECT_EQ(Box(w)->toPlainText(), QString::fromUtf8("Σ\nT20,20,3,1,1,0,0,N,N,'Café'\n"));
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("Σ")});
  // In the Greek table the sigma is written and the é is the one lacking.
  ChoosePage(w, "WPC1253 - Greek");
  EXPECT_EQ(Marked(w), QStringList{QString::fromUtf8("é")});
  ASSERT_TRUE(w.FirstUnencodable().has_value());
  EXPECT_EQ(w.FirstUnencodable()->character, U'é');
  // CommandText stops at the first character it cannot write: after Caf, the é, the quote and the
  // line end are all missing. A caller that needs the whole text therefore has to ask
  // FirstUnencodable first.
  EXPECT_EQ(w.CommandText(), "\xD3\r\nT20,20,3,1,1,0,0,N,N,'Caf");
}

TEST_F(TesterCodePageTest, AFileOfEveryByteLoadsAndGoesOutUnchangedUnderEveryCodePage) {
  // Mixed line ends come first: CR LF, lone CR, lone LF and LF CR, none of which may be changed
  // into another.
  std::string bytes = "A\r\nB\rC\nD\n\rE";
  // Byte 0 is left out. The loops after this add 810 pairs, 18 lead bytes with 45 trail bytes
  // each, to mix valid and invalid pairs of the two-byte tables.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  for (int lead = 0x81; lead < 0xFF; lead += 7)
    for (int trail = 0x21; trail < 0x100; trail += 5) bytes += {static_cast<char>(lead), static_cast<char>(trail)};
  bytes += "\xA4";  // a lead byte at the very end
  const QString in = Path("all.bin");
  const QString out = Path("out.bin");
  WriteFile(in, bytes);
  TesterWindow w(port());
  for (const CodePage* page : TextCodePages()) {
    const std::string item(page->item);
    ChoosePage(w, item.c_str());
    Load(w, in);
    // Bytes that a table leaves undefined or unpaired must still show as something that turns back
    // into the same byte, and without a mark.
    EXPECT_EQ(w.CommandText(), bytes) << item;
    EXPECT_TRUE(Marked(w).isEmpty()) << item;
    script->events.clear();
    Press(w, "Multi Send");
    EXPECT_EQ(Writes(), std::vector<std::string>{bytes}) << item;
    services.files.answers = {out};
    Press(w, "Save");
    EXPECT_EQ(ReadFile(out), bytes) << item;
  }
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(TesterCodePageTest, AUtf8FileIsConvertedToTheCodePageWhenTheUserSaysSo) {
  // The sent field is what the printer must get for the given answer. In the first two rows the
  // file has ü as C3 BC: Yes turns it into 81, No sends both bytes as they are, which PC437 shows
  // as ├╝.
  const struct {
    const char* page;
    std::string file;
    bool convert;
    std::string sent;
    const char* firstAsBytes;  // the first line as the bytes read in the code page
  } cases[] = {
      {"PC437 - USA", "T20,20,3,1,1,0,0,N,N,'M\xC3\xBCller'\r\nP1\r\n", true,
       "T20,20,3,1,1,0,0,N,N,'M\x81ller'\r\nP1\r\n", "T20,20,3,1,1,0,0,N,N,'M├╝ller'"},
      {"PC437 - USA", "T20,20,3,1,1,0,0,N,N,'M\xC3\xBCller'\r\nP1\r\n", false,
       "T20,20,3,1,1,0,0,N,N,'M\xC3\xBCller'\r\nP1\r\n", "T20,20,3,1,1,0,0,N,N,'M├╝ller'"},
      // A byte-order mark goes; LF line ends stay LF.
      {"PC866 - Cyrillic", "\xEF\xBB\xBF\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\nP1", true,
       "\x8C\xAE\xE1\xAA\xA2\xA0\nP1", "я╗┐╨Ь╨╛╤Б╨║╨▓╨░"},
      {"KS5601", "\xED\x95\x9C\xEA\xB5\xAD", true, "\xC7\xD1\xB1\xB9", nullptr},
      {"JIS", "\xE6\x97\xA5\xE6\x9C\xAC", true, "\x93\xFA\x96\x7B", nullptr},
  };
  const QString path = Path("utf8.txt");
  for (const auto& c : cases) {
    TesterWindow w(port());
    ChoosePage(w, c.page);
    WriteFile(path, c.file);
    services.messages.Clear();
    services.messages.answers = {c.convert ? ui::RESULT_YES : ui::RESULT_NO};
    Load(w, path);
    ASSERT_EQ(services.messages.messages.size(), 1u) << c.page;
    const ui::RecordedMessage& question = services.messages.Last();
    EXPECT_EQ(question.buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(question.text.contains(QString::fromUtf8(c.page))) << question.text.toStdString();
    if (c.firstAsBytes != nullptr) {
      EXPECT_TRUE(question.text.contains(QString::fromUtf8(c.firstAsBytes))) << question.text.toStdString();
      // The question shows the first line both ways, so the UTF-8 reading is cut at the first line
      // end; a file without one is taken whole.
      std::string utf8Line = c.file.substr(0, c.file.find_first_of("\r\n"));
      // The byte-order mark is not part of the UTF-8 reading, though the byte reading shows it as
      // я╗┐.
      if (utf8Line.rfind("\xEF\xBB\xBF", 0) == 0) utf8Line.erase(0, 3);
      EXPECT_TRUE(question.text.contains(QString::fromStdString(utf8Line))) << question.text.toStdString();
    }
    script->events.clear();
    Press(w, "Multi Send");
    EXPECT_EQ(Writes(), std::vector<std::string>{c.sent}) << c.page;
  }
}

TEST_F(TesterCodePageTest, AFileThatIsNoUtf8TextIsLoadedWithoutAQuestion) {
  // Plain ASCII reads the same both ways, so there is nothing to ask. The others break UTF-8: FC
  // can never start a character, C3 lacks its second byte, and E9 A0 is one byte short of three.
  const std::string cases[] = {"P1\r\n", "M\xFCller\r\n", "\xC3\x28", "T'\xE9\xA0'\r\n"};
  const QString path = Path("plain.txt");
  for (const std::string& bytes : cases) {
    TesterWindow w(port());
    WriteFile(path, bytes);
    Load(w, path);
    EXPECT_TRUE(services.messages.messages.empty()) << bytes;
    EXPECT_EQ(w.CommandText(), bytes);
  }
}

}  // namespace
}  // namespace tagwright::test
