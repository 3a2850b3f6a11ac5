#pragma once
// A command text that a test sets, telling each change as the tester does.
#include <string>
#include <utility>

#include "ui/command_text_source.h"

namespace tagwright::test {

class FixedCommandText : public ui::CommandTextSource {
 public:
  explicit FixedCommandText(std::string text = {}, QObject* parent = nullptr)
      : ui::CommandTextSource(parent), text_(std::move(text)) {}
  void SetText(std::string text) {
    text_ = std::move(text);
    emit Changed();
  }
  const std::string& CommandBytes() const override {
    ++asked;
    return text_;
  }
  mutable int asked = 0;  // how often the bytes were asked for

 private:
  std::string text_;
};

}  // namespace tagwright::test
