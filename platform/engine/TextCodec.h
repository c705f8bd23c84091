// Text written into JSON: the one escaper for every layer's JSON writers.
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

}  // namespace engine
