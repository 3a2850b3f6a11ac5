// Enter in the RFID windows: the windows hold what the user typed and their
// buttons talk to the tag, so Enter presses none of them.
#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "rfid/rfid_config_window.h"
#include "rfid/rfid_read_window.h"
#include "rfid/rfid_write_window.h"
#include "rfid_fixture.h"

namespace tagwright::test {
namespace {

struct EnterCase {
  const char* window;
  std::function<std::unique_ptr<QDialog>(PrinterPort&)> make;
  // Brings the window to where its buttons are live.
  std::function<void(QDialog&, DeviceScript&)> prepare;
};

class RfidEnterKey : public RfidFixture, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(RfidEnterKey, PressesNoButtonInAnyEditField) {
  std::unique_ptr<QDialog> w = GetParam().make(port());
  w->show();
  GetParam().prepare(*w, *script);
  script->events.clear();
  services.messages.Clear();
  int fields = 0;
  std::vector<std::string> acted;  // the fields in which Enter did something
  for (QLineEdit* edit : w->findChildren<QLineEdit*>()) {
    if (!edit->isEnabled() || !edit->isVisible()) continue;
    ++fields;
    edit->setFocus();
    Enter(edit);
    if (!Writes().empty() || !services.messages.messages.empty() || !w->isVisible())
      acted.push_back(edit->accessibleName().toStdString());
    script->events.clear();
    services.messages.Clear();
    w->show();
  }
  EXPECT_EQ(acted, std::vector<std::string>{});
  EXPECT_GT(fields, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RfidEnterKey,
    ::testing::Values(EnterCase{"Config", [](PrinterPort& p) { return std::make_unique<RfidConfigWindow>(p); },
                                [](QDialog& d, DeviceScript& printer) {
                                  // Unlocked, so that Set and Reset are live.
                                  printer.replies = {"GEN2", "1", "600", "3", "2", "0", "0"};
                                  Controls::Press(d, "Get");
                                }},
                      EnterCase{"Write", [](PrinterPort& p) { return std::make_unique<RfidWriteWindow>(p); },
                                [](QDialog& d, DeviceScript&) {
                                  Controls::Press(d, "Set Data");
                                  Controls::Press(d, "Data");
                                }},
                      EnterCase{"Read", [](PrinterPort& p) { return std::make_unique<RfidReadWindow>(p); },
                                [](QDialog&, DeviceScript&) {}}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.window); });

}  // namespace
}  // namespace tagwright::test
