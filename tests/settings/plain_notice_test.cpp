// StrictQuery's failure reaches the user as the plain application box.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "port/strict_query.h"
#include "ui/page_controls.h"

namespace tagwright::test {
namespace {

class PlainNotice : public PageFixture {};

TEST_F(PlainNotice, StrictQueryFailureShowsThePlainBox) {
  script->replies.push_back("\x01");  // one byte where two were expected
  StrictQuery(port(), "^cp\r", 50, 2, "Check status failed", ui::PlainBoxNotice(nullptr));
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, QStringLiteral("Check status failed"));
  EXPECT_EQ(services.messages.Last().title, ui::APPLICATION_NAME);
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::None);
}

}  // namespace
}  // namespace tagwright::test
