/*
 * Turns a player record into type-tagged text entries and back. Encoding picks a tag for each
 * value, turning nested containers into one escaped JSON string; both decoders feed a shared entry
 * reader that undoes this and differ only in how many levels they unwrap. The trailing underscore
 * on a key is the link between the directions: the writer adds it to containers and booleans, and
 * the reader uses it to decide whether to look inside the text. The string unescaper here is
 * strict, and reading a container falls back to a looser route when the strict one gives no
 * container.
 */
#include "publisher/userdata/ZPDynamoDBParser.h"

#include <cstdio>

#include "engine/Array.h"
#include "engine/String.h"
#include "engine/TextCodec.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"

namespace zephrin {

using quandor::QNDJSONParser;
using quandor::QNDString;

namespace {

const char* const kValue = "Value";
const char* const kNumber = "N";
const char* const kText = "S";
const char* const kNullText = "null";

// A null pointer gives false, because dynamic_cast of null is null; getObjectOfString relies on
// this when parsing produced nothing.
bool isContainer(engine::Object* o) {
  return dynamic_cast<engine::Array*>(o) != nullptr || dynamic_cast<engine::Dictionary*>(o) != nullptr;
}

// A JSON number: -?digits(.digits)?([eE][+-]?digits)?
bool isJSONNumber(const std::string& t) {
  std::size_t i = 0, n = t.size();
  // Consumes a run of digits and reports whether there was at least one, so "-", "1." and "2e" all
  // fail.
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i > start;
  };
  if (i < n && t[i] == '-') ++i;
  if (!digits()) return false;
  if (i < n && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // The whole text must be used up: "-1.5e3" ends at i == 6 and passes, while "12abc" stops at i
  // == 2 and is treated as text.
  return i == n;
}

engine::Dictionary* wrap(const char* tag, const std::string& text) {
  engine::Dictionary* inner = engine::Dictionary::create();
  inner->setObject(QNDString::createWithString(text), tag);
  engine::Dictionary* outer = engine::Dictionary::create();
  outer->setObject(inner, kValue);
  return outer;
}

// The -1 for a character that is no hex digit is what readHex4 tests to reject the escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picks the shortest UTF-8 form by range, six payload bits per continuation byte. For example
// 0x20AC falls in the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string* out, unsigned cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool readHex4(const std::string& s, std::size_t at, unsigned* value) {
  // The length is checked before any character is read, and *value is written only once all four
  // digits are valid.
  if (at + 4 > s.size()) return false;
  unsigned v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    int h = hexValue(s[at + k]);
    if (h < 0) return false;
    v = v * 16 + static_cast<unsigned>(h);
  }
  *value = v;
  return true;
}

}  // namespace

std::string ZPDynamoDBParser::QuoteJSONString(const std::string& text) { return engine::quoteJson(text); }

bool ZPDynamoDBParser::UnescapeJSONString(const std::string& body, std::string* text) {
  // The result is built in a local, so *text keeps its old content when a bad escape makes the
  // function return false midway.
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative where char is signed and get
    // rejected as control bytes below.
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '"' || c < 0x20) return false;
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A backslash as the last character has nothing to escape, so the body is invalid.
    if (++i >= body.size()) return false;
    switch (body[i]) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '/':
        out.push_back('/');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        unsigned cp = 0;
        if (!readHex4(body, i + 1, &cp)) return false;
        // Leaves i on the last hex digit; the loop's own ++i then moves past it.
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          unsigned low = 0;
          if (i + 2 < body.size() && body[i + 1] == '\\' && body[i + 2] == 'u' &&
              readHex4(body, i + 3, &low) && low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            // Skips the second escape as well: backslash, u and four digits.
            i += 6;
          } else {
            return false;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return false;
        }
        appendUtf8(&out, cp);
        break;
      }
      default:
        return false;
    }
  }
  *text = std::move(out);
  return true;
}

std::string ZPDynamoDBParser::getStringOfObject(engine::Object* container) {
  if (!isContainer(container)) return "";
  std::string quoted = QuoteJSONString(QNDJSONParser::GetJsonString(container));
  // Drops the first and last characters, the quotes of the literal, since the text travels as a
  // bare body.
  return quoted.substr(1, quoted.size() - 2);
}

engine::Object* ZPDynamoDBParser::getObjectOfString(const std::string& text) {
  std::string json;
  engine::Object* parsed = nullptr;
  if (UnescapeJSONString(text, &json)) parsed = QNDJSONParser::ParseData(json);
  // Also reached when unescaping failed, as parsed is then still null. A plain {"a":1} takes this
  // route: its bare quotes are refused above, and it parses below.
  if (!isContainer(parsed)) {
    // Texts written before container texts were escaped: strip the backslashes.
    std::string stripped;
    stripped.reserve(text.size());
    for (char c : text)
      if (c != '\\') stripped.push_back(c);
    parsed = QNDJSONParser::ParseData(stripped);
  }
  return isContainer(parsed) ? parsed : nullptr;
}

engine::Dictionary* ZPDynamoDBParser::encode(engine::Dictionary* plain) {
  engine::Dictionary* out = engine::Dictionary::create();
  if (!plain) return out;
  for (const auto& [key, value] : *plain) {
    if (!value) continue;
    if (isContainer(value)) {
      out->setObject(wrap(kText, getStringOfObject(value)), key + "_");
      continue;
    }
    // A plain engine string passes this cast but not the QNDString one below, so it counts as
    // Kind::None and its text decides the tag.
    auto* text = dynamic_cast<engine::String*>(value);
    if (!text) continue;  // not a value the record holds
    auto* typed = dynamic_cast<QNDString*>(value);
    QNDString::Kind kind = typed ? typed->kind() : QNDString::Kind::None;
    if (kind == QNDString::Kind::Bool) {
      out->setObject(wrap(kText, text->boolValue() ? "true" : "false"), key + "_");
    } else if (kind == QNDString::Kind::String ||
               (kind == QNDString::Kind::None && !isJSONNumber(text->text()))) {
      out->setObject(wrap(kText, text->text().empty() ? kNullText : text->text()), key);
    } else {
      out->setObject(wrap(kNumber, text->text()), key);
    }
  }
  return out;
}

void ZPDynamoDBParser::decodeEntry(const std::string& key, engine::Dictionary* inner,
                                   engine::Dictionary* out) {
  if (!inner) return;
  for (const auto& [tag, value] : *inner) {
    auto* text = dynamic_cast<engine::String*>(value);
    if (!text) continue;
    if (tag == kNumber) {
      out->setObject(value, key);
    } else if (tag == kText) {
      const std::string& t = text->text();
      // Exactly one underscore is removed, so "flags_" is stored as "flags". Keys without one
      // never have their text parsed as a container.
      if (!key.empty() && key.back() == '_') {
        std::string name = key.substr(0, key.size() - 1);
        // Escaping leaves a leading bracket or brace as it is, so the first character tells a
        // container from "true" or "false" before unescaping.
        if (!t.empty() && (t[0] == '[' || t[0] == '{')) {
          if (engine::Object* container = getObjectOfString(t)) out->setObject(container, name);
        } else if (t == kNullText) {
          out->setObject(QNDString::createWithString(""), name);
        } else {
          out->setObject(value, name);
        }
      } else {
        out->setObject(t == kNullText ? QNDString::createWithString("") : value, key);
      }
    }
  }
}

engine::Dictionary* ZPDynamoDBParser::decode(engine::Dictionary* typed) {
  engine::Dictionary* out = engine::Dictionary::create();
  if (!typed) return out;
  // A value that is not a dictionary is passed on as null, which decodeEntry ignores.
  for (const auto& [key, value] : *typed) decodeEntry(key, dynamic_cast<engine::Dictionary*>(value), out);
  return out;
}

engine::Dictionary* ZPDynamoDBParser::decodeWithValue(engine::Dictionary* typed) {
  engine::Dictionary* out = engine::Dictionary::create();
  if (!typed) return out;
  for (const auto& [key, value] : *typed) {
    auto* wrapper = dynamic_cast<engine::Dictionary*>(value);
    if (!wrapper) continue;
    for (const auto& entry : *wrapper) decodeEntry(key, dynamic_cast<engine::Dictionary*>(entry.second), out);
  }
  return out;
}

}  // namespace zephrin
