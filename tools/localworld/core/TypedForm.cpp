/*
 * Reads and writes the tagged values of player records, and holds the JSON text conversion that
 * other stores use too. readWrappedEntry() checks the shape of an incoming entry and uses
 * numberOf() only to validate, so the value is passed on in the form it came; bareEntry() and
 * wrappedEntry() build the two shapes back from it. integerOf() reads integers exactly where it
 * can and falls back to numberOf() for other forms.
 */
#include "core/TypedForm.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace localworld {

bool numberOf(const Json::Value& value, double& out) {
  if (value.isNumeric() && !value.isBool()) {
    out = value.asDouble();
    return std::isfinite(out);
  }
  if (!value.isString()) return false;
  const std::string text = value.asString();
  if (text.empty() || text.size() > 64) return false;
  // Decimal numbers only: strtod alone would also take "inf", "nan" and hex.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  }
  // strtod sets errno on a range error but does not clear it on success, so an old error would
  // otherwise refuse a good number. The end test refuses texts that pass the character check but
  // are no number, such as "1.2.3" or "1-2".
  errno = 0;
  char* end = nullptr;
  double parsed = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  out = parsed;
  return true;
}

bool integerOf(const Json::Value& value, int64_t& out) {
  // Tests the stored type, because isInt64() is also true for a real such as 5.0. An unsigned
  // value above the signed 64-bit range is refused.
  if (value.type() == Json::intValue || value.type() == Json::uintValue) {
    if (!value.isInt64()) return false;
    out = value.asInt64();
    return true;
  }
  if (value.isString()) {
    // Whole decimal digits are read as they are, beyond a double's precision.
    const std::string text = value.asString();
    std::size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Twenty characters fit a sign and 19 digits, enough for "-9223372036854775808".
    // "9223372036854775808" gets through here, but strtoll reports it out of range and it is
    // refused.
    bool whole = text.size() > digits && text.size() <= 20;
    for (std::size_t i = digits; whole && i < text.size(); ++i) whole = text[i] >= '0' && text[i] <= '9';
    if (whole) {
      errno = 0;
      char* end = nullptr;
      long long parsed = std::strtoll(text.c_str(), &end, 10);
      if (errno != 0 || end != text.c_str() + text.size()) return false;
      out = parsed;
      return true;
    }
  }
  // Other forms ("5.000000", 5.0, "5e2") go through a double, so only while
  // it holds every integer exactly.
  double number = 0;
  if (!numberOf(value, number)) return false;
  // The limit is 2^53; above it doubles skip integers. "5e2" becomes 500, while "5.5" differs from
  // its floor and is refused.
  if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0) return false;
  out = static_cast<int64_t>(number);
  return true;
}

// Writes out only after every check has passed, so a refused entry leaves it as it was.
bool readWrappedEntry(const Json::Value& wrapped, TypedEntry& out, std::string& why) {
  if (!wrapped.isObject() || wrapped.size() != 1 || !wrapped.isMember("Value")) {
    why = "expected {\"Value\": {tag: value}}";
    return false;
  }
  const Json::Value& inner = wrapped["Value"];
  if (!inner.isObject() || inner.size() != 1) {
    why = "expected one tag under \"Value\"";
    return false;
  }
  const std::string tag = inner.getMemberNames().front();
  const Json::Value& value = inner[tag];
  if (tag == "S") {
    if (!value.isString()) {
      why = "an \"S\" value must be a text";
      return false;
    }
  } else if (tag == "N") {
    // The parsed number is dropped on purpose: "1250.000000" must stay that text, not become 1250.
    double number = 0;
    if (!numberOf(value, number)) {
      why = "an \"N\" value must be a number";
      return false;
    }
  } else {
    why = "unknown tag \"" + tag + "\"";
    return false;
  }
  out.tag = tag;
  out.value = value;
  return true;
}

Json::Value bareEntry(const TypedEntry& entry) {
  Json::Value bare(Json::objectValue);
  bare[entry.tag] = entry.value;
  return bare;
}

Json::Value wrappedEntry(const TypedEntry& entry) {
  Json::Value wrapped(Json::objectValue);
  wrapped["Value"] = bareEntry(entry);
  return wrapped;
}

std::string formatReal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", value);
  return buf;
}

std::string formatInteger(int64_t value) { return std::to_string(value); }

std::string compactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

bool parseJson(const std::string& text, Json::Value& out, std::string* why) {
  Json::CharReaderBuilder builder;
  // strictMode() fills in the settings, strictRoot among them, so the changes below must come
  // after it.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  // Any value at the top level; a key given twice is refused rather than
  // silently resolved one way.
  builder["strictRoot"] = false;
  builder["rejectDupKeys"] = true;
  builder["stackLimit"] = 200;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool ok = false;
  try {
    ok = reader->parse(text.data(), text.data() + text.size(), &out, &errors);
  } catch (const std::exception& e) {  // the reader throws when nesting passes the stack limit
    errors = e.what();
  }
  if (!ok && why) *why = errors;
  return ok;
}

}  // namespace localworld
