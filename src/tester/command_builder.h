#pragma once
// The contract between a builder dialog and the tester's builder loop.
#include <QDialog>
#include <string>
#include <vector>

namespace tagwright {

class PrinterPort;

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

 protected:
  // "Insert to label", after the builder has taken its values: marks the
  // builder reopened, sets the insert mark and closes it.
  void InsertToLabel();
  // "Test Print": command, CR, "P1", CR in one write. Not reported.
  void TestPrint(const std::string& command);
  PrinterPort& port_;

 private:
  bool insertMark_ = false;
  bool reopened_ = false;
};

// The print trailer that a test print appends to a builder's command.
inline constexpr const char* TEST_PRINT_TRAILER = "\rP1\r";

}  // namespace tagwright
