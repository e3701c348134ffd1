#include "answerer.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace linktest {
namespace {

// The far end waits for a sender as long as it takes, then gives up once
// the sender has gone quiet for the time-out.
TEST(AnswererTest, WaitsForTheHelloThenTimesOutOnSilence) {
  Answerer a(AnswererSettings{}, [](std::string) {});
  EXPECT_EQ(a.WakeAt(), kNever);
  a.Received("\r\nRING\r\n" + EncodeHello({'S', 1, 2, 9}), 1000);
  const auto hello = DecodeHello(std::string(a.Outgoing()));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->role, 'A');
  EXPECT_EQ(hello->count, 2);
  EXPECT_EQ(hello->seed, 9u);
  a.Sent(a.Outgoing().size(), 1000);
  EXPECT_EQ(a.WakeAt(), 31000);
  a.Wake(31000);
  EXPECT_TRUE(a.Finished());
  EXPECT_EQ(a.failure(), "nothing came from the sender for 30 s");
}

TEST(AnswererTest, ARecordThatStopsComingIsRepliedToAsShort) {
  Answerer a(AnswererSettings{}, [](std::string) {});
  a.Received(EncodeHello({'S', 1, 2, 9}), 0);
  a.Sent(a.Outgoing().size(), 0);
  const std::string record = EncodeRecord(Transfer::kCompressible, 1, std::string(1024, 'a'));
  a.Received(record.substr(0, 600), 10);
  EXPECT_EQ(a.WakeAt(), 5010);
  a.Wake(5010);
  const auto reply = DecodeReply(std::string(a.Outgoing()));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->verdict, kVerdictShort);
  EXPECT_EQ(reply->number, 1);
  EXPECT_EQ(reply->received, 600);
}

}  // namespace
}  // namespace linktest
