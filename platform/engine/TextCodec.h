// Text codecs for every layer: the one JSON string escaper and the one base64.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The case of the hex digits in a \u00XX escape.
enum class JsonHex { Upper, Lower };

// Appends text to out as the body of a JSON string (no quotes): '"' and '\'
// get a backslash; \b \f \n \r \t are written by name; every other byte below
// 0x20 as \u00XX. All other bytes (DEL, bytes of UTF-8 sequences, bytes that
// are not UTF-8) are copied as they are: callers that need UTF-8 check it
// first. Pure; any thread.
void appendJsonEscaped(std::string& out, std::string_view text, JsonHex hex = JsonHex::Upper);

// text as a JSON string literal: the escaped body between double quotes.
std::string quoteJson(std::string_view text, JsonHex hex = JsonHex::Upper);

// Appends text percent-encoded: every byte but A-Z a-z 0-9 - . _ ~ as "%XX"
// (upper-case hex), so the result is safe as a URL query or form value.
// Pure; any thread.
void appendPercentEncoded(std::string& out, std::string_view text);
std::string percentEncode(std::string_view text);

// Standard base64: the alphabet A-Z a-z 0-9 + / with "=" padding.
// The base64 text of bytes, padded to a multiple of four, without line breaks.
std::string encodeBase64(std::string_view bytes);

// What the decoder does with a character outside the alphabet.
enum class Base64Mode {
  // "=", whitespace or any other such character ends the data quietly.
  Lenient,
  // Spaces, tabs, CR and LF are skipped; "=" may only be followed by more of
  // them and "="; any other character makes the text invalid.
  Strict,
};

// Decodes text into out (replacing it). A final group of 2 or 3 characters
// gives 1 or 2 bytes, a lone final character none. False only in strict mode,
// for an invalid text; out is then empty. Pure; any thread.
bool decodeBase64(std::string_view text, std::string& out, Base64Mode mode);

}  // namespace engine
