// A small JSON value with a reader and a one-line writer (RFC 8259).
// Objects keep their members in the order they were set or read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

class Value {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };

  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : type_(Type::kBool), bool_(b) {}
  Value(int v) : Value(static_cast<int64_t>(v)) {}
  Value(int64_t v) : type_(Type::kNumber), number_(static_cast<double>(v)), integer_(true) {}
  Value(double v) : type_(Type::kNumber), number_(v) {}
  Value(std::string s) : type_(Type::kString), string_(std::move(s)) {}
  Value(const char* s) : Value(std::string(s)) {}
  static Value Array() { Value v; v.type_ = Type::kArray; return v; }
  static Value Object() { Value v; v.type_ = Type::kObject; return v; }
  // A string, or null when `s` holds none.
  static Value OrNull(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::kNull; }
  bool is_number() const { return type_ == Type::kNumber; }
  bool is_string() const { return type_ == Type::kString; }
  bool is_array() const { return type_ == Type::kArray; }
  bool is_object() const { return type_ == Type::kObject; }
  // True for a number written without fraction or exponent (or made from
  // an integer): it is written back the same way.
  bool is_integer() const { return type_ == Type::kNumber && integer_; }

  bool as_bool() const { return bool_; }
  double as_number() const { return number_; }
  int64_t as_integer() const { return static_cast<int64_t>(number_); }
  const std::string& as_string() const { return string_; }

  // Arrays.
  const std::vector<Value>& items() const { return items_; }
  Value& Push(Value v) { items_.push_back(std::move(v)); return items_.back(); }

  // Objects.
  const std::vector<std::pair<std::string, Value>>& members() const { return members_; }
  // The member `key`, or nullptr (also when this is no object).
  const Value* Find(std::string_view key) const;
  // Sets member `key`, replacing one of that name in its place.
  Value& Set(std::string key, Value v);

 private:
  Type type_ = Type::kNull;
  bool bool_ = false;
  double number_ = 0;
  bool integer_ = false;
  std::string string_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;

  friend class Reader;
};

// `value` as compact JSON on one line: no blanks, strings escaped (", \,
// the control bytes), UTF-8 kept; a number that is no integer in its
// shortest form that reads back the same ("1232.0" for 1232 held as a
// fraction); NaN and infinities as null.
std::string Write(const Value& value);

struct ReadResult {
  Value value;
  std::string error;  // empty on success, else "at byte N: why"
};

// Reads one JSON document (blanks around it allowed, nothing else).
// Nesting deeper than 64 is refused; \u escapes become UTF-8 (a lone
// surrogate is an error).
ReadResult Read(std::string_view text);

}  // namespace json
