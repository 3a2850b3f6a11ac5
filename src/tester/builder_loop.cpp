/*
 * Shows a builder again after each insert, adding its lines to the host's text, and returns the
 * number of inserts once it closes without one.
 */
#include "tester/builder_loop.h"

#include "tester/command_builder.h"
#include "tester/label_commands.h"
#include "ui/services.h"

namespace tagwright {

int BuilderLoop::Run(CommandBuilder& builder) {
  int inserts = 0;
  for (;;) {
    builder.PrepareShowing();
    ui::Modal().Run(builder);
    std::string text = host_.TakeCommandText();
    if (!builder.InsertMarked()) return inserts;
    AppendCommandLines(text, builder.CommandLines());
    // Left set, the mark would make a later plain close count as another insert.
    builder.ClearInsertMark();
    host_.ShowCommandText(text);
    ++inserts;
  }
}

}  // namespace tagwright
