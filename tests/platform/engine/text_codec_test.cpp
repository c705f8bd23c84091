// The JSON text escaper: a golden table of awkward inputs, in both hex cases;
// the percent-encoder of query and form values.
#include "engine/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using engine::JsonHex;

TEST(TextCodec, EscapesExactlyQuotesBackslashesAndControlBytes) {
  struct Case {
    std::string in;
    std::string upper;  // the body, JsonHex::Upper
    std::string lower;  // the body, JsonHex::Lower
  };
  const Case cases[] = {
      {"", "", ""},
      {"plain text", "plain text", "plain text"},
      {"say \"hi\"", R"(say \"hi\")", R"(say \"hi\")"},
      {"back\\slash \\u0041 \\n", R"(back\\slash \\u0041 \\n)", R"(back\\slash \\u0041 \\n)"},
      {"/ stays", "/ stays", "/ stays"},
      {"\b\f\n\r\t", R"(\b\f\n\r\t)", R"(\b\f\n\r\t)"},
      {std::string("a\0b", 3), R"(a\u0000b)", R"(a\u0000b)"},
      {"\x01\x1a\x1b\x1f", R"(\u0001\u001A\u001B\u001F)", R"(\u0001\u001a\u001b\u001f)"},
      {"\x7f", "\x7f", "\x7f"},  // DEL is not a control byte for JSON
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 as is
      {"\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2"},     // a 4-byte sequence, not split
      {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},                 // an encoded surrogate, copied
      {"bad \xC3 \xFF\xFE", "bad \xC3 \xFF\xFE", "bad \xC3 \xFF\xFE"},  // not UTF-8: copied, never dropped
      {"\"\\\n\x1f\x7f", "\\\"\\\\\\n\\u001F\x7f", "\\\"\\\\\\n\\u001f\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    std::string upper = "prefix:";
    engine::appendJsonEscaped(upper, c.in);
    EXPECT_EQ(upper, "prefix:" + c.upper);
    std::string lower;
    engine::appendJsonEscaped(lower, c.in, JsonHex::Lower);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(engine::quoteJson(c.in), "\"" + c.upper + "\"");
    EXPECT_EQ(engine::quoteJson(c.in, JsonHex::Lower), "\"" + c.lower + "\"");
  }
}

TEST(TextCodec, PercentEncodesEveryByteButTheUnreservedOnes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d+e", "a%20b%26c%3Dd%2Be"},
      {"100%|\"x\"\r\n", "100%25%7C%22x%22%0D%0A"},
      {std::string("\0\xff", 2), "%00%FF"},
      {"caf\xC3\xA9", "caf%C3%A9"},  // UTF-8 byte by byte
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(engine::percentEncode(in), out) << in;
    std::string appended = "k=";
    engine::appendPercentEncoded(appended, in);
    EXPECT_EQ(appended, "k=" + out);
  }
}

}  // namespace
