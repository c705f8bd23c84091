/*
 * Builds text objects tagged with the kind of value they came from, and offers text and path
 * helpers on plain strings. The factories turn a value into text and pass it through one helper
 * that creates the autoreleased object. The overloads taking engine strings convert their
 * arguments, do the work through the plain-string versions and wrap the result again. Lengths,
 * positions and letter case are handled byte by byte, with ASCII rules.
 */
#include "framework/QNDString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quandor {

namespace {

QNDString* make(std::string text, QNDString::Kind kind) {
  auto* s = new QNDString(std::move(text), kind);
  // The result belongs to the autorelease pool, so a caller that wants to keep it must retain it.
  s->autorelease();
  return s;
}

// printf-style formatting into a text sized by a first pass, so nothing is cut.
std::string formatV(const char* format, va_list args) {
  if (!format) return std::string();
  va_list sizing;
  // The sizing pass uses up the argument list it is given, so it runs on a copy and leaves args
  // intact for the second pass.
  va_copy(sizing, args);
  int n = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  // A negative count reports a formatting error; it gives an empty text, just as a zero length
  // does.
  if (n <= 0) return std::string();
  // The count leaves out the terminating zero, hence the extra byte: "%d-%d" with 3 and 14 counts
  // 4 and needs a buffer of 5.
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// The attribute lets the compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  return text;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes outside a to z pass unchanged, including those of multi-byte UTF-8 characters, and the
// locale plays no part.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

const std::string& textOf(const engine::String* s) {
  // Static, because the function returns a reference that must outlive the call when s is null.
  static const std::string empty;
  return s ? s->text() : empty;
}

engine::String* plain(std::string text) { return engine::String::create(text); }

}  // namespace

QNDString::QNDString(std::string text, Kind kind) : engine::String(std::move(text)), kind_(kind) {}

QNDString* QNDString::createWithBool(bool flag) { return make(flag ? "1" : "0", Kind::Bool); }
QNDString* QNDString::createWithInt(int value) { return make(std::to_string(value), Kind::Int); }
QNDString* QNDString::createWithUInt(unsigned value) { return make(std::to_string(value), Kind::Unsigned); }
QNDString* QNDString::createWithFloat(float value) {
  // "%f" writes six decimals, so 1.5 becomes "1.500000".
  return make(format("%f", static_cast<double>(value)), Kind::Float);
}
QNDString* QNDString::createWithDouble(double value) { return make(format("%lf", value), Kind::Double); }
QNDString* QNDString::createWithLong(long value) { return make(std::to_string(value), Kind::Long); }
QNDString* QNDString::createWithLongLong(long long value) {
  return make(std::to_string(value), Kind::LongLong);
}
QNDString* QNDString::createWithString(const std::string& text) { return make(text, Kind::String); }

QNDString* QNDString::createWithFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  return make(std::move(text), Kind::None);
}

// Parsing stops at the first character that does not fit: "12ab" gives 12, and a text without
// leading digits gives 0. Values out of range are clamped to the limits of the type.
long long QNDString::LongLongValue() const { return std::strtoll(text().c_str(), nullptr, 10); }
long QNDString::longValue() const { return std::strtol(text().c_str(), nullptr, 10); }

// Unlike the factories, this returns an object that is not autoreleased, so the caller owns the
// reference.
engine::Object* QNDString::copy() const { return new QNDString(text(), kind_); }

// ---- Text operations

std::string QNDString::stringByAppendingString(const std::string& a, const std::string& b) { return a + b; }

std::string QNDString::stringByRemovingLastIndex(const std::string& text) {
  // An empty text is handled first, since size() - 1 would wrap around; one byte is removed, not
  // one character.
  return text.empty() ? std::string() : text.substr(0, text.size() - 1);
}

std::string QNDString::stringByRemovingFirstIndex(const std::string& text) {
  return text.empty() ? std::string() : text.substr(1);
}

bool QNDString::isEqualToString(const std::string& a, const std::string& b) { return a == b; }

bool QNDString::caseInsensitiveCompare(const std::string& a, const std::string& b) {
  // Equal lengths are also what keeps b[i] within range in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string QNDString::toUpper(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

std::string QNDString::toLower(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool QNDString::hasAlpha(const std::string& text) {
  for (char c : text)
    if (isAsciiLetter(c)) return true;
  return false;
}

bool QNDString::hasPrefix(const std::string& text, const std::string& prefix) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool QNDString::hasSuffix(const std::string& text, const std::string& suffix) {
  // Without this check the unsigned subtraction below would wrap and compare would throw.
  if (suffix.size() > text.size()) return false;
  return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string QNDString::replaceString(const std::string& text, const std::string& find,
                                     const std::string& replacement) {
  // An empty find matches at every position without moving from forward, so the loop would not
  // end.
  if (find.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out += replacement;
    // The search resumes after the match in the source text, so inserted text is not searched
    // again: replacing "aa" with "b" in "aaa" gives "ba".
    from = at + find.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

engine::Array* QNDString::componentsSeparatedByString(const std::string& text, const std::string& separator) {
  engine::Array* pieces = engine::Array::create();
  // An empty separator would match without advancing, so the whole text becomes the single piece.
  if (separator.empty()) {
    pieces->addObject(plain(text));
    return pieces;
  }
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces->addObject(plain(text.substr(from, at - from)));
    from = at + separator.size();
  }
  // The rest is added even when empty, so there is one piece more than there are separators:
  // "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
  pieces->addObject(plain(text.substr(from)));
  return pieces;
}

std::string QNDString::getLastPathComponent(const std::string& path) {
  // Either kind of slash counts. A path ending in one has an empty last component: "a/b/" gives ""
  // here and "a/b" from the function that removes it.
  std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string QNDString::getStringByRemovingLastPathComponent(const std::string& path) {
  std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(0, at);
}

std::string QNDString::getFileExtensionFromPath(const std::string& path) {
  // The last dot decides: "pack.tar.gz" has the extension "gz" and becomes "pack.tar" without it.
  // A path with no dot is returned whole by both functions.
  std::size_t at = path.rfind('.');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string QNDString::getStringByDeletingPathExtension(const std::string& path) {
  std::size_t at = path.rfind('.');
  return at == std::string::npos ? path : path.substr(0, at);
}

engine::String* QNDString::GetLastPathComponent(const engine::String* path) {
  // A null path is treated as empty text, so the result is an empty string object, not null; the
  // wrappers below follow the same rule.
  return plain(getLastPathComponent(textOf(path)));
}

engine::String* QNDString::GetStringByRemovingLastPathComponent(const engine::String* path) {
  return plain(getStringByRemovingLastPathComponent(textOf(path)));
}

engine::String* QNDString::GetFileExtensionFromPath(const engine::String* path) {
  return plain(getFileExtensionFromPath(textOf(path)));
}

engine::String* QNDString::GetStringByDeletingPathExtension(const engine::String* path) {
  return plain(getStringByDeletingPathExtension(textOf(path)));
}

engine::String* QNDString::GetStringByReplacingOccuranceOfString(const engine::String* text,
                                                                 const engine::String* find,
                                                                 const engine::String* replacement) {
  // A null find acts as an empty one and leaves the text unchanged, while a null replacement
  // deletes each match.
  return plain(replaceString(textOf(text), textOf(find), textOf(replacement)));
}

engine::Array* QNDString::componentsSeparatedByString(const engine::String* text,
                                                      const engine::String* separator) {
  // A null separator yields the whole text as one piece.
  return componentsSeparatedByString(textOf(text), textOf(separator));
}

}  // namespace quandor
