#include "ui/builder_loop.h"

#include "ui/command_builder.h"
#include "ui/services.h"

namespace tagwright::ui {

void AppendCommandLines(std::string& text, const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
}

void CommandTextHost::AppendCommandLines(const std::vector<std::string>& lines) {
  std::string text = TakeCommandText();
  ui::AppendCommandLines(text, lines);
  ShowCommandText(text);
}

int BuilderLoop::Run(CommandBuilder& builder) {
  int inserts = 0;
  for (;;) {
    builder.UseCodePage(host_.TextCodePage());
    builder.PrepareShowing();
    Modal().Run(builder);
    if (!builder.InsertMarked()) return inserts;
    host_.AppendCommandLines(builder.CommandLines());
    builder.ClearInsertMark();
    ++inserts;
  }
}

}  // namespace tagwright::ui
