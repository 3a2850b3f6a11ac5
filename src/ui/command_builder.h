#pragma once
// The contract between a builder dialog and the tester's builder loop.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "language/code_pages.h"

class QPushButton;

namespace tagwright {
class PrinterPort;
}

namespace tagwright::ui {

class DataExchange;

class CommandBuilder : public QDialog {
  Q_OBJECT
 public:
  CommandBuilder(PrinterPort& port, QWidget* parent = nullptr);

  // The builder's command lines, without line ends (possibly none).
  virtual std::vector<std::string> CommandLines() const = 0;
  // Called by the loop before every showing. The first showing keeps the
  // defaults the constructor loaded; later ones show the kept values.
  virtual void PrepareShowing() {}

  bool InsertMarked() const { return insertMark_; }
  void ClearInsertMark() { insertMark_ = false; }
  bool Reopened() const { return reopened_; }
  // The code page the builder writes its typed text in (the tester's).
  void UseCodePage(const CodePage& page) { codePage_ = &page; }

 protected:
  // "Insert to label", after the builder has taken its values: marks the
  // builder reopened, sets the insert mark and closes it.
  void InsertToLabel();
  // "Test Print": command, CR, "P1", CR in one write. Not reported.
  void TestPrint(const std::string& command);

  // The buttons of the builder conventions, wired to their actions (the
  // caller lays them out):
  // "Test Print" takes the fields and prints command() with the trailer;
  QPushButton* NewTestPrintButton(DataExchange& exchange, std::function<std::string()> command);
  // "Test Print" that takes the fields and writes buffer() as it is;
  QPushButton* NewSendButton(const QString& caption, DataExchange& exchange, std::function<std::string()> buffer);
  // "Insert to label" takes the fields and inserts;
  QPushButton* NewInsertButton(DataExchange& exchange);
  // "Close" closes without inserting; it is the default button, so Enter
  // closes too.
  QPushButton* NewCloseButton();

  PrinterPort& port_;
  // Bound to the typed-text fields (DataExchange::TextIn).
  const CodePage* codePage_ = &DefaultTextCodePage();

 private:
  bool insertMark_ = false;
  bool reopened_ = false;
};

// The print trailer that a test print appends to a builder's command.
inline constexpr const char* TEST_PRINT_TRAILER = "\rP1\r";

}  // namespace tagwright::ui
