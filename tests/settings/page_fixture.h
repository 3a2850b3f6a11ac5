#pragma once
// A settings page on a fake serial printer, with the recording services.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/job_fixture.h"
#include "doubles/recording_services.h"

namespace tagwright::test {

// The titles of the outcome boxes.
inline const QString INFORMATION = QStringLiteral("Information");
inline const QString WARNNING = QStringLiteral("Warnning");

class PageFixture : public JobFixture {
 protected:
  std::vector<std::string> Writes() const { return script->Writes(); }
  // Time from the last write to the read that followed it.
  std::vector<long> ReadMaxima() const {
    std::vector<long> out;
    for (const DeviceEvent& e : script->events)
      if (e.kind == DeviceEvent::Read) out.push_back(e.maximum);
    return out;
  }
  // Pause between each write and the read right after it.
  std::vector<int64_t> PausesBeforeReads() const {
    std::vector<int64_t> out;
    int64_t lastWrite = -1;
    for (const DeviceEvent& e : script->events) {
      if (e.kind == DeviceEvent::Write) lastWrite = e.timeMs;
      if (e.kind == DeviceEvent::Read && lastWrite >= 0) {
        out.push_back(e.timeMs - lastWrite);
        lastWrite = -1;
      }
    }
    return out;
  }
  std::vector<QString> Texts() const { return services.messages.Texts(); }
  void ExpectOnlyMessage(const QString& text, const QString& title) {
    ASSERT_EQ(services.messages.messages.size(), 1u) << (Texts().empty() ? "" : Texts().front().toStdString());
    EXPECT_EQ(services.messages.Last().text, text);
    EXPECT_EQ(services.messages.Last().title, title);
  }

  ui::RecordingServices services;
};

}  // namespace tagwright::test
