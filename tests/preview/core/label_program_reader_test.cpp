// Reading a command text again after an edit: the result is the whole
// reading's, whatever the edit, and only the lines about it are read.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "preview/core/label_program.h"

namespace tagwright {
namespace {

// Everything a reading gives, as text, so that two readings compare whole.
std::string Describe(const LabelProgram& p) {
  std::ostringstream out;
  for (const LabelPage& l : p.labels) {
    out << "label " << l.width << 'x' << l.length << '+' << l.marginX << ',' << l.marginY << " printed " << l.printed
        << ' ' << l.copies << ',' << l.sets << " at " << l.printLine << " keys " << l.itemLines.size() << ':'
        << std::hash<std::string>()(l.itemLines) << '\n';
    for (const LabelItem& i : l.items) out << "  item " << i.line << " kind " << i.data.index() << '\n';
  }
  for (const LabelProblem& problem : p.problems) out << "problem " << problem.line << ": " << problem.text << '\n';
  return out.str();
}

const char* const LINES[] = {"SW400",
                             "SL300,24,G",
                             "SM10,5",
                             "T10,10,3,1,1,0,0,N,N,'Text'",
                             "V20,20,U,35,35,1,N,N,N,0,L,0,'Vector'",
                             "B1100,100,0,2,7,100,0,1,'123456789'",
                             "BD0,0,100,100,O",
                             "BD0,0,100,100,Z",
                             "QQ1",
                             "^PI0",
                             "P1",
                             "P2,1",
                             "B240,480,Q,2,M,8,0,'spans",
                             "two lines'",
                             "B2",
                             "IR10,10,'logo'",
                             "",
                             "T1,1,9,1,1,0,0,N,N,'bad font'"};

std::string RandomText(std::mt19937& random, int lines) {
  std::string text;
  const char* const ends[] = {"\r\n", "\r", "\n"};
  for (int i = 0; i < lines; ++i) {
    text += LINES[random() % std::size(LINES)];
    text += ends[random() % 8 == 0 ? random() % 3 : 0];
  }
  return text;
}

// An edit as typing, pasting or deleting makes it, at a random place.
std::string Edit(std::mt19937& random, std::string text) {
  const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
  switch (random() % 5) {
    case 0: text.insert(at, 1, "aP1'\r\n,0B"[random() % 9]); break;
    case 1:
      if (at < text.size()) text.erase(at, 1);
      break;
    case 2: text.insert(at, std::string(LINES[random() % std::size(LINES)]) + "\r\n"); break;
    case 3: text.erase(at, std::min<size_t>(random() % 200, text.size() - at)); break;
    default: text.insert(at, RandomText(random, static_cast<int>(random() % 80)));
  }
  return text;
}

TEST(LabelProgramReader, EveryEditReadsAsTheWholeTextReadAfresh) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    LabelProgramReader reader;
    std::string text = RandomText(random, static_cast<int>(random() % 600));
    for (int edit = 0; edit < 60; ++edit) {
      text = Edit(random, text);
      const std::string got = Describe(reader.Read(text));
      ASSERT_EQ(got, Describe(ReadLabelProgram(text))) << "seed " << seed << ", edit " << edit;
    }
  }
}

// Told how much of the text's start and end is as before (as much as is, or
// less), a reader compares nothing and reads as well; so does one that is
// told now and then only.
TEST(LabelProgramReader, EndsKnownToBeTheSameReadAsTheWholeTextReadAfresh) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    LabelProgramReader reader;
    std::string text = RandomText(random, static_cast<int>(random() % 600));
    reader.Read(text);
    for (int edit = 0; edit < 60; ++edit) {
      const std::string before = text;
      text = Edit(random, text);
      const size_t common = std::min(before.size(), text.size());
      size_t prefix = 0, suffix = 0;
      while (prefix < common && before[prefix] == text[prefix]) ++prefix;
      while (suffix < common - prefix && before[before.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
      const size_t toldPrefix = random() % 3 == 0 ? prefix / 2 : prefix;
      const size_t toldSuffix = random() % 3 == 0 ? suffix / 3 : suffix;
      const std::string got =
          Describe(random() % 4 == 0 ? reader.Read(text) : reader.Read(text, toldPrefix, toldSuffix));
      ASSERT_EQ(got, Describe(ReadLabelProgram(text))) << "seed " << seed << ", edit " << edit;
    }
  }
}

// The label after the last print command is there while it holds an item:
// deleting its only one takes it away, though the lines after it are not
// read again.
TEST(LabelProgramReader, AnUnprintedLabelWhoseLastItemIsDeletedIsGone) {
  std::string rest;
  for (int i = 0; i < 200; ++i) rest += "SM10,5\r\n";
  LabelProgramReader reader;
  ASSERT_EQ(reader.Read("BD0,0,1,1,O\r\n" + rest).labels.size(), 1u);
  EXPECT_EQ(Describe(reader.Read(rest)), Describe(ReadLabelProgram(rest)));
  EXPECT_TRUE(reader.Program().labels.empty());
  EXPECT_LT(reader.LinesRead(), 100);
}

TEST(LabelProgramReader, TheLabelCapAndTheItemCapHoldAcrossEdits) {
  // 205 labels: an edit before the 200th moves which is the last drawn.
  std::string many;
  for (int i = 0; i < PREVIEW_MAX_LABELS + 5; ++i) many += "BD0,0,1,1,O\r\nP1\r\n";
  std::string oneBig;
  for (int i = 0; i < 100010; ++i) oneBig += "BD0,0,1,1,O\r\n";
  oneBig += "P1\r\nBD0,0,1,1,O\r\nP1\r\n";
  for (const std::string& start : {many, oneBig}) {
    LabelProgramReader reader;
    std::string text = start;
    reader.Read(text);
    const bool big = start.size() > many.size();
    for (const size_t at : {text.size() / 2, text.size() - 20, big ? text.size() : size_t{0}}) {
      for (const std::string& typed : {std::string("P1\r\n"), std::string("BD0,0,1,1,O\r\n")}) {
        text.insert(at, typed);
        ASSERT_EQ(Describe(reader.Read(text)), Describe(ReadLabelProgram(text))) << at << " " << typed;
        text.erase(at, typed.size());
        ASSERT_EQ(Describe(reader.Read(text)), Describe(ReadLabelProgram(text))) << at << " " << typed;
      }
    }
  }
}

TEST(LabelProgramReader, AKeystrokeReadsOnlyTheLinesAboutIt) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "T10,10,3,1,1,0,0,N,N,'Text " + std::to_string(i) + "'\r\n";
  LabelProgramReader reader;
  reader.Read(text);
  EXPECT_EQ(reader.LinesRead(), 20000);
  for (const char* in : {"'Text 5'", "'Text 7000'", "'Text 19999'"}) {
    const size_t at = text.find(in) + 3;  // inside the quoted text
    text.insert(at, "7");
    const LabelProgram& p = reader.Read(text);
    EXPECT_LE(reader.LinesRead(), 2 * 64 + 2) << in;
    ASSERT_EQ(p.labels.size(), 1u);
    EXPECT_EQ(p.labels[0].items.size(), 20000u);
    EXPECT_EQ(p.labels[0].items.back().line, 20000);
  }
  // A print command typed in the middle splits the label; the rest is still not read again.
  text.insert(text.find("'Text 10000'") + 14, "P1\r\n");
  const LabelProgram& split = reader.Read(text);
  EXPECT_LE(reader.LinesRead(), 2 * 64 + 2);
  ASSERT_EQ(split.labels.size(), 2u);
  EXPECT_EQ(split.labels[0].printLine, 10002);
  EXPECT_EQ(split.labels[1].items.front().line, 10003);
  EXPECT_EQ(split.labels[1].items.back().line, 20001);
}

}  // namespace
}  // namespace tagwright
