#include "engine/TextCodec.h"

namespace engine {

void appendJsonEscaped(std::string& out, std::string_view text, JsonHex hex) {
  const char* digits = hex == JsonHex::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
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

}  // namespace engine
