// The engine's base64: one table of texts read in both modes, and the encoder.
#include <gtest/gtest.h>

#include <string>

#include "engine/TextCodec.h"

namespace {

using engine::Base64Mode;

TEST(Base64Codec, ReadsEachTextAsItsModeSays) {
  struct Case {
    std::string text;
    std::string lenient;  // always accepted
    bool strictOk;
    std::string strict;  // when strictOk
  };
  const Case cases[] = {
      {"", "", true, ""},
      {"Zm9vYmFy", "foobar", true, "foobar"},
      {"Zm9vYg==", "foob", true, "foob"},
      {"Zm9vYg", "foob", true, "foob"},            // a final group of 2 gives 1 byte
      {"Zm9vYmE", "fooba", true, "fooba"},         // of 3, 2 bytes
      {"Zm9vY", "foo", true, "foo"},               // a lone final character, none
      {"Zm9v Ym\r\nFy\t", "foo", true, "foobar"},  // whitespace: an end, or skipped
      {"Zm9vYg= =\n", "foob", true, "foob"},       // only padding and whitespace after "="
      {"Zm9v=Zm9v", "foo", false, ""},             // data after padding
      {"Zm9v*Zm9v", "foo", false, ""},             // a character outside the alphabet
      {"Zm9v-_", "foo", false, ""},                // the URL-safe alphabet is not this one
      {"*Zm9v", "", false, ""},
      {"+/+/ABCD", std::string("\xfb\xff\xbf\x00\x10\x83", 6), true,
       std::string("\xfb\xff\xbf\x00\x10\x83", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "stale";
    EXPECT_TRUE(engine::decodeBase64(c.text, out, Base64Mode::Lenient));
    EXPECT_EQ(out, c.lenient);
    out = "stale";
    EXPECT_EQ(engine::decodeBase64(c.text, out, Base64Mode::Strict), c.strictOk);
    EXPECT_EQ(out, c.strict);
  }
}

TEST(Base64Codec, EncodesPaddedWithoutLineBreaks) {
  EXPECT_EQ(engine::encodeBase64(""), "");
  EXPECT_EQ(engine::encodeBase64("f"), "Zg==");
  EXPECT_EQ(engine::encodeBase64("fo"), "Zm8=");
  EXPECT_EQ(engine::encodeBase64("foo"), "Zm9v");
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  const std::string coded = engine::encodeBase64(all);
  EXPECT_EQ(coded.size(), 344u);
  EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
  std::string back;
  EXPECT_TRUE(engine::decodeBase64(coded, back, Base64Mode::Strict));
  EXPECT_EQ(back, all);
}

}  // namespace
