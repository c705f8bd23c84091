#include "framework/QNDJSONParser.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/TextCodec.h"

namespace quandor {

namespace {

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the valid JSON escape that starts at text[i] (a backslash), or 0.
std::size_t escapeLength(const std::string& text, std::size_t i) {
  if (i + 1 >= text.size()) return 0;
  switch (text[i + 1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return 2;
    case 'u':
      if (i + 5 < text.size() && isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) &&
          isHex(text[i + 5]))
        return 6;
      return 0;
    default:
      return 0;
  }
}

// A text that may already hold JSON escapes (parsed texts do) to a valid JSON
// string body: escapes are kept, everything else that JSON forbids is escaped.
void appendJsonSafe(const std::string& text, std::string& out) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!needsEscape(c)) continue;
    if (c == '\\') {
      std::size_t n = escapeLength(text, i);
      if (n) {
        i += n - 1;
        continue;
      }
    }
    out.append(text, from, i - from);
    engine::appendJsonEscaped(out, std::string_view(text).substr(i, 1));
    from = i + 1;
  }
  out.append(text, from, std::string::npos);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when the whole text is one JSON number.
bool isJsonNumber(const std::string& t) {
  std::size_t i = 0, n = t.size();
  if (i < n && t[i] == '-') ++i;
  if (i >= n) return false;
  if (t[i] == '0') {
    ++i;
  } else if (isDigit(t[i])) {
    while (i < n && isDigit(t[i])) ++i;
  } else {
    return false;
  }
  if (i < n && t[i] == '.') {
    ++i;
    if (i >= n || !isDigit(t[i])) return false;
    while (i < n && isDigit(t[i])) ++i;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= n || !isDigit(t[i])) return false;
    while (i < n && isDigit(t[i])) ++i;
  }
  return i == n;
}

bool isJsonLiteral(const std::string& t) {
  return t == "true" || t == "false" || t == "null" || isJsonNumber(t);
}

void appendQuoted(const std::string& text, std::string& out) {
  out += '"';
  appendJsonSafe(text, out);
  out += '"';
}

void appendString(const engine::String* s, std::string& out) {
  const std::string& text = s->text();
  auto* framework = dynamic_cast<const QNDString*>(s);
  if (framework && framework->isBool()) {
    out += s->boolValue() ? "true" : "false";
  } else if (framework && framework->isString()) {
    appendQuoted(text, out);
  } else if (isJsonLiteral(text)) {
    out += text;
  } else {
    // A number kind whose text is no JSON number ("nan", "") or a plain text:
    // quoted, so that the document stays readable.
    appendQuoted(text, out);
  }
}

void appendObject(engine::Object* object, std::string& out);

void appendDictionary(const engine::Dictionary* dictionary, std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& entry : *dictionary) {
    if (!first) out += ',';
    first = false;
    out += '"';
    engine::appendJsonEscaped(out, entry.first);
    out += "\":";
    appendObject(entry.second, out);
  }
  out += '}';
}

void appendArray(const engine::Array* array, std::string& out) {
  out += '[';
  bool first = true;
  for (engine::Object* element : *array) {
    if (!first) out += ',';
    first = false;
    appendObject(element, out);
  }
  out += ']';
}

void appendObject(engine::Object* object, std::string& out) {
  if (auto* s = dynamic_cast<engine::String*>(object))
    appendString(s, out);
  else if (auto* d = dynamic_cast<engine::Dictionary*>(object))
    appendDictionary(d, out);
  else if (auto* a = dynamic_cast<engine::Array*>(object))
    appendArray(a, out);
  else
    out += "null";  // null or a kind the writer does not know; keeps the text valid
}

QNDString* autoreleased(QNDString* s) {
  s->autorelease();
  return s;
}

// The kind of an integer as a reader with 32-bit accumulation saw it: it read
// the number as real once the value so far reached a tenth of 2^32-1 (or of
// 2^31 for a negative number) before another digit.
QNDString* integerString(const Json::Value& value) {
  if (!value.isInt64()) return nullptr;  // beyond 64 bits signed: real
  const int64_t v = value.asInt64();
  if (v >= 4294967290LL || v <= -2147483640LL) return nullptr;
  if (v > INT32_MAX) return autoreleased(new QNDString(std::to_string(v), QNDString::Kind::Unsigned));
  return autoreleased(new QNDString(std::to_string(v), QNDString::Kind::Int));
}

QNDString* realString(double v) {
  char buf[400];  // "%lf" of the largest double needs 316
  int n = std::snprintf(buf, sizeof buf, "%lf", v);
  return autoreleased(
      new QNDString(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), QNDString::Kind::Double));
}

}  // namespace

engine::Object* QNDJSONParser::ParseData(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  builder["allowTrailingCommas"] = false;
  builder["strictRoot"] = false;
  builder["failIfExtra"] = false;
  builder["stackLimit"] = 1000;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;  // the reader throws when nesting exceeds its stack limit
  }
  return CheckAndCreateJSON(root);
}

engine::Object* QNDJSONParser::CheckAndCreateJSON(const Json::Value& value) {
  switch (value.type()) {
    case Json::objectValue:
      return CreateDictionary(value);
    case Json::arrayValue:
      return CreateArray(value);
    default:
      return CreateObject(value);
  }
}

engine::Dictionary* QNDJSONParser::CreateDictionary(const Json::Value& value) {
  engine::Dictionary* dictionary = engine::Dictionary::create();
  if (!value.isObject()) return dictionary;
  // jsoncpp keeps members in ascending byte order of their keys.
  for (auto it = value.begin(); it != value.end(); ++it)
    dictionary->setObject(CheckAndCreateJSON(*it), it.name());
  return dictionary;
}

engine::Array* QNDJSONParser::CreateArray(const Json::Value& value) {
  engine::Array* array = engine::Array::create();
  if (!value.isArray()) return array;
  for (const Json::Value& element : value) array->addObject(CheckAndCreateJSON(element));
  return array;
}

QNDString* QNDJSONParser::CreateObject(const Json::Value& value) {
  switch (value.type()) {
    case Json::booleanValue:
      return autoreleased(new QNDString(value.asBool() ? "1" : "0", QNDString::Kind::Bool));
    case Json::intValue:
    case Json::uintValue:
      if (QNDString* s = integerString(value)) return s;
      return realString(value.asDouble());
    case Json::realValue:
      return realString(value.asDouble());
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      std::string body;
      if (begin)
        engine::appendJsonEscaped(body, std::string_view(begin, static_cast<std::size_t>(end - begin)));
      return autoreleased(new QNDString(std::move(body), QNDString::Kind::String));
    }
    default:  // null (and containers, which have their own constructors)
      return autoreleased(new QNDString(std::string(), QNDString::Kind::String));
  }
}

std::string QNDJSONParser::GetJsonString(engine::Object* object) {
  if (!object) return std::string();
  std::string out;
  appendObject(object, out);
  return out;
}

std::string QNDJSONParser::GetJsonStringForObject(engine::Object* object, std::string text) {
  if (!object) return std::string();
  appendObject(object, text);
  return text;
}

std::string QNDJSONParser::GetJsonStringForDictionary(engine::Dictionary* dictionary, std::string text) {
  if (dictionary) appendDictionary(dictionary, text);
  return text;
}

std::string QNDJSONParser::GetJsonStringForArray(engine::Array* array, std::string text) {
  if (array) appendArray(array, text);
  return text;
}

std::string QNDJSONParser::GetJsonStringForString(engine::String* string, std::string text) {
  if (string) appendString(string, text);
  return text;
}

}  // namespace quandor
