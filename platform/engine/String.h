// The engine string: one UTF-8 text, immutable in its public use. Subclassable
// (the framework's string derives from it). Never cut at any length.
#pragma once

#include <string>

#include "engine/Object.h"

namespace engine {

class String : public Object {
 public:
  String() = default;
  explicit String(std::string text) : text_(std::move(text)) {}

  // A new, autoreleased string.
  static String* create(const std::string& text);
  // printf-style; the result is as long as it needs to be.
  static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

  const std::string& text() const { return text_; }
  const char* getCString() const { return text_.c_str(); }
  std::size_t length() const { return text_.size(); }

  // Leading number of the text as strtol/strtod read it; 0 when there is none.
  int intValue() const;
  long long longLongValue() const;
  float floatValue() const;
  double doubleValue() const;
  // False for "", "0" and "false"; true otherwise.
  bool boolValue() const;

  int compare(const std::string& other) const { return text_.compare(other); }
  bool isEqual(const Object* other) const override;
  Object* copy() const override;

 protected:
  void setText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace engine
