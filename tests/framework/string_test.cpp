/*
 * Checks QNDString's constructors, numeric readers and static text helpers, and the free templates
 * that turn numbers into text and back. Tests with many inputs walk a table of cases under
 * SCOPED_TRACE, so a failure names its row. The replace, split and path helpers exist for
 * std::string and for engine::String pointers, and both forms must give the same result. Objects
 * from the static creators are left to the shared autorelease pool, which the fixture drains after
 * each test; a copy() belongs to the caller and is released by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDString.h"

using quandor::QNDString;
using Kind = quandor::QNDString::Kind;

namespace {

class QNDStringTest : public ::testing::Test {
 protected:
  // The pool is a process-wide singleton, so without this drain one test's objects would stay
  // alive into the next.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

// The cast is unchecked, so the array may hold only engine::String objects or types derived from
// it. The texts are copied out and stay valid after the pool is drained.
std::vector<std::string> texts(engine::Array* array) {
  std::vector<std::string> out;
  for (engine::Object* o : *array) out.push_back(static_cast<engine::String*>(o)->text());
  return out;
}

}  // namespace

TEST_F(QNDStringTest, TypedConstructorsSetTextAndExactlyTheirKind) {
  struct Case {
    QNDString* made;
    const char* text;
    Kind kind;
  };
  // INT_MIN has no positive counterpart in an int, and 3000000000 would turn negative on a signed
  // 32-bit path. Floats and doubles print with six decimals, so -0.0000004 rounds to zero but
  // keeps its sign.
  const Case cases[] = {
      {QNDString::createWithBool(true), "1", Kind::Bool},
      {QNDString::createWithBool(false), "0", Kind::Bool},
      {QNDString::createWithInt(-42), "-42", Kind::Int},
      {QNDString::createWithInt(INT_MIN), "-2147483648", Kind::Int},
      {QNDString::createWithUInt(3000000000u), "3000000000", Kind::Unsigned},
      {QNDString::createWithFloat(0.5f), "0.500000", Kind::Float},
      {QNDString::createWithDouble(12.5), "12.500000", Kind::Double},
      {QNDString::createWithDouble(-0.0000004), "-0.000000", Kind::Double},
      {QNDString::createWithLong(-7L), "-7", Kind::Long},
      {QNDString::createWithLongLong(123456789012345LL), "123456789012345", Kind::LongLong},
      {QNDString::createWithString("a \"b\""), "a \"b\"", Kind::String},
      {QNDString::createWithFormat("%s-%03d", "x", 7), "x-007", Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.made->stringValue(), c.text);
    EXPECT_EQ(c.made->kind(), c.kind);
    // Each bool adds 0 or 1, so the sum is the number of predicates that answer true: one for a
    // typed string, none for a formatted one.
    int flags = c.made->isBool() + c.made->isInt() + c.made->isFloat() + c.made->isDouble() +
                c.made->isLong() + c.made->isUnsigned() + c.made->isString() + c.made->isLongLong();
    EXPECT_EQ(flags, c.kind == Kind::None ? 0 : 1);
  }
  EXPECT_EQ(QNDString("plain").kind(), Kind::None);
}

TEST_F(QNDStringTest, LongTextsAreNeverCut) {
  // Well past any fixed scratch buffer: parsed JSON strings and the player
  // record's nested containers travel through these constructors.
  const std::string big(200 * 1024, 'x');
  EXPECT_EQ(QNDString::createWithString(big)->length(), big.size());
  // Two texts of 204800 characters and the bar between them make 409601.
  EXPECT_EQ(QNDString::createWithFormat("%s|%s", big.c_str(), big.c_str())->length(), 2 * big.size() + 1);
  // 1e300 has 301 digits before the point; the point and six decimals add 7, so 308 characters in
  // all.
  EXPECT_EQ(QNDString::createWithDouble(1e300)->length(), 301u + 7u);
}

TEST_F(QNDStringTest, CopyKeepsTextAndKindAndIsOwnedByTheCaller) {
  QNDString* original = QNDString::createWithUInt(7);
  // copy() is reached through the base type, and the cast shows that the result is still a
  // QNDString and not a plain engine::String.
  auto* copy = dynamic_cast<QNDString*>(original->copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->stringValue(), "7");
  EXPECT_TRUE(copy->isUnsigned());
  // The one reference is the caller's, so the release below ends the copy; it must not be in the
  // pool as well.
  EXPECT_EQ(copy->retainCount(), 1u);
  EXPECT_TRUE(copy->isEqual(original));
  copy->release();
}

TEST_F(QNDStringTest, IntegerReadersFollowTheCLibrary) {
  struct Case {
    const char* text;
    long long value;
  };
  // Leading blanks and a sign are accepted and reading stops at the first character that is no
  // digit, so "1e3" gives 1. "007" is read as decimal, text without digits gives 0, and a value
  // too large is held at LLONG_MAX.
  const Case cases[] = {
      {"", 0},    {"  42", 42}, {"-17xyz", -17},
      {"abc", 0}, {"+5", 5},    {"9223372036854775807", LLONG_MAX},
      {"1e3", 1}, {"007", 7},   {"99999999999999999999", LLONG_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNDString s(c.text);
    EXPECT_EQ(s.LongLongValue(), c.value);
    // With a 64-bit long the cast changes nothing, so both readers must hold the overflowing row
    // at the same maximum.
    EXPECT_EQ(s.longValue(), static_cast<long>(c.value));
  }
}

TEST_F(QNDStringTest, TextOperations) {
  EXPECT_EQ(QNDString::stringByAppendingString("ab", "cd"), "abcd");
  EXPECT_EQ(QNDString::stringByRemovingLastIndex("abc"), "ab");
  // An empty text has no last character to drop and comes back empty; the same goes for the first
  // character below.
  EXPECT_EQ(QNDString::stringByRemovingLastIndex(""), "");
  EXPECT_EQ(QNDString::stringByRemovingFirstIndex("abc"), "bc");
  EXPECT_EQ(QNDString::stringByRemovingFirstIndex(""), "");
  EXPECT_TRUE(QNDString::isEqualToString("a\0b", "a\0b"));
  EXPECT_FALSE(QNDString::isEqualToString("ab", "aB"));
  EXPECT_TRUE(QNDString::caseInsensitiveCompare("Hello-1", "hELLO-1"));
  EXPECT_FALSE(QNDString::caseInsensitiveCompare("abc", "abcd"));
  // Only ASCII letters change case; UTF-8 bytes pass through.
  EXPECT_EQ(QNDString::toUpper("a\xC3\xA9z-1"), "A\xC3\xA9Z-1");
  EXPECT_EQ(QNDString::toLower("A\xC3\x89Z"), "a\xC3\x89z");
  // These are the small and the capital e with acute accent. Their second bytes differ and are not
  // folded, so the two count as different.
  EXPECT_FALSE(QNDString::caseInsensitiveCompare("\xC3\xA9", "\xC3\x89"));
  EXPECT_TRUE(QNDString::hasAlpha("12a"));
  EXPECT_FALSE(QNDString::hasAlpha("12 \xC3\xA9!"));
}

TEST_F(QNDStringTest, PrefixAndSuffix) {
  struct Case {
    const char* text;
    const char* affix;
    bool prefix;
    bool suffix;
  };
  // An empty affix matches at both ends. "xab" is longer than "ab", so the lengths must be
  // compared before a suffix position is worked out, or 2 - 3 would wrap round.
  const Case cases[] = {
      {"ab", "", true, true},      {"ab", "a", true, false}, {"ab", "b", false, true},
      {"ab", "xab", false, false}, {"ab", "ab", true, true}, {"", "a", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
    EXPECT_EQ(QNDString::hasPrefix(c.text, c.affix), c.prefix);
    EXPECT_EQ(QNDString::hasSuffix(c.text, c.affix), c.suffix);
  }
}

TEST_F(QNDStringTest, ReplaceSearchesOnAfterEachReplacement) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
  };
  // Replaced text is not searched again: "aaa" with "a" to "aa" ends at six letters instead of
  // growing for ever. Matches do not overlap, so "aaaa" holds "aa" twice, and an empty search text
  // changes nothing.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"Hi {player}!", "{player}", "X{player}", "Hi X{player}!"},
      {"abcabc", "bc", "", "aa"},   {"abc", "", "x", "abc"},
      {"abc", "zz", "x", "abc"},    {"", "a", "b", ""},
      {"aaaa", "aa", "b", "bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QNDString::replaceString(c.text, c.find, c.replacement), c.result);
    engine::String text(c.text), find(c.find), replacement(c.replacement);
    EXPECT_EQ(QNDString::GetStringByReplacingOccuranceOfString(&text, &find, &replacement)->text(), c.result);
  }
}

TEST_F(QNDStringTest, SplitKeepsEmptyPieces) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  // The pieces number one more than the separators: "a,b," has two commas and gives three pieces,
  // the last one empty. An empty separator splits nothing.
  const Case cases[] = {
      {"a,b,", ",", {"a", "b", ""}},      {"", ",", {""}},      {",", ",", {"", ""}},
      {"a::b::c", "::", {"a", "b", "c"}}, {"abc", "", {"abc"}}, {"abc", "x", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(texts(QNDString::componentsSeparatedByString(c.text, c.separator)), c.pieces);
    engine::String text(c.text), separator(c.separator);
    engine::Array* pieces = QNDString::componentsSeparatedByString(&text, &separator);
    EXPECT_EQ(texts(pieces), c.pieces);
    // The pointer form yields plain engine::String pieces, so a caller that casts them to
    // QNDString gets null.
    for (engine::Object* piece : *pieces) EXPECT_EQ(dynamic_cast<QNDString*>(piece), nullptr);
  }
}

TEST_F(QNDStringTest, PathNames) {
  struct Case {
    const char* path;
    const char* last;
    const char* withoutLast;
    const char* extension;
    const char* withoutExtension;
  };
  // Both slashes separate, and the last of either kind counts. Without a separator both name
  // columns are the whole path, and without a dot both extension columns are. The last dot is
  // taken even inside a folder name, so "a/b.c/d" has the extension "c/d".
  const Case cases[] = {
      {"file.png", "file.png", "file.png", "png", "file"},
      {"dir/", "", "dir", "dir/", "dir/"},
      {"/x", "x", "", "/x", "/x"},
      {"a/b/c.json", "c.json", "a/b", "json", "a/b/c"},
      {"a\\b\\c.txt", "c.txt", "a\\b", "txt", "a\\b\\c"},
      {"a/b\\c", "c", "a/b", "a/b\\c", "a/b\\c"},
      {"a/b.c/d", "d", "a/b.c", "c/d", "a/b"},
      {"x.tar.gz", "x.tar.gz", "x.tar.gz", "gz", "x.tar"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(QNDString::getLastPathComponent(c.path), c.last);
    EXPECT_EQ(QNDString::getStringByRemovingLastPathComponent(c.path), c.withoutLast);
    EXPECT_EQ(QNDString::getFileExtensionFromPath(c.path), c.extension);
    EXPECT_EQ(QNDString::getStringByDeletingPathExtension(c.path), c.withoutExtension);
    engine::String path(c.path);
    EXPECT_EQ(QNDString::GetLastPathComponent(&path)->text(), c.last);
    EXPECT_EQ(QNDString::GetStringByRemovingLastPathComponent(&path)->text(), c.withoutLast);
    EXPECT_EQ(QNDString::GetFileExtensionFromPath(&path)->text(), c.extension);
    EXPECT_EQ(QNDString::GetStringByDeletingPathExtension(&path)->text(), c.withoutExtension);
  }
  // A null path gives an empty string object, so the result can be used without a check.
  EXPECT_EQ(QNDString::GetLastPathComponent(nullptr)->text(), "");
}

TEST(NumberConversions, NumberToStringUsesTheStreamDefaults) {
  EXPECT_EQ(quandor::NumberToString(42), "42");
  EXPECT_EQ(quandor::NumberToString(-7L), "-7");
  EXPECT_EQ(quandor::NumberToString(123456789012345LL), "123456789012345");
  EXPECT_EQ(quandor::NumberToString(0.5), "0.5");
  // Streams keep six significant digits and drop trailing zeros, unlike createWithDouble, which
  // prints six decimals.
  EXPECT_EQ(quandor::NumberToString(1234567.0), "1.23457e+06");
  EXPECT_EQ(quandor::NumberToString(0.0526316f), "0.0526316");
  EXPECT_EQ(quandor::NumberToString(100.0), "100");
  EXPECT_EQ(quandor::NumberToString("text"), "text");
}

TEST(NumberConversions, StringToNumberReadsOneLeadingValue) {
  struct Case {
    const char* text;
    int asInt;
    float asFloat;
  };
  // Blanks, tabs and newlines before the value are skipped and the rest of the text is ignored. As
  // an int, "2.75" stops at the point and gives 2; text with no number gives 0.
  const Case cases[] = {
      {" 7", 7, 7.0f}, {"-", 0, 0.0f},     {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},
      {"", 0, 0.0f},   {"2.75", 2, 2.75f}, {"-3", -3, -3.0f},    {"\t\n5 6", 5, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quandor::StringToNumber<int>(c.text), c.asInt);
    EXPECT_EQ(quandor::StringToNumber<float>(c.text), c.asFloat);
  }
}
