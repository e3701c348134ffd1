/*
 * Turns a Value tree into JSON text and JSON text back into such a tree. Writing walks the tree
 * recursively and appends to one output string. Reading moves a single position over the text:
 * ReadValue picks a reader by the next byte, and the array and object readers call it again one
 * level deeper. The first failure is recorded and passed up as false, and ReadDocument then
 * replaces the partly built tree with null.
 */
#include "json/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/utf8.h"

namespace json {

// Scans in stored order, so with a repeated name, which ReadObject keeps, the first one wins. The
// pointer goes into members_, and adding a member may invalidate it.
const Value* Value::Find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

// Turns the Value into an object whatever it was before. The returned reference points into
// members_, so use it before the next Set that adds a name, which may move the members.
Value& Value::Set(std::string key, Value v) {
  type_ = Type::kObject;
  for (auto& [name, value] : members_) {
    if (name == key) return value = std::move(v);
  }
  members_.emplace_back(std::move(key), std::move(v));
  return members_.back().second;
}

namespace {

void WriteString(std::string_view s, std::string* out) {
  out->push_back('"');
  for (const char c : s) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass for control
    // bytes in the test against 0x20.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (c == '\n') {
      *out += "\\n";
    } else if (c == '\r') {
      *out += "\\r";
    } else if (c == '\t') {
      *out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      char text[8];
      std::snprintf(text, sizeof text, "\\u%04x", u);
      *out += text;
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

void WriteNumber(const Value& v, std::string* out) {
  const double d = v.as_number();
  if (!std::isfinite(d)) {
    *out += "null";
    return;
  }
  char text[32];
  // 9007199254740992 is 2^53: below it a double holds each integer exactly and the cast to int64_t
  // cannot overflow. Whole numbers from there on take the path for fractions below.
  if (v.is_integer() && std::fabs(d) < 9.007199254740992e15) {
    const auto r = std::to_chars(text, text + sizeof text, static_cast<int64_t>(d));
    out->append(text, r.ptr);
    return;
  }
  const auto r = std::to_chars(text, text + sizeof text, d);
  const std::string_view written(text, static_cast<size_t>(r.ptr - text));
  *out += written;
  // 1232 gets ".0" so that it reads back as no integer; 1441.4 and 1e+300 already show that by the
  // point or the exponent.
  if (written.find_first_of(".en") == std::string_view::npos) *out += ".0";
}

void WriteValue(const Value& v, std::string* out) {
  switch (v.type()) {
    case Value::Type::kNull: *out += "null"; break;
    case Value::Type::kBool: *out += v.as_bool() ? "true" : "false"; break;
    case Value::Type::kNumber: WriteNumber(v, out); break;
    case Value::Type::kString: WriteString(v.as_string(), out); break;
    case Value::Type::kArray: {
      out->push_back('[');
      bool first = true;
      for (const Value& item : v.items()) {
        if (!first) out->push_back(',');
        first = false;
        WriteValue(item, out);
      }
      out->push_back(']');
      break;
    }
    case Value::Type::kObject: {
      out->push_back('{');
      bool first = true;
      for (const auto& [name, item] : v.members()) {
        if (!first) out->push_back(',');
        first = false;
        WriteString(name, out);
        out->push_back(':');
        WriteValue(item, out);
      }
      out->push_back('}');
      break;
    }
  }
}

// Bounds the recursion of the reader, and so its use of the call stack. The outermost value is at
// depth 0, and each array or object adds one for what it holds.
constexpr int kMaxDepth = 64;

}  // namespace

std::string Write(const Value& value) {
  std::string out;
  WriteValue(value, &out);
  return out;
}

// A recursive-descent reader over one document; the first error stops it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ReadResult ReadDocument() {
    ReadResult result;
    Blanks();
    // On failure the error is already recorded, so this branch has nothing to do. Otherwise the
    // comma first skips the blanks and then compares: for "{} {}" the value ends at 2, the blanks
    // at 3, and the error is "at byte 3: something after the value".
    if (!ReadValue(&result.value, 0)) {
    } else if (Blanks(), pos_ != text_.size()) {
      Fail("something after the value");
    }
    if (!error_.empty()) {
      result.value = Value();
      result.error = "at byte " + std::to_string(pos_) + ": " + error_;
    }
    return result;
  }

 private:
  bool Fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  void Blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  // substr clips at the end of the text, so a cut-off "tru" just compares unequal. What follows
  // the word is left to the caller: in "truex" the x is refused by ReadDocument.
  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("not a JSON value");
    pos_ += word.size();
    return true;
  }

  bool ReadValue(Value* out, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deep");
    if (pos_ >= text_.size()) return Fail("the text ends where a value should be");
    switch (text_[pos_]) {
      case '{': return ReadObject(out, depth);
      case '[': return ReadArray(out, depth);
      case '"': out->type_ = Value::Type::kString; return ReadString(&out->string_);
      case 't': *out = Value(true); return Word("true");
      case 'f': *out = Value(false); return Word("false");
      case 'n': *out = Value(); return Word("null");
      // Everything else counts as a number, which is why ReadNumber reports "not a JSON value"
      // when it finds no digit.
      default: return ReadNumber(out);
    }
  }

  bool ReadObject(Value* out, int depth) {
    *out = Value::Object();
    ++pos_;
    Blanks();
    // An empty object is settled before the loop, since after a comma the loop insists on a name:
    // {"a":1,} is refused.
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      Blanks();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("a member name should be here");
      std::string name;
      if (!ReadString(&name)) return false;
      Blanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("':' should be here");
      ++pos_;
      Blanks();
      Value item;
      if (!ReadValue(&item, depth + 1)) return false;
      out->members_.emplace_back(std::move(name), std::move(item));
      Blanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
      return Fail("',' or '}' should be here");
    }
  }

  bool ReadArray(Value* out, int depth) {
    *out = Value::Array();
    ++pos_;
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      Blanks();
      Value item;
      if (!ReadValue(&item, depth + 1)) return false;
      out->items_.push_back(std::move(item));
      Blanks();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
      return Fail("',' or ']' should be here");
    }
  }

  // Leaves pos_ after the four digits. Each digit shifts the earlier ones up by four bits: 00e9
  // gives 0, 0, 0xe, 0xe9.
  bool Hex4(uint32_t* cp) {
    if (pos_ + 4 > text_.size()) return Fail("a \\u escape is cut short");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
      else return Fail("a \\u escape holds a non-hex digit");
    }
    *cp = v;
    return true;
  }

  bool ReadString(std::string* out) {
    ++pos_;  // the quote
    for (;;) {
      if (pos_ >= text_.size()) return Fail("a string is not closed");
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control byte in a string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return Fail("a string is not closed");
      const char e = text_[pos_++];
      switch (e) {
        case '"': case '\\': case '/': out->push_back(e); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xdc00 && cp < 0xe000) return Fail("a lone surrogate");
          if (cp >= 0xd800 && cp < 0xdc00) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u") return Fail("a lone surrogate");
            pos_ += 2;
            if (!Hex4(&low)) return false;
            if (low < 0xdc00 || low >= 0xe000) return Fail("a lone surrogate");
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          }
          base::AppendUtf8(cp, out);
          break;
        }
        default: return Fail("an unknown escape in a string");
      }
    }
  }

  bool ReadNumber(Value* out) {
    const size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    const size_t int_start = pos_;
    const size_t whole = digits();
    if (whole == 0) return Fail("not a JSON value");
    if (whole > 1 && text_[int_start] == '0') return Fail("a number with a leading zero");
    bool integer = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      integer = false;
      if (digits() == 0) return Fail("a number ends in '.'");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      integer = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) return Fail("a number's exponent has no digits");
    }
    double d = 0;
    // from_chars ignores the locale, but it would also take forms that JSON lacks, such as "inf",
    // so the grammar is checked above and only the checked span is passed. 1e999 fails here.
    const auto r = std::from_chars(text_.data() + start, text_.data() + pos_, d);
    if (r.ec != std::errc()) return Fail("a number out of range");
    *out = Value(d);
    // From 2^53 on, the double may be a rounded one: 9007199254740993 is held as 9007199254740992.
    // Such a number is not marked as an integer.
    out->integer_ = integer && std::fabs(d) < 9.007199254740992e15;
    return true;
  }

  std::string_view text_;
  // The next unread byte; never beyond the size of text_, which the substr calls rely on, as they
  // throw past the end.
  size_t pos_ = 0;
  std::string error_;
};

ReadResult Read(std::string_view text) { return Reader(text).ReadDocument(); }

}  // namespace json
