#pragma once
// The loop by which the tester shows a builder, takes its command lines
// and shows it again: one loop per press of a builder button.
#include <string>
#include <utility>
#include <vector>

#include "language/code_pages.h"

namespace tagwright::ui {

class CommandBuilder;

// Appends each line followed by CR LF to text.
void AppendCommandLines(std::string& text, const std::vector<std::string>& lines);

// Where a builder's lines go: the tester's command text.
class CommandTextHost {
 public:
  virtual ~CommandTextHost() = default;
  // The command text as the edit box holds it now.
  virtual std::string TakeCommandText() = 0;
  // Replaces the text and shows it in the edit box.
  virtual void ShowCommandText(const std::string& text) = 0;
  // Appends lines (bytes in TextCodePage()), each followed by CR LF, at the
  // end of the text.
  virtual void AppendCommandLines(const std::vector<std::string>& lines);
  // The code page of the text: the builders write their typed text in it.
  virtual const CodePage& TextCodePage() const { return DefaultTextCodePage(); }
};

class BuilderLoop {
 public:
  explicit BuilderLoop(CommandTextHost& host) : host_(host) {}

  // Shows builder modally (through Modal()) until it closes without its
  // insert mark; after every insert its lines, each followed by CR LF, are
  // appended to the end of the text. Returns the number of inserts.
  int Run(CommandBuilder& builder);

  // Creates a builder of type B with args, runs it and discards it.
  template <class B, class... Args>
  int RunNew(Args&&... args) {
    B builder(std::forward<Args>(args)...);
    return Run(builder);
  }

 private:
  CommandTextHost& host_;
};

}  // namespace tagwright::ui
