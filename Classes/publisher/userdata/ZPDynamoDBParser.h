// The player record's typed key-value wire form.
//
// Every field becomes an entry whose value names its type beside the text:
//   container (array/dictionary)  key + "_"  {"S": its JSON text, string-escaped}
//   bool-kind string              key + "_"  {"S": "true" / "false"}
//   string-kind text              key        {"S": the text; "" travels as "null"}
//   numeric-kind string           key        {"N": the text its kind made}
// A string with no kind (or a plain engine string) travels as "N" when its text
// is a JSON number and as "S" otherwise. Null values and other objects are
// left out.
//
// encode() wraps each entry as {"Value": {tag: text}} (the form the saves
// send); decode() reads key' -> {tag: value} ("User.getData"), and
// decodeWithValue() key' -> {wrapper: {tag: value}} (the saves' echoes; the
// wrapper's key is not looked at). Decoding only takes string values: an
// entry that is not a dictionary, a tag other than "N" or "S", a value that is
// not a string, or a container text that does not parse is left out, so bad
// input can only drop entries, never put junk in their place.
//
// Every text, also inside containers, comes back as it was sent: container
// texts are string-escaped on encode and unescaped (not stripped of their
// backslashes) on decode. An older text that is not a valid escaped body is
// still read by removing every backslash.
//
// All operations are static, return new autoreleased objects (never null,
// except getObjectOfString) and belong to the main thread.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace zephrin {

class ZPDynamoDBParser {
 public:
  // Plain dictionary (or null) -> typed dictionary with the "Value" level.
  static engine::Dictionary* encode(engine::Dictionary* plain);
  // Typed dictionary without the "Value" level (or null) -> plain dictionary.
  static engine::Dictionary* decode(engine::Dictionary* typed);
  // Typed dictionary with the "Value" level (or null) -> plain dictionary.
  static engine::Dictionary* decodeWithValue(engine::Dictionary* typed);

  // The container's compact JSON text, escaped as the body of a JSON string
  // (no surrounding quotes); "" for anything that is not a container.
  static std::string getStringOfObject(engine::Object* container);
  // The array or dictionary that an escaped body holds, or nullptr when it
  // holds neither.
  static engine::Object* getObjectOfString(const std::string& text);

  // text as a JSON string literal, quotes included, every quote, backslash and
  // control byte escaped. Pure; any thread.
  static std::string QuoteJSONString(const std::string& text);
  // The text that a JSON string body (without quotes) stands for; false when
  // the body holds a bare quote, a control byte or a bad escape. Pure.
  static bool UnescapeJSONString(const std::string& body, std::string* text);

 private:
  static void decodeEntry(const std::string& key, engine::Dictionary* inner, engine::Dictionary* out);
};

}  // namespace zephrin
