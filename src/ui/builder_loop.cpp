/*
 * Shows a builder repeatedly and appends its lines to the host's command text each time it closes
 * with its insert mark set.
 */
#include "ui/builder_loop.h"

#include "ui/command_builder.h"
#include "ui/services.h"

namespace tagwright {

void AppendCommandLines(std::string& text, const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
}

int BuilderLoop::Run(CommandBuilder& builder) {
  int inserts = 0;
  for (;;) {
    builder.PrepareShowing();
    ui::Modal().Run(builder);
    std::string text = host_.TakeCommandText();
    // A mark left set would make a later plain Close count as another insert.
    if (!builder.InsertMarked()) return inserts;
    AppendCommandLines(text, builder.CommandLines());
    builder.ClearInsertMark();
    host_.ShowCommandText(text);
    ++inserts;
  }
}

}  // namespace tagwright
