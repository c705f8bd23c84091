// The framework string and the text helpers every component uses.
//
// QNDString is an engine string that remembers what kind of value its text was
// made from (bool, int, float, double, long, unsigned, string, long long, or
// none). The JSON writer (QNDJSONParser) reads the kind to decide whether the
// text is quoted. Texts are never cut at any length.
//
// Threads: the helpers that return std::string or bool are pure and may run on
// any thread. Everything that returns an engine object (the create*
// constructors, the engine-string twins, componentsSeparatedByString)
// autoreleases it into the pool that the main thread drains: call those on the
// main thread. Elsewhere build a string with `new` and release it yourself.
#pragma once

#include <sstream>
#include <string>

#include "engine/Array.h"
#include "engine/String.h"

namespace quandor {

class QNDString : public engine::String {
 public:
  // The kind a text was made from. None is the kind of a string made from
  // plain text or a format.
  enum class Kind { None, Bool, Int, Float, Double, Long, Unsigned, String, LongLong };

  QNDString() = default;
  // A string of that text with no kind (count one, owned by the caller).
  explicit QNDString(std::string text, Kind kind = Kind::None);

  // Each returns a new, autoreleased string holding the value's text with the
  // matching kind:
  static QNDString* createWithBool(bool flag);                  // "1" or "0"
  static QNDString* createWithInt(int value);                   // "%d"
  static QNDString* createWithUInt(unsigned value);             // "%u"
  static QNDString* createWithFloat(float value);               // "%f", six decimals
  static QNDString* createWithDouble(double value);             // "%lf", six decimals
  static QNDString* createWithLong(long value);                 // "%ld"
  static QNDString* createWithLongLong(long long value);        // "%lld"
  static QNDString* createWithString(const std::string& text);  // the text, kind string
  // printf-style formatting, kind none. The result is as long as it needs to
  // be; an invalid format gives "". Never pass outside text as the format.
  static QNDString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

  Kind kind() const { return kind_; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isInt() const { return kind_ == Kind::Int; }
  bool isFloat() const { return kind_ == Kind::Float; }
  bool isDouble() const { return kind_ == Kind::Double; }
  bool isLong() const { return kind_ == Kind::Long; }
  bool isUnsigned() const { return kind_ == Kind::Unsigned; }
  bool isString() const { return kind_ == Kind::String; }
  bool isLongLong() const { return kind_ == Kind::LongLong; }

  // The text.
  const std::string& stringValue() const { return text(); }
  // The text read as a decimal integer the C library's way (leading blanks
  // skipped, reading stops at the first non-digit, clamped on overflow); 0 for
  // a text without a leading number.
  long long LongLongValue() const;
  long longValue() const;

  // A new string (count one) with the same text and kind.
  engine::Object* copy() const override;

  // ---- Text operations: each returns a new text or a bool; none changes its
  // arguments.

  static std::string stringByAppendingString(const std::string& a, const std::string& b);
  // Without the last / first byte; "" for "".
  static std::string stringByRemovingLastIndex(const std::string& text);
  static std::string stringByRemovingFirstIndex(const std::string& text);
  // Byte-for-byte equality.
  static bool isEqualToString(const std::string& a, const std::string& b);
  // Equality after upper-casing ASCII letters.
  static bool caseInsensitiveCompare(const std::string& a, const std::string& b);
  // ASCII letters converted; every other byte unchanged.
  static std::string toUpper(const std::string& text);
  static std::string toLower(const std::string& text);
  // True when any byte is an ASCII letter.
  static bool hasAlpha(const std::string& text);
  // An empty prefix or suffix gives true; one longer than the text gives false.
  static bool hasPrefix(const std::string& text, const std::string& prefix);
  static bool hasSuffix(const std::string& text, const std::string& suffix);
  // Every occurrence of find replaced, searching on after each inserted
  // replacement (so a replacement holding find is never searched again). An
  // empty find returns the text unchanged.
  static std::string replaceString(const std::string& text, const std::string& find,
                                   const std::string& replacement);
  // The pieces between separators, the last piece added even when empty
  // ("a,b," gives a, b, ""; "" gives one empty piece). An empty separator
  // gives the whole text as the one piece. Autoreleased array of engine strings.
  static engine::Array* componentsSeparatedByString(const std::string& text, const std::string& separator);

  // Path names. Only the last separator character of the whole text counts:
  // "/" or "\" for components, "." for extensions (so the extension of
  // a/b.c/d is c/d). When the text holds no such character each of these
  // returns the whole text.
  static std::string getLastPathComponent(const std::string& path);  // after the last separator
  static std::string getStringByRemovingLastPathComponent(const std::string& path);  // before it
  static std::string getFileExtensionFromPath(const std::string& path);              // after the last "."
  static std::string getStringByDeletingPathExtension(const std::string& path);      // before it

  // Twins over engine strings. A null argument counts as "". Each returns a new
  // autoreleased plain engine string (or array of them).
  static engine::String* GetLastPathComponent(const engine::String* path);
  static engine::String* GetStringByRemovingLastPathComponent(const engine::String* path);
  static engine::String* GetFileExtensionFromPath(const engine::String* path);
  static engine::String* GetStringByDeletingPathExtension(const engine::String* path);
  static engine::String* GetStringByReplacingOccuranceOfString(const engine::String* text,
                                                               const engine::String* find,
                                                               const engine::String* replacement);
  static engine::Array* componentsSeparatedByString(const engine::String* text,
                                                    const engine::String* separator);

 private:
  Kind kind_ = Kind::None;
};

// The value written by a default-configured output string stream: integers in
// decimal, floats and doubles with 6 significant digits in the shorter of fixed
// or exponent form (0.5, 1.23457e+06). A C string is copied.
template <class T>
std::string NumberToString(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// One value of type T (int or float) read from an input string stream over the
// text: leading blanks skipped, reading stops at the first character that cannot
// continue the number. 0 when nothing could be read ("12abc" gives 12, "abc" 0).
template <class T>
T StringToNumber(const std::string& text) {
  std::istringstream in(text);
  T value{};
  in >> value;  // a failed read leaves 0
  return value;
}

}  // namespace quandor
