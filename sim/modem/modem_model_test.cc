#include "sim/modem/modem_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

// Keeps the commands it is given; answers "D..." itself.
struct Recorder : ModemCommands {
  std::vector<std::string> commands;
  std::optional<std::string> Command(const std::string& command, uint32_t) override {
    commands.push_back(command);
    if (command.rfind("D", 0) == 0) return std::string("\r\nBUSY\r\n");
    return std::nullopt;
  }
};

// The handler gets the line from its last "AT" on in capitals; what it
// says follows the echo; what it leaves gets the plain answer.
TEST(ModemModelTest, CommandsGoToTheHandlerInCapitals) {
  ModemBehaviour b;
  b.echo = true;
  ModemModel modem(b);
  Recorder recorder;
  modem.set_commands(&recorder);
  EXPECT_EQ(modem.Hear("atdt555\r", 0), "atdt555\r\r\nBUSY\r\n");
  EXPECT_EQ(modem.Hear("+++ATi6\r", 0), "+++ATi6\r\r\nOK\r\n");
  EXPECT_EQ(modem.Hear("hello\r", 0), "hello\r");
  EXPECT_EQ(recorder.commands, (std::vector<std::string>{"DT555", "I6"}));
}

// On line, the guard time counts from the connection: "+++" at once is
// data; after a quiet guard time it escapes, a guard time later.
TEST(ModemModelTest, GoingOnLineStartsTheGuardTime) {
  ModemBehaviour b;
  b.takes_ties = false;
  b.guard_ms = 100;
  ModemModel modem(b);
  modem.GoOnline(1000);
  EXPECT_EQ(modem.Hear("+++", 1050), "");
  EXPECT_FALSE(modem.DueAt().has_value());
  EXPECT_EQ(modem.Hear("+++", 1200), "");
  ASSERT_TRUE(modem.DueAt().has_value());
  EXPECT_EQ(modem.Tick(1250), "");
  EXPECT_EQ(modem.Tick(1300), "\r\nOK\r\n");
  EXPECT_FALSE(modem.online());
  modem.GoOnline(2000);
  modem.GoOffline();
  EXPECT_FALSE(modem.online());
  EXPECT_EQ(modem.Hear("AT\r", 2100), "\r\nOK\r\n");
}

}  // namespace
}  // namespace sim
