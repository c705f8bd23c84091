/*
 * Checks the MD5 and Base64 helpers against published reference values and at their edges. One
 * table of MD5 vectors serves both the one-call digest and the init, append, finish sequence, and
 * that sequence in turn supplies the expected digest for a large binary file. The Base64 tests
 * encode and decode the same pairs, then cover each byte value and input that ends early or
 * contains foreign characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "framework/Base64.h"
#include "framework/MD5.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Hashes the data in pieces: one init, any number of appends, one finish. The last piece is cut to
// what is left, so 80 bytes with a piece of 63 are added as 63 and 17. Empty data skips the loop
// and goes straight to finish. The piece must not be 0, or the loop would not advance.
std::string md5Pieces(const std::string& data, std::size_t piece) {
  QNDmd5_state state;
  QNDmd5_init(&state);
  for (std::size_t i = 0; i < data.size(); i += piece)
    QNDmd5_append(&state, reinterpret_cast<const uint8_t*>(data.data() + i),
                  std::min(piece, data.size() - i));
  uint8_t digest[16];
  QNDmd5_finish(&state, digest);
  // Holds 32 digits and the final NUL. Each snprintf writes two digits and a NUL, which the next
  // round overwrites.
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

struct Md5Vector {
  std::string text;
  const char* digest;
};

// The test suite of RFC 1321, plus lengths around the 56- and 64-byte padding edges.
const Md5Vector kMd5Vectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
};

}  // namespace

TEST(MD5, DigestStringMatchesTheReferenceVectors) {
  for (const Md5Vector& v : kMd5Vectors) {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(MD5::digestString(v.text), v.digest);
  }
}

TEST(MD5, IncrementalAppendGivesTheSameDigestForAnyPieceSize) {
  for (const Md5Vector& v : kMd5Vectors)
    for (std::size_t piece : {1, 3, 63, 64, 65}) {
      SCOPED_TRACE(v.text + " / " + std::to_string(piece));
      EXPECT_EQ(md5Pieces(v.text, piece), v.digest);
    }
}

TEST(MD5, DigestStringStopsAtTheFirstNulAndLogs) {
  testsupport::LogCapture log;
  // The explicit length keeps the NUL inside the string, yet the result is the digest of "abc".
  // Data that may contain NULs therefore cannot go through digestString.
  EXPECT_EQ(MD5::digestString(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(log.contains("hex_output 900150983cd24fb0d6963f7d28e17f72"));
}

TEST(MD5, DigestFileHashesEveryByteAndGivesEmptyForMissingOrEmptyFiles) {
  TempDir tmp;
  std::string binary;
  // Since 31 is odd, i * 31 % 256 runs through all 256 byte values before it repeats.
  for (int i = 0; i < 200000; ++i) binary += char(i * 31 % 256);  // NULs included, longer than one read block
  writeFile(tmp.file("bin"), binary);
  writeFile(tmp.file("abc"), "abc");
  writeFile(tmp.file("empty"), "");

  EXPECT_EQ(MD5::digestFile(tmp.file("abc")), "900150983cd24fb0d6963f7d28e17f72");
  // digestString could not supply the expected value: the first byte is a NUL, so it would hash
  // nothing.
  EXPECT_EQ(MD5::digestFile(tmp.file("bin")), md5Pieces(binary, 4096));
  // An empty file gives an empty string rather than the MD5 of no data, so a caller cannot tell it
  // from a missing one.
  EXPECT_EQ(MD5::digestFile(tmp.file("empty")), "");
  EXPECT_EQ(MD5::digestFile(tmp.file("missing")), "");
  EXPECT_EQ(MD5::digestFile(tmp.path()), "");  // a folder is not a file
}

TEST(Base64, EncodesAndDecodesTheReferenceVectors) {
  // RFC 4648, section 10, and the bytes of "abcd".
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"abcd", "YWJjZA=="},
  };
  for (auto& [plain, coded] : vectors) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(quandor::base64_encode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()),
              coded);
    EXPECT_EQ(quandor::base64_decode(coded), plain);
  }
}

TEST(Base64, UsesTheWholeAlphabetAndRoundTripsEveryByte) {
  // The first three bytes split into the 6-bit values 62, 63, 62, 63, which are "+/+/", and the
  // last three into 0, 1, 2, 3, which are "ABCD".
  const unsigned char high[] = {0xfb, 0xff, 0xbf, 0x00, 0x10, 0x83};
  EXPECT_EQ(quandor::base64_encode(high, sizeof high), "+/+/ABCD");
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  std::string coded = quandor::base64_encode(reinterpret_cast<const unsigned char*>(all.data()), all.size());
  // The 256 bytes become 344 characters, and the result must still be one unbroken line.
  EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(quandor::base64_decode(coded), all);
}

// Decoding reports no error: it returns whatever was complete before it stopped. A leftover group
// of 2 characters carries 12 bits, enough for one byte, while a single one carries only 6 and is
// dropped.
TEST(Base64, DecodingStopsAtPaddingOrAForeignCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v=Zm9v", "foo"},  // data after "=" is ignored
      {"Zm9v Zm9v", "foo"},  // so is data after a space
      {"Zm9vYg", "foob"},    // a final group of 2 gives 1 byte
      {"Zm9vYmE", "fooba"},  // a final group of 3 gives 2 bytes
      {"Zm9vY", "foo"},      // a lone final character gives nothing
      {"*Zm9v", ""},
  };
  for (auto& [coded, plain] : cases) {
    SCOPED_TRACE(coded);
    EXPECT_EQ(quandor::base64_decode(coded), plain);
  }
}
