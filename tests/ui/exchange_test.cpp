#include "ui/exchange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "doubles/recording_services.h"
#include "ui/widgets.h"

namespace tagwright::ui {
namespace {

TEST(Parsing, IntegersAsTheExchangeTakesThem) {
  struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"42", true, 42},         {" -7 ", true, -7}, {"+3", true, 3},   {"", false, 0},
               {"4x", false, 0},         {"1.5", false, 0},  {"x4", false, 0},  {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"-", false, 0},    {"0x10", false, 0}};
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseInteger(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(Parsing, SinglePrecisionNumbersAndTheirSixDigitForm) {
  float v = 0;
  EXPECT_TRUE(ParseFloat("99.99", v));
  EXPECT_FLOAT_EQ(v, 99.99f);
  EXPECT_TRUE(ParseFloat(" .5", v));
  EXPECT_FALSE(ParseFloat("1e99", v));
  EXPECT_FALSE(ParseFloat("nan", v));
  EXPECT_FALSE(ParseFloat("3,5", v));
  EXPECT_FALSE(ParseFloat("", v));
  EXPECT_EQ(FormatFloat(101.6f), "101.6");
  EXPECT_EQ(FormatFloat(812.8f), "812.8");
  EXPECT_EQ(FormatFloat(4.0f), "4");
  EXPECT_EQ(FormatFloat(0.2f), "0.2");
  EXPECT_EQ(FormatFloat(1234567.0f), "1.23457e+06");
}

// The exchange holds pointers into this struct, so it must live as long as the exchange does. The
// defaults are what the first Show puts in the controls.
struct Values {
  int width = 10;
  int count = 0;
  float x = 0;
  std::string name;
  int choice = 0;
  int radio = 0;
  bool flag = false;
  int slider = 0;
};

class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() {
    // The dialog owns the controls as their parent and deletes them, so the fixture needs no
    // destructor.
    width = new QLineEdit(&dialog);
    count = new QLineEdit(&dialog);
    x = new QLineEdit(&dialog);
    name = new QLineEdit(&dialog);
    combo = new QComboBox(&dialog);
    combo->addItems({"a", "b", "c"});
    r0 = new QRadioButton("r0", &dialog);
    r1 = new QRadioButton("r1", &dialog);
    check = new QCheckBox("c", &dialog);
    slider = new QSlider(&dialog);
    slider->setRange(0, 20);
    // The order of these calls is the order in which Take checks the fields; the tests of a
    // failing field depend on it.
    exchange.Int(width, &values.width, 0, 832);
    exchange.Int(count, &values.count);
    exchange.Float(x, &values.x);
    exchange.Text(name, &values.name, 4);
    exchange.ComboIndex(combo, &values.choice);
    // The variable holds the position of the checked button in this list: r0 is 0, r1 is 1.
    exchange.Radio({r0, r1}, &values.radio);
    exchange.Check(check, &values.flag);
    exchange.Slider(slider, &values.slider);
    exchange.Show();
  }
  // Members are built in this order and destroyed in reverse, so the recorder outlasts the dialog,
  // and the exchange goes before the dialog and values it points to.
  RecordingServices services;
  QDialog dialog;
  Values values;
  DataExchange exchange{&dialog};
  QLineEdit *width, *count, *x, *name;
  QComboBox* combo;
  QRadioButton *r0, *r1;
  QCheckBox* check;
  QSlider* slider;
};

// 832 is the upper limit itself, so the range includes its ends. The é must arrive as the single
// byte E9, not as two bytes of UTF-8.
TEST_F(ExchangeTest, ShowAndTakeRoundTrip) {
  EXPECT_EQ(width->text(), "10");
  EXPECT_TRUE(r0->isChecked());
  width->setText("832");
  count->setText("-5");
  x->setText("12.5");
  name->setText(QString::fromLatin1("ab\xe9"));
  combo->setCurrentIndex(2);
  r1->setChecked(true);
  check->setChecked(true);
  slider->setValue(7);
  ASSERT_TRUE(exchange.Take());
  EXPECT_EQ(values.width, 832);
  EXPECT_EQ(values.count, -5);
  EXPECT_FLOAT_EQ(values.x, 12.5f);
  EXPECT_EQ(values.name, "ab\xe9");
  EXPECT_EQ(values.choice, 2);
  EXPECT_EQ(values.radio, 1);
  EXPECT_TRUE(values.flag);
  EXPECT_EQ(values.slider, 7);
  EXPECT_TRUE(services.messages.messages.empty());

  // Setting the variable moves no button; that takes a call to Show.
  values.radio = 0;
  exchange.Show();
  EXPECT_TRUE(r0->isChecked());
  EXPECT_FALSE(r1->isChecked());
}

// Width and count are both bad at first, yet only width is reported.
TEST_F(ExchangeTest, StopsAtTheFirstBadFieldWithTheStandardPromptAndFocus) {
  dialog.show();
  width->setText("900");
  count->setText("abc");
  combo->setCurrentIndex(1);
  EXPECT_FALSE(exchange.Take());
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please enter an integer between 0 and 832.");
  EXPECT_EQ(services.messages.Last().title, "Tagwright");
  EXPECT_EQ(services.messages.Last().icon, MessageIcon::Exclamation);
  EXPECT_EQ(values.choice, 0);  // fields after the bad one keep their values
  EXPECT_EQ(dialog.focusWidget(), width);

  // Take is not all or nothing: with width mended, 8 is stored before count fails.
  width->setText("8");
  EXPECT_FALSE(exchange.Take());
  EXPECT_EQ(services.messages.Last().text, "Please enter an integer.");
  EXPECT_EQ(values.width, 8);  // fields before it were taken
  EXPECT_EQ(values.count, 0);

  count->setText("1");
  x->setText("1..2");
  EXPECT_FALSE(exchange.Take());
  EXPECT_EQ(services.messages.Last().text, "Please enter a number.");
  x->setText("1.2");
  name->setText("toolong");
  EXPECT_FALSE(exchange.Take());
  EXPECT_EQ(services.messages.Last().text, "Please enter no more than 4 characters.");
}

// Which prompt a ranged field brings, and what it leaves in its value: an
// integer field of 0 to 832 and a decimal one of 0 to 999, both holding 5.
struct RangedCase {
  bool decimal;
  const char* text;
  const char* prompt;  // nullptr: taken without a prompt
  double taken;        // the value after the take
};

class RangedFields : public ::testing::TestWithParam<RangedCase> {};

TEST_P(RangedFields, NoNumberGetsThePlainPromptAndOutOfRangeIsTakenAsTyped) {
  const RangedCase& c = GetParam();
  RecordingServices services;
  QDialog dialog;
  QLineEdit edit(&dialog);
  int whole = 5;
  float decimal = 5;
  DataExchange exchange(&dialog);
  if (c.decimal)
    exchange.Float(&edit, &decimal, 0, 999);
  else
    exchange.Int(&edit, &whole, 0, 832);
  edit.setText(QString::fromLatin1(c.text));
  EXPECT_EQ(exchange.Take(), c.prompt == nullptr);
  if (c.prompt) {
    ASSERT_EQ(services.messages.messages.size(), 1u);
    EXPECT_EQ(services.messages.Last().text, QString::fromLatin1(c.prompt));
  } else {
    EXPECT_TRUE(services.messages.messages.empty());
  }
  if (c.decimal)
    EXPECT_FLOAT_EQ(decimal, static_cast<float>(c.taken));
  else
    EXPECT_EQ(whole, static_cast<int>(c.taken));
}

INSTANTIATE_TEST_SUITE_P(Table, RangedFields,
                         ::testing::Values(RangedCase{false, "12", nullptr, 12},
                                           RangedCase{false, "abc", "Please enter an integer.", 5},
                                           RangedCase{false, "", "Please enter an integer.", 5},
                                           RangedCase{false, "3x", "Please enter an integer.", 5},
                                           RangedCase{false, "900", "Please enter an integer between 0 and 832.", 900},
                                           RangedCase{false, "-1", "Please enter an integer between 0 and 832.", -1},
                                           RangedCase{true, "12.5", nullptr, 12.5},
                                           RangedCase{true, "1..2", "Please enter a number.", 5},
                                           RangedCase{true, "", "Please enter a number.", 5},
                                           RangedCase{true, "x.5", "Please enter a number.", 5},
                                           RangedCase{true, "1000", "Please enter a number between 0 and 999.", 1000},
                                           RangedCase{true, "-0.5", "Please enter a number between 0 and 999.", -0.5}));

// Width would fail, but a Take with a list looks only at the controls named in it.
TEST_F(ExchangeTest, TakingChosenControlsOnly) {
  width->setText("bad");
  count->setText("3");
  EXPECT_TRUE(exchange.Take({count}));
  EXPECT_EQ(values.count, 3);
  EXPECT_TRUE(services.messages.messages.empty());
}

enum class Shade { Light, Medium, Dark };

// An enumeration through radio buttons and through a list's items: each
// position is its enumerator; nothing chosen keeps the value, a value
// with no button or item shows none.
TEST(TypedChoices, EnumeratorsFollowTheirPositions) {
  RecordingServices services;
  QDialog dialog;
  std::vector<QAbstractButton*> buttons;
  for (const char* caption : {"Light", "Medium", "Dark"}) buttons.push_back(new QRadioButton(caption, &dialog));
  auto* list = new QComboBox(&dialog);
  list->addItems({"Light", "Medium", "Dark"});
  Shade byButton = Shade::Dark;
  Shade byItem = Shade::Medium;
  DataExchange exchange(&dialog);
  exchange.Radio(buttons, &byButton);
  exchange.ComboIndex(list, &byItem);
  exchange.Show();
  EXPECT_TRUE(buttons[2]->isChecked());
  EXPECT_EQ(list->currentIndex(), 1);

  buttons[1]->setChecked(true);
  list->setCurrentIndex(0);
  ASSERT_TRUE(exchange.Take());
  EXPECT_EQ(byButton, Shade::Medium);
  EXPECT_EQ(byItem, Shade::Light);

  list->setCurrentIndex(-1);
  for (QAbstractButton* b : buttons) b->setAutoExclusive(false), b->setChecked(false);
  ASSERT_TRUE(exchange.Take());
  EXPECT_EQ(byButton, Shade::Medium);
  EXPECT_EQ(byItem, Shade::Light);

  byButton = static_cast<Shade>(7);
  exchange.Show();
  for (QAbstractButton* b : buttons) EXPECT_FALSE(b->isChecked());
}

// A step adds first and then limits the sum: 999 - 1 is 998, which becomes 10, not 9. The start of
// the step is the leading integer of the text, so 7.9 counts as 7, and junk counts as 0.
TEST(SpinEdit, ArrowsStepWithinTheLimitsAndTypingIsKeptAsTyped) {
  SpinEdit spin;
  spin.SetRange(0, 10);
  spin.SetValue(9);
  spin.stepBy(1);
  EXPECT_EQ(spin.Text(), "10");
  spin.stepBy(5);
  EXPECT_EQ(spin.Text(), "10");
  spin.SetText("999");  // typed: kept for the exchange to check
  EXPECT_EQ(spin.Text(), "999");
  spin.stepBy(-1);
  EXPECT_EQ(spin.Text(), "10");
  spin.SetText("7.9");
  spin.stepBy(1);
  EXPECT_EQ(spin.Text(), "8");
  spin.SetText("junk");
  spin.stepBy(1);
  EXPECT_EQ(spin.Text(), "1");

  // Only the letter is dropped. The result 120 is above the limit of 10 and still stays, as typed
  // text does.
  spin.SetDigitsOnly(true);
  spin.SetText("");
  QTest::keyClicks(&spin, "12a0");
  EXPECT_EQ(spin.Text(), "120");
}

TEST(AccessibleNames, ComeFromCaptionsWithoutMnemonicsAndColons) {
  EXPECT_EQ(AccessibleNameFromCaption("Speed && Density && Direction"), "Speed & Density & Direction");
  EXPECT_EQ(AccessibleNameFromCaption("Model Name :"), "Model Name");
  EXPECT_EQ(AccessibleNameFromCaption("&Width  :"), "Width");
  EXPECT_EQ(AccessibleNameFromCaption("Print&&Page"), "Print&Page");
  EXPECT_EQ(AccessibleNameFromCaption("International\nCharacter Set :"), "International Character Set");
  QLineEdit edit;
  QLabel* label = NewLabel(nullptr, "X Margin :", &edit);
  EXPECT_EQ(label->buddy(), &edit);
  EXPECT_EQ(edit.accessibleName(), "X Margin");
  delete label;
}

}  // namespace
}  // namespace tagwright::ui
