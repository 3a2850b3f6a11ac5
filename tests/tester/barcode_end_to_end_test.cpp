// A barcode test print and a code page print over loopback Ethernet reach
// the virtual printer byte for byte.
#include <QPlainTextEdit>

#include "barcode_window_fixture.h"
#include "e2e_fixture.h"
#include "tester/barcode_1d_builder.h"
#include "tester/barcode_2d_builder.h"
#include "tester/two_byte_codepage_window.h"
#include "ui/exchange.h"

namespace tagwright {
namespace {

// Connected over loopback Ethernet before each test.
class BarcodeEndToEnd : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    ConnectEthernet();
  }
};

TEST_F(BarcodeEndToEnd, BarcodeTestPrintsArriveExactly) {
  Barcode1DBuilder oneD(*port);
  WindowTest::Press(oneD, "Q-Zone");
  WindowTest::Choose(oneD, "Barcode", "EAN13");
  // fromLatin1 turns each byte into the character of the same number, so the field holds U+00A0
  // and U+00FF. Both have to leave as the single bytes A0 and FF, not as two-byte UTF-8.
  WindowTest::Type(oneD, "Data", QString::fromLatin1("1234\xA0\xFF"));
  WindowTest::Press(oneD, "Test Print");
  Barcode2DBuilder twoD(*port);
  WindowTest::Choose(twoD, "2D Barcode Type", "QR Code");
  WindowTest::Choose(twoD, "Model", "Model 2");
  std::string high;
  // The counter is an int because a char could not pass 0xFF to end the loop; the 128 bytes from
  // 80 to FF make up the second line.
  for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
  const QString second = ui::TextOfBytes(high, DefaultTextCodePage());  // the bytes as the code page shows them
  // Qt's toPlainText gives U+00A0 back as an ordinary space, so the no-break space shows whether
  // the window reads the box without that loss. The LF set here is expected to go out as CR LF.
  WindowTest::Find<QPlainTextEdit>(twoD, "Data")->setPlainText("FIRST\u00A0LINE\n" + second);
  WindowTest::Press(twoD, "Test Print");

  const std::string expected =
      "B1100,100,7,2,7,100,0,1,12,'1234\xA0\xFF'\rP1\r"
      "B2100,100,Q,2,L,4,0,'FIRST\xA0LINE\r\n" +
      high + "'\rP1\r";
  EXPECT_EQ(Received(expected.size()), expected);
  EXPECT_TRUE(vp->WaitForLog([](const auto& log) { return log.labels.size() == 2; }, 5000));
  const auto log = vp->ReadLog();
  EXPECT_TRUE(log.unparsed.empty()) << log.unparsed.size() << " unparsed";
  EXPECT_TRUE(alerts.entries.empty());
}

TEST_F(BarcodeEndToEnd, CodepageLabelsArriveExactlyOnePerLeadByte) {
  TwoByteCodepageWindow window(*port);
  WindowTest::Choose(window, "Code Table", "BIG5");
  WindowTest::Type(window, "Start Block", "a1");
  WindowTest::Type(window, "End Block", "A3");
  WindowTest::Press(window, "Print Characters");

  std::string expected;
  for (int lead = 0xA1; lead <= 0xA3; ++lead) {
    expected += "T20,20,n,1,1,0,0,N,N,'";
    // The trail bytes run from 40 to FE without a gap, so each label carries 191 pairs, or 382
    // bytes, between its quotes, including pairs that BIG5 does not assign.
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      expected += static_cast<char>(lead);
      expected += static_cast<char>(trail);
    }
    expected += "'\rP1\r";
  }
  const std::string received = Received(expected.size());
  EXPECT_EQ(received.size(), expected.size());
  // Compared as a bool so that a mismatch prints one short line and not more than a thousand raw
  // bytes.
  EXPECT_TRUE(received == expected) << "the bytes differ";
  EXPECT_TRUE(vp->WaitForLog([](const auto& log) { return log.labels.size() == 3; }, 5000));
  EXPECT_TRUE(services.messages.messages.empty());
}

}  // namespace
}  // namespace tagwright
