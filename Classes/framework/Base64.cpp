#include "framework/Base64.h"

namespace quandor {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, std::size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (std::size_t rest = length - i) {
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned group = 0;
  int filled = 0;
  for (unsigned char c : text) {
    int v = valueOf(c);
    if (v < 0) break;  // "=" or a character outside the alphabet ends the data
    group = (group << 6) | unsigned(v);
    if (++filled == 4) {
      out += char((group >> 16) & 0xff);
      out += char((group >> 8) & 0xff);
      out += char(group & 0xff);
      group = 0;
      filled = 0;
    }
  }
  if (filled == 2) {
    out += char((group >> 4) & 0xff);
  } else if (filled == 3) {
    out += char((group >> 10) & 0xff);
    out += char((group >> 2) & 0xff);
  }
  return out;
}

}  // namespace quandor
