/*
 * Turns PortAlerts calls into requests to the shared message service, translating the icon and
 * reading both strings as UTF-8.
 */
#pragma once
#include "port/port_alerts.h"
#include "ui/services.h"

namespace tagwright {

// Shows the connection's alerts as message boxes with no owner window.
class UiPortAlerts : public PortAlerts {
 public:
  void Alert(const std::string& text, const std::string& title, AlertIcon icon) override {
    // Starting from None means a value outside the enum still shows its text, just without an
    // icon.
    ui::MessageIcon shown = ui::MessageIcon::None;
    switch (icon) {
      case AlertIcon::None: shown = ui::MessageIcon::None; break;
      case AlertIcon::Information: shown = ui::MessageIcon::Information; break;
      case AlertIcon::Warning: shown = ui::MessageIcon::Exclamation; break;
      case AlertIcon::Error: shown = ui::MessageIcon::Error; break;
    }
    ui::Messages().Show(nullptr, QString::fromStdString(text), QString::fromStdString(title), shown);
  }
};

}  // namespace tagwright
