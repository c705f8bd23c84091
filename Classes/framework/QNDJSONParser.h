// JSON text to engine containers and back.
//
// Parsing (jsoncpp's reader: comments allowed, any value at the top level, text
// after the first complete value ignored) gives:
//   object -> engine::Dictionary, members inserted in ascending byte order of key
//             (keys hold the decoded text);
//   array  -> engine::Array, elements in order;
//   scalar -> QNDString with a kind:
//     true/false                    "1"/"0"                 Bool
//     real number                   "%lf" (six decimals)    Double
//     integer fitting a 32-bit int  "%d"                    Int
//     integer 2^31 .. 2^32-7        its decimal digits      Unsigned
//     string                        its JSON-escaped body   String
//     null                          ""                      String
//   A number is real when its text holds ".", "e", "E" or "+", or a "-" after
//   the first character, and also when it is at least 2^32-6, or at most
//   -(2^31-8), or beyond 64 bits. A string's text keeps its escapes: \" \\ \b \f
//   \n \r \t, and \u00XX (upper-case hex) for every other byte below 0x20;
//   UTF-8 bytes pass unchanged.
//
// Writing (compact, no spaces or line breaks) follows each dictionary's own
// (insertion) order and each array's order:
//   - keys are written quoted with every double quote, backslash and control
//     byte escaped;
//   - a Bool-kind string is true unless its text is "", "0" or "false";
//   - a String-kind text is written quoted; escapes already in it are kept as
//     they are (parsed texts come back byte for byte), and a bare double quote,
//     a backslash that starts no escape, or a control byte is escaped, so the
//     output is always valid JSON;
//   - every other string (numeric kinds, no kind, plain engine strings) is
//     written unquoted when its text is a JSON number, true, false or null, and
//     otherwise quoted like a String-kind text;
//   - any other kind of engine object is written as null.
//
// Threads: parse on the main thread. Every parsed object is autoreleased into
// the pool that the main thread drains, so on another thread a drain could free
// a tree while it is being built or read. Writing is pure and may run on any
// thread for a tree that no other thread changes meanwhile.
#pragma once

#include <json/forwards.h>

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/String.h"
#include "framework/QNDString.h"

namespace quandor {

class QNDJSONParser {
 public:
  // The converted tree of the text (autoreleased), or nullptr when the text
  // does not parse (empty, malformed, nested deeper than 1000 levels).
  static engine::Object* ParseData(const std::string& text);

  // One parsed value converted as above; never null. Autoreleased.
  static engine::Object* CheckAndCreateJSON(const Json::Value& value);
  // The three kinds; each expects a value of its kind (CreateDictionary of a
  // non-object gives an empty dictionary, CreateArray of a non-array an empty
  // array, CreateObject of a container the string "").
  static engine::Dictionary* CreateDictionary(const Json::Value& value);
  static engine::Array* CreateArray(const Json::Value& value);
  static QNDString* CreateObject(const Json::Value& value);

  // The compact JSON text of the object; "" for null.
  static std::string GetJsonString(engine::Object* object);

  // The writer's helpers: text followed by the object's JSON text.
  // GetJsonStringForObject dispatches on the kind and returns "" for null.
  static std::string GetJsonStringForObject(engine::Object* object, std::string text);
  static std::string GetJsonStringForDictionary(engine::Dictionary* dictionary, std::string text);
  static std::string GetJsonStringForArray(engine::Array* array, std::string text);
  static std::string GetJsonStringForString(engine::String* string, std::string text);
};

}  // namespace quandor
