/*
 * Turns bytes into text that is fit for JSON, base64 or URLs, and turns base64 back into bytes.
 * The functions keep no state between calls and work byte by byte, without interpreting UTF-8. The
 * append functions add to the caller's string, and quoteJson() and percentEncode() wrap them to
 * return a new one. The base64 encoder and decoder each work in groups of four characters for
 * three bytes, with a shorter last group handled after the loop.
 */
#include "engine/TextCodec.h"

namespace engine {

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the alphabet table, so the two must agree: 'b' gives 27. The padding sign gives
// -1 like any other outsider, leaving the caller to tell them apart.
int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isBase64Space(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

void appendJsonEscaped(std::string& out, std::string_view text, JsonHex hex) {
  const char* digits = hex == JsonHex::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Start of the pending run of bytes that need no escape. Runs are appended whole when an escape
  // interrupts them, and the last one after the loop. The text must not view out itself, which may
  // reallocate as it grows.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so bytes from 0x80 up do not turn negative and pass for control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(from, i - from));
    from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
  }
  out.append(text.substr(from));
}

std::string quoteJson(std::string_view text, JsonHex hex) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  appendJsonEscaped(out, text, hex);
  out.push_back('"');
  return out;
}

std::string encodeBase64(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t length = bytes.size();
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // One or two bytes are left, placed at the top of the 24 bits with zeros below. "Ma" gives
  // 0x4D6100, hence the indices 19, 22 and 4 and the text "TWE=".
  if (std::size_t rest = length - i) {
    unsigned v = unsigned(in[i]) << 16;
    if (rest == 2) v |= unsigned(in[i + 1]) << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool decodeBase64(std::string_view text, std::string& out, Base64Mode mode) {
  // Cleared before text is read, so text must not be a view of out.
  out.clear();
  out.reserve(text.size() / 4 * 3);
  unsigned group = 0;
  int filled = 0;
  bool padding = false;
  for (unsigned char c : text) {
    const int v = base64Value(c);
    if (mode == Base64Mode::Lenient) {
      // Leaving the loop still runs the tail code below, so a partial group before the stop is
      // decoded.
      if (v < 0) break;
    } else if (isBase64Space(c)) {
      continue;
    } else if (c == '=') {
      padding = true;
      continue;
    } else if (v < 0 || padding) {
      out.clear();
      return false;
    }
    group = (group << 6) | unsigned(v);
    if (++filled == 4) {
      out += char((group >> 16) & 0xff);
      out += char((group >> 8) & 0xff);
      out += char(group & 0xff);
      group = 0;
      filled = 0;
    }
  }
  // Two characters carry 12 bits, of which the low 4 are filler: "TQ" is 19 * 64 + 16 = 1232, and
  // 1232 >> 4 = 77, 'M'. Three carry 18 bits with 2 of filler.
  if (filled == 2) {
    out += char((group >> 4) & 0xff);
  } else if (filled == 3) {
    out += char((group >> 10) & 0xff);
    out += char((group >> 2) & 0xff);
  }
  return true;
}

void appendPercentEncoded(std::string& out, std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
}

std::string percentEncode(std::string_view text) {
  std::string out;
  // Room for the worst case, in which each byte becomes three characters.
  out.reserve(text.size() * 3);
  appendPercentEncoded(out, text);
  return out;
}

}  // namespace engine
