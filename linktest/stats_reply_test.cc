/*
 * Feeds ParseStatsReply one handwritten reply of each shape, then sample files from SIM_TESTDATA,
 * then texts that fit no shape. Each case checks the shape name first and the figures in `parsed`
 * after it, so a failure tells a wrongly recognised reply from a wrongly read one. Figures that a
 * reply does not state are checked to be unset, which is not the same as zero. The tests share
 * only the constant replies.
 */
#include "stats_reply.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace linktest {
namespace {

// A reply of each shape, as the modems print them.
constexpr const char* kUsrAti6 =
    "U.S. Robotics Courier V.Everything Link Diagnostics...\n"
    "\n"
    "Chars sent              12345      Chars Received        23456\n"
    "Chars lost                  0\n"
    "Octets sent             10000      Octets Received       20000\n"
    "Blocks sent               120      Blocks Received         240\n"
    "Blocks resent               3\n"
    "\n"
    "Retrains Requested          2      Retrains Granted          1\n"
    "Line Reversals              0      Blers                     0\n"
    "\n"
    "Data Compression       V42BIS 2048/32\n"
    "Protocol               LAPM\n"
    "Speed                  28800/26400\n"
    "Call Terminated because: DTR dropped";

// "Final Receive  Carrier Rate" has two spaces inside its label, so a parser that ends the label
// at the first double space would lose the receive rate.
constexpr const char* kUsrAti11 =
    "Description                        Status\n"
    "---------------                    ------\n"
    "Last Connection                    V.34\n"
    "Final Transmit Carrier Rate        26400\n"
    "Final Receive  Carrier Rate        28800\n"
    "Round Trip Delay (msec)            12\n"
    "Retrains by Local Modem            1\n"
    "Retrains by Remote Modem           2\n"
    "Call Termination Cause             LOCAL REQUEST";

// The values are hexadecimal as well as the keys: 34=6720 is 6*4096 + 7*256 + 32 = 26400, and
// 35=7080 is 28800.
constexpr const char* kConexant =
    "DIAG <2A4D3263 0=10 1=0 2=0 3=0 10=1C 17=C 18=0 32=2 33=1 34=6720 35=7080 40=4 "
    "58=3 60=1A>";

// Rates carry a unit after the number and counts have a leading zero, so both must be read past:
// "26400 BPS" gives 26400 and "01" gives 1.
constexpr const char* kMultiTech =
    "TERMINATION REASON.......... LOCAL REQUEST\n"
    "LAST TX rate................ 26400 BPS\n"
    "HIGHEST TX rate............. 26400 BPS\n"
    "LAST RX rate................ 28800 BPS\n"
    "PROTOCOL.................... LAPM\n"
    "Local Rtrn Count............ 01\n"
    "Remote Rtrn Count........... 02";

// Every line has the "KEY: value" form, which this shape requires. The last key matches no figure
// and must not spoil the others.
constexpr const char* kKeyValue =
    "TX rate: 2400\nRX rate: 1200\nRetrains granted: 4\nSNR: 31.5 dB\n"
    "Round trip: 40 ms\nBlocks resent: 7\nTermination: carrier lost\nColour: blue";

// Transmit and receive rates differ in every reply here, and so do retrains requested and granted
// where both are given, so a swapped pair of fields fails.
TEST(StatsReplyTest, EachKnownShapeGivesItsFigures) {
  const StatsReply usr = ParseStatsReply("ATI6", kUsrAti6);
  EXPECT_EQ(usr.shape, "usr");
  EXPECT_EQ(usr.parsed.retrains_requested, 2);
  EXPECT_EQ(usr.parsed.retrains_granted, 1);
  EXPECT_EQ(usr.parsed.blocks_resent, 3);
  // This line puts its value after a colon and not in a column, and still belongs to the "usr"
  // shape.
  EXPECT_EQ(usr.parsed.termination, "DTR dropped");
  EXPECT_FALSE(usr.parsed.tx_rate.has_value());  // "Speed" says not which way: not guessed

  const StatsReply usr11 = ParseStatsReply("ATI11", kUsrAti11);
  EXPECT_EQ(usr11.shape, "usr");
  EXPECT_EQ(usr11.parsed.tx_rate, 26400);
  EXPECT_EQ(usr11.parsed.rx_rate, 28800);
  EXPECT_EQ(usr11.parsed.round_trip_ms, 12);
  EXPECT_EQ(usr11.parsed.retrains_granted, 3);  // local and remote
  // The reply counts retrains by the side that made them and says nothing of requests, so the
  // field stays unset.
  EXPECT_FALSE(usr11.parsed.retrains_requested.has_value());
  EXPECT_EQ(usr11.parsed.termination, "LOCAL REQUEST");

  const StatsReply cx = ParseStatsReply("AT#UD", kConexant);
  EXPECT_EQ(cx.shape, "conexant");
  EXPECT_EQ(cx.parsed.tx_rate, 26400);
  EXPECT_EQ(cx.parsed.rx_rate, 28800);
  EXPECT_EQ(cx.parsed.retrains_requested, 2);
  EXPECT_EQ(cx.parsed.retrains_granted, 1);
  // Key 17 holds C, which is 12.
  EXPECT_EQ(cx.parsed.round_trip_ms, 12);
  EXPECT_EQ(cx.parsed.blocks_resent, 3);
  // The cause stays as the hexadecimal text of the reply: 1A is not turned into 26.
  EXPECT_EQ(cx.parsed.termination, "cause 1A");

  const StatsReply mt = ParseStatsReply("AT&V1", kMultiTech);
  EXPECT_EQ(mt.shape, "multitech");
  EXPECT_EQ(mt.parsed.tx_rate, 26400);
  EXPECT_EQ(mt.parsed.rx_rate, 28800);
  // Local 01 and remote 02 are added, as for ATI11.
  EXPECT_EQ(mt.parsed.retrains_granted, 3);
  EXPECT_EQ(mt.parsed.termination, "LOCAL REQUEST");

  const StatsReply kv = ParseStatsReply("AT&V2", kKeyValue);
  EXPECT_EQ(kv.shape, "keyvalue");
  EXPECT_EQ(kv.parsed.tx_rate, 2400);
  EXPECT_EQ(kv.parsed.rx_rate, 1200);
  EXPECT_EQ(kv.parsed.retrains_granted, 4);
  // 31.5 has an exact binary form, so equality needs no tolerance.
  EXPECT_EQ(kv.parsed.snr_db, 31.5);
  EXPECT_EQ(kv.parsed.round_trip_ms, 40);
  EXPECT_EQ(kv.parsed.blocks_resent, 7);
  EXPECT_EQ(kv.parsed.termination, "carrier lost");
  EXPECT_EQ(kv.reply, kKeyValue);  // kept whole, the unknown key too
}

// Reads a sample file and brings it to the form ParseStatsReply expects: "a\r\nb\r\n" becomes
// "a\nb". A file that cannot be opened gives an empty string, which then fails the caller's shape
// check as "unknown".
std::string Sample(const char* name) {
  std::ifstream in(std::string(SIM_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::string joined;  // lines joined by "\n", as the campaign keeps a reply
  for (char c : text) {
    if (c != '\r') joined += c;
  }
  while (!joined.empty() && joined.back() == '\n') joined.pop_back();
  return joined;
}

// The simulator's samples of each shape (sim/testdata/): one call at 14400
// falling to 9600, two retrains, SNR 32.5 dB, 40 ms, 3 blocks resent.
TEST(StatsReplyTest, TheSimulatorsSamplesReadAsTheModemsOwn) {
  const StatsReply ati11 = ParseStatsReply("ATI11", Sample("usr_ati11.txt"));
  EXPECT_EQ(ati11.shape, "usr");
  // The rate wanted is the one the call ended at, not the 14400 it began with.
  EXPECT_EQ(ati11.parsed.tx_rate, 9600);
  EXPECT_EQ(ati11.parsed.rx_rate, 9600);
  EXPECT_EQ(ati11.parsed.snr_db, 32.5);
  EXPECT_EQ(ati11.parsed.round_trip_ms, 40);
  EXPECT_EQ(ati11.parsed.retrains_requested, 2);
  EXPECT_EQ(ati11.parsed.retrains_granted, 2);
  EXPECT_EQ(ati11.parsed.blocks_resent, 3);
  EXPECT_EQ(ati11.parsed.termination, "Local request");
  const StatsReply ati6 = ParseStatsReply("ATI6", Sample("usr_ati6.txt"));
  EXPECT_EQ(ati6.shape, "usr");
  EXPECT_EQ(ati6.parsed.retrains_granted, 2);
  EXPECT_EQ(ati6.parsed.blocks_resent, 3);
  EXPECT_EQ(ati6.parsed.termination, "Local request");
  const StatsReply mt = ParseStatsReply("AT&V1", Sample("multitech_at_v1.txt"));
  EXPECT_EQ(mt.shape, "multitech");
  EXPECT_EQ(mt.parsed.tx_rate, 9600);
  EXPECT_EQ(mt.parsed.snr_db, 32.5);
  EXPECT_EQ(mt.parsed.round_trip_ms, 40);
  EXPECT_EQ(mt.parsed.retrains_requested, 2);
  EXPECT_EQ(mt.parsed.retrains_granted, 2);
  EXPECT_EQ(mt.parsed.blocks_resent, 3);
  // AT#UD by the diagnostics' key table: 17 round trip, 32/33 retrains,
  // 34/35 final rates, 58 blocks resent, 60 the cause (hexadecimal).
  const StatsReply cx = ParseStatsReply("AT#UD", Sample("conexant_at_ud.txt"));
  EXPECT_EQ(cx.shape, "conexant");
  // In hexadecimal 9600 is 2580 and 40 is 28, so reading the values as decimal would fail here.
  EXPECT_EQ(cx.parsed.tx_rate, 9600);
  EXPECT_EQ(cx.parsed.rx_rate, 9600);
  EXPECT_EQ(cx.parsed.round_trip_ms, 40);
  EXPECT_EQ(cx.parsed.retrains_requested, 2);
  EXPECT_EQ(cx.parsed.retrains_granted, 2);
  EXPECT_EQ(cx.parsed.blocks_resent, 3);
  EXPECT_EQ(cx.parsed.termination, "cause 1");
}

TEST(StatsReplyTest, AnUnknownShapeIsKeptWholeAndNotGuessedAt) {
  // The last text has one good "KEY: value" line between two lines of prose. One match is not
  // enough, as "keyvalue" needs every line to fit.
  for (const char* reply : {"", "OK", "56000 bps, 3 retrains, all fine",
                            "Line 1 is fine\nRetrains: 3\nbut this is prose"}) {
    const StatsReply r = ParseStatsReply("ATI3", reply);
    EXPECT_EQ(r.shape, "unknown") << reply;
    EXPECT_EQ(r.reply, reply);
    // An unset figure writes no key, so "{}" shows in one check that none of the figures StatsJson
    // writes was filled in.
    EXPECT_EQ(json::Write(StatsJson(r.parsed)), "{}") << reply;
  }
}

}  // namespace
}  // namespace linktest
