// The typed key-value form in which player records travel and are stored.
//
// A stored entry is {tag: value}: tag "N" for a number, "S" for a text. On the
// wire the saves wrap it once more as {"Value": {tag: value}}. A number's value
// may arrive as a JSON text ("1250.000000") or a bare JSON number; both are
// kept exactly as they came, so ids, versions and numbers travel back as the
// texts they were.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace localworld {

struct TypedEntry {
  std::string tag;    // "N" or "S"
  Json::Value value;  // a JSON string, or for "N" also a JSON number
};

// Reads {"Value": {tag: value}}. false with a reason when it has another shape,
// another tag, more than one member, or an "N" value that is not a number.
bool readWrappedEntry(const Json::Value& wrapped, TypedEntry& out, std::string& why);

// {tag: value} and {"Value": {tag: value}}.
Json::Value bareEntry(const TypedEntry& entry);
Json::Value wrappedEntry(const TypedEntry& entry);

// The number a value carries: a finite JSON number, or a JSON text that is a
// whole decimal number ("12", "-3.5", "1250.000000"). false otherwise.
bool numberOf(const Json::Value& value, double& out);

// Integral numbers: JSON integers and texts of decimal digits exactly, within
// the 64-bit range; other forms ("5.000000", 5.0) within the range a double
// holds exactly. false otherwise.
bool integerOf(const Json::Value& value, int64_t& out);

// Texts in the forms the client writes its kinds: "%f" for doubles, "%lld".
std::string formatReal(double value);
std::string formatInteger(int64_t value);

// Compact JSON text of a value (no trailing line feed), and its parse.
std::string compactJson(const Json::Value& value);
bool parseJson(const std::string& text, Json::Value& out, std::string* why = nullptr);

}  // namespace localworld
