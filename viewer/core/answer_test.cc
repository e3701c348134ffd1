#include "core/answer.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

struct AnswerCase {
  const char* line;
  bool redo;
  const char* text;
};

TEST(ParseAnswerTest, TrimsQuotesAndRefusesStrayCommas) {
  const AnswerCase cases[] = {
      {"y", false, "y"},
      {" \t y  ", false, "y"},
      {"y\t", false, "y\t"},            // only blanks are dropped at the end
      {"\"y\"", false, "y"},
      {"  \"y\"   ", false, "y"},
      {"\" y, z \"", false, " y, z "},  // a comma inside quotes is text
      {"\"open", false, "open"},        // no closing quote: to the end
      {"\"\"", false, ""},
      {"\"y\"x", true, ""},             // something after the closing quote
      {"\"y\" ,", true, ""},
      {"a,b", true, ""},
      {",", true, ""},
      {"run 2.tab", false, "run 2.tab"},
      {"a\"b,c\"", false, "a\"b,c\""},  // comma within quotes inside a word
      {"a\"b\",c", true, ""},
      {"", false, ""},
      {"   ", false, ""},
  };
  for (const AnswerCase& c : cases) {
    Answer answer = ParseAnswer(c.line);
    EXPECT_EQ(answer.redo, c.redo) << "line [" << c.line << "]";
    if (!c.redo) {
      EXPECT_EQ(answer.text, c.text) << "line [" << c.line << "]";
    }
  }
}

}  // namespace
}  // namespace tabview
