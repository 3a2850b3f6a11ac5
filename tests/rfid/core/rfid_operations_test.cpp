// The RFID jobs without a window, on a fake printer: the bytes and pauses
// of each job, its typed result and its notices.
#include "rfid/core/rfid_operations.h"

#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "doubles/job_fixture.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;
using Notes = std::vector<std::pair<NoticeKind, std::string>>;

using RfidJobTest = JobFixture;

// Each query takes one scripted reply, and the seventh one decides the result. The replies are not
// all stored alike: GEN2 becomes index 0, the power text 12 becomes position 11, while retry 3 and
// label position 2 keep their numbers.
TEST_F(RfidJobTest, ConfigGetAsksTheSevenQueriesAndTheLastReplyDecides) {
  script->replies = {"GEN2\r\n", "12\r\n", "15 \r\n", "3\r\n", "2\r\n", "120\r\n", "7\r\n"};
  const RfidConfigRead read = GetRfidConfig(*printer.port, notices);
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{">RFI,1\r", ">RFI,2\r", ">RFI,3\r", ">RFI,4\r", ">RFI,5\r",
                                                        ">RFI,6\r", ">RFI,7\r"}));
  // One pause of 100 follows from each query, so seven queries give seven equal pauses.
  EXPECT_EQ(printer.clock.sleeps, std::vector<int>(7, 100));
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.values.tagType, 0);
  EXPECT_EQ(read.values.powerPosition, 11);
  EXPECT_EQ(read.values.transponderPosition, "15");
  EXPECT_EQ(read.values.retryPosition, 3);
  EXPECT_EQ(read.values.labelPosition, 2);
  // The two counts keep the printer's line end, unlike the transponder position, whose blank and
  // line end are cut off.
  EXPECT_EQ(read.values.validCount, "120\r\n");
  EXPECT_EQ(read.values.voidCount, "7\r\n");
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::Information, "Get RFID setting is successful"}}));

  // All but the last answer: a failure, with what came applied.
  script->replies = {"ISO-B\r\n", "12\r\n", "15\r\n", "3\r\n", "2\r\n", "120\r\n"};
  // Both reads report to the same recorder, so it is emptied before the second one is checked.
  notices.notices.clear();
  // The values of the first read go in as the starting point. The tag type then changes from 0 to
  // 1, which shows that replies are applied even when the job ends as a failure.
  const RfidConfigRead partial = GetRfidConfig(*printer.port, notices, read.values);
  EXPECT_FALSE(partial.ok);
  EXPECT_EQ(partial.values.tagType, 1);
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::ExchangeFailure, "Get RFID setting is faied"}}));
}

// The expected set command comes from RfidConfigSetText itself, so this test proves that the text
// is sent, not how it is formed. The three jobs share one script, and their writes are compared in
// call order.
TEST_F(RfidJobTest, ConfigSetResetAndCalibrationSendTheirCommands) {
  RfidConfigValues values;
  values.tagType = 0;
  values.powerPosition = 11;
  values.transponderPosition = "15";
  values.retryPosition = 3;
  values.labelPosition = 2;
  EXPECT_TRUE(SetRfidConfig(*printer.port, values, notices));
  EXPECT_TRUE(ResetRfidCounts(*printer.port, notices));
  EXPECT_TRUE(RfidAutoCalibration(*printer.port, notices));
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{RfidConfigSetText(values), ">RFVR\r", ">RFCP\r"}));
  EXPECT_EQ(notices.Texts(),
            (std::vector<std::string>{"Set RFID setting is successful", "Auto calibration is successful",
                                      "Auto calibration is successful"}));
  // None of the three jobs reads an answer; their success rests on the writes alone.
  EXPECT_EQ(script->CountOf(DeviceEvent::Read), 0);
}

// The 24 hex characters of the reply are cut into pairs, one for each of 12 blocks. With start
// block 4 the first pair lands at index 4 and the twelfth at 4 + 11 = 15, and the neighbours at 3
// and 16 show a dash.
TEST_F(RfidJobTest, TagReadWaitsForTheEncoderAndFillsTheRangesBoxes) {
  script->replies = {"0102030405060708090A0B0C"};
  RfidReadRequest request;  // a label tag's EPC memory in hex, blocks 4 to 15
  const std::optional<RfidTagRead> read = ReadRfidTag(*printer.port, request, notices);
  ASSERT_TRUE(read);
  EXPECT_EQ(script->Writes(), std::vector<std::string>{">RFR,H,4,12,S\r"});
  // The long wait has to come before any other pause of the job, so the first entry is the one
  // compared.
  EXPECT_EQ(printer.clock.sleeps.front(), 4000);
  EXPECT_EQ(read->boxes[3], "-");
  EXPECT_EQ(read->boxes[4], "01");
  EXPECT_EQ(read->boxes[15], "0C");
  EXPECT_EQ(read->boxes[16], "-");
  EXPECT_EQ(read->reply.substr(0, 4), "0102");
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::Information, "Reading data is successful"}}));
}

TEST_F(RfidJobTest, TagReadRefusesARangeBeyondTheTagAndFailsWithoutAReply) {
  RfidReadRequest beyond;
  // Start plus count may reach 69; here 16 + 54 = 70, so the job warns and returns before a byte
  // is written.
  beyond.startBlock = 16;
  beyond.byteCount = 54;
  EXPECT_FALSE(ReadRfidTag(*printer.port, beyond, notices));
  EXPECT_TRUE(script->Writes().empty());
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::Warning, RFID_INVALID_RANGE_TEXT}}));

  notices.notices.clear();
  RfidReadRequest user;
  user.tagKind = RFID_METAL_TAG;
  user.memory = RFID_USER_MEMORY;
  // This range is valid, so the command goes out; with no reply scripted the job then ends in a
  // failure notice and an empty result.
  EXPECT_FALSE(ReadRfidTag(*printer.port, user, notices));
  EXPECT_EQ(script->Writes(), std::vector<std::string>{">RFr,u,4,12,S\r"});
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::ExchangeFailure, "Reading data is faied"}}));

  // The printing form takes neither the metal tag nor the user memory from the request: it sends
  // the upper case R with H. It also succeeds without any reply.
  EXPECT_TRUE(PrintRfidTagRead(*printer.port, user));
  EXPECT_EQ(script->Writes().back(), ">RFR,H,4,12,P\r");
}

// Builds a request with unlock, data and lock all switched on, for two hex bytes at block 4. Tests
// switch single parts off again to see what remains.
RfidWriteRequest EveryPart(int tagKind) {
  RfidWriteRequest request;
  request.unlock = request.data = request.lockCommand = true;
  request.tagKind = tagKind;
  request.startBlock = 4;
  request.byteCount = 2;
  request.dataText = "0A0B";
  return request;
}

// A label tag with all parts gives four sends: unlock, data, lock and a closing P1. They share a
// single success notice, and the hook hears separately whether the data went.
TEST_F(RfidJobTest, TagWriteSendsTheAskedPartsInOrderAndPrintsALabelTag) {
  bool dataSeen = false;
  const RfidWriteResult label =
      WriteRfidTag(*printer.port, EveryPart(RFID_LABEL_TAG), notices, [&](bool delivered) { dataSeen = delivered; });
  EXPECT_TRUE(dataSeen);
  EXPECT_TRUE(label.allDelivered);
  EXPECT_EQ(label.sends, 4);
  const std::vector<std::string> writes = script->Writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], ">RFUL\r");
  EXPECT_EQ(writes[1], ">RFW,H,4,2,'0A0B'\r");
  // Searching backwards from position 0 makes this a prefix test; the payload bytes are left open
  // here.
  EXPECT_EQ(writes[2].rfind(">RFLP,L,'", 0), 0u);
  EXPECT_EQ(writes[3], "P1\r");
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::Information, "Writing is success"}}));

  // Writes are read from the recorded events, so clearing these keeps the label tag's commands out
  // of the next comparison.
  script->events.clear();
  RfidWriteRequest metal = EveryPart(RFID_METAL_TAG);
  metal.unlock = metal.lockCommand = false;
  // With the data part alone a metal tag gets one send, in the lower case form and with no P1
  // after it.
  EXPECT_EQ(WriteRfidTag(*printer.port, metal, notices).sends, 1);
  EXPECT_EQ(script->Writes(), std::vector<std::string>{">RFw,H,4,2,'0A0B'\r"});

  script->events.clear();
  const RfidWriteResult none = WriteRfidTag(*printer.port, RfidWriteRequest{}, notices);
  EXPECT_EQ(none.sends, 0);
  EXPECT_FALSE(none.allDelivered) << "nothing written is no success";
  EXPECT_TRUE(script->Writes().empty());
}

TEST(RfidJobEthernet, AFailedDataWriteIsToldAfterTheWindowsHookAndNoSuccessFollows) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.sendResults = {0};  // the data does not go; the lock and the print do
  std::vector<std::string> order;
  // Notices and hook calls go into one list, because their order relative to each other is what is
  // tested. The recorder only refers to that list, which must outlive it.
  struct Recorder : Notices {
    std::vector<std::string>& order;
    explicit Recorder(std::vector<std::string>& o) : order(o) {}
    void Notify(NoticeKind, const std::string& text) override { order.push_back(text); }
  } recorder(order);
  RfidWriteRequest request = EveryPart(RFID_LABEL_TAG);
  // Without the unlock the data is the first send, so the scripted 0 hits exactly that one.
  request.unlock = false;
  const RfidWriteResult result = WriteRfidTag(*printer.port, request, recorder, [&](bool delivered) {
    order.push_back(delivered ? "hook ok" : "hook failed");
  });
  EXPECT_FALSE(result.allDelivered);
  EXPECT_FALSE(result.dataDelivered);
  EXPECT_EQ(order, (std::vector<std::string>{"hook failed", "Writing data is failed"}));
  // A failed data write does not stop the job: data, lock and print are all attempted, and the
  // count covers attempts, not deliveries.
  EXPECT_EQ(result.sends, 3);
}

// The first call has six characters besides the dots in the access password, the second four in
// the kill password. Each is refused with its own warning and no bytes; the valid pair is then
// sent without dots, access third and kill fourth.
TEST_F(RfidJobTest, PasswordsAreCheckedBeforeTheyAreSent) {
  EXPECT_FALSE(SetRfidPasswords(*printer.port, "1A.2B.3C", "00.00.00.00", notices));
  EXPECT_FALSE(SetRfidPasswords(*printer.port, "1A.2B.3C.4D", "00.00", notices));
  EXPECT_TRUE(script->Writes().empty());
  EXPECT_TRUE(SetRfidPasswords(*printer.port, "1A.2B.3C.4D", "00.00.00.00", notices));
  EXPECT_EQ(script->Writes(), std::vector<std::string>{">RFZ,'00000000,00000000,1A2B3C4D,00000000'\r"});
  EXPECT_EQ(notices.notices, (Notes{{NoticeKind::Warning, "Value of acess is invalid!"},
                                    {NoticeKind::Warning, "Value of kill is invalid!"},
                                    {NoticeKind::Information, "Set RFID setting is successful"}}));
}

}  // namespace
}  // namespace tagwright::test
