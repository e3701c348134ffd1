/*
 * Checks the writer against exact text and the reader against values, grammar cases and refusals.
 * The round trip compares a second Write with the first, so a lost integer mark or member order
 * would show as differing text. The refusals look for part of the message only, so the byte
 * position is not pinned.
 */
#include "json/json.h"

#include <gtest/gtest.h>

namespace json {
namespace {

TEST(JsonTest, WhatIsWrittenReadsBackTheSame) {
  Value v = Value::Object();
  v.Set("type", "call");
  v.Set("call", 7);
  v.Set("rate", 1232.0);
  v.Set("mean", 1441.4);
  v.Set("none", Value());
  v.Set("ok", true);
  // The reference goes into v's members, so the pushes come before the next Set, which may move
  // them.
  Value& words = v.Set("protocol", Value::Array());
  words.Push("ARQ");
  words.Push("V42BIS");
  v.Set("reply", "L1 \"q\"\\\r\n\x01 \xc3\xa9");
  const std::string text = Write(v);
  EXPECT_EQ(text,
            "{\"type\":\"call\",\"call\":7,\"rate\":1232.0,\"mean\":1441.4,\"none\":null,"
            "\"ok\":true,\"protocol\":[\"ARQ\",\"V42BIS\"],"
            "\"reply\":\"L1 \\\"q\\\"\\\\\\r\\n\\u0001 \xc3\xa9\"}");
  const ReadResult back = Read(text);
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(Write(back.value), text);
  EXPECT_TRUE(back.value.Find("call")->is_integer());
  EXPECT_FALSE(back.value.Find("rate")->is_integer());
  EXPECT_EQ(back.value.Find("reply")->as_string(), v.Find("reply")->as_string());
  EXPECT_EQ(back.value.Find("missing"), nullptr);
  // Setting a member again keeps its place.
  v.Set("type", "campaign");
  EXPECT_EQ(v.members().front().second.as_string(), "campaign");
}

TEST(JsonTest, NumbersAndEscapesAsTheGrammarHasThem) {
  EXPECT_EQ(Read("-0.5e2").value.as_number(), -50);
  EXPECT_EQ(Read(" 123456789012 ").value.as_integer(), 123456789012);
  EXPECT_EQ(Read("\"\\u00e9\\ud83d\\ude00\\/\"").value.as_string(), "\xc3\xa9\xf0\x9f\x98\x80/");
  EXPECT_EQ(Write(Value(0.1)), "0.1");
  // The product overflows to infinity, which JSON cannot hold.
  EXPECT_EQ(Write(Value(1e300 * 1e300)), "null");
}

TEST(JsonTest, RefusesWhatIsNotJson) {
  const struct { const char* text; const char* error; } cases[] = {
      {"", "the text ends"},
      {"{\"a\":1", "',' or '}'"},
      {"{\"a\" 1}", "':'"},
      {"[1,]", "not a JSON value"},
      {"01", "leading zero"},
      {"1.", "ends in '.'"},
      {"\"ab", "not closed"},
      {"\"a\nb\"", "control byte"},
      {"\"\\ud800\"", "lone surrogate"},
      {"\"\\x\"", "unknown escape"},
      {"tru", "not a JSON value"},
      {"{} {}", "something after"},
  };
  for (const auto& c : cases) {
    const ReadResult r = Read(c.text);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
    // A refused text must not leave a half-read value behind, as "{} {}" would with its first
    // object.
    EXPECT_TRUE(r.value.is_null());
  }
  // One case on either side of the depth limit of 64; the brackets are balanced, so only the
  // nesting can be refused.
  EXPECT_NE(Read(std::string(100, '[') + std::string(100, ']')).error.find("too deep"),
            std::string::npos);
  EXPECT_EQ(Read(std::string(60, '[') + std::string(60, ']')).error, "");
}

}  // namespace
}  // namespace json
