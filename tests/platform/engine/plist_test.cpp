/*
 * Feeds property lists to the reader from memory and from files, and checks the object tree that
 * comes back. Each XML value turns into an engine object, and containers hold the nested ones.
 * Malformed input gives null and a log line instead of a partial tree, so the failure tests
 * capture the log to see which rule was broken. The tree is handed out through the autorelease
 * pool, which the fixture drains after each test. numberForKey and stringForKey are the forgiving
 * way to read the result, with a default for what does not fit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PropertyList.h"

namespace {

using engine::PropertyList::numberForKey;
using engine::PropertyList::stringForKey;

std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

class PropertyListTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_F(PropertyListTest, ReadsEveryValueKind) {
  // Holds one value of each kind, plus the awkward forms: an entity between outer spaces, an
  // integer too large for 32 bits, data broken over lines, and empty containers.
  const std::string doc = wrap(
      "<dict>\n"
      "  <key>name</key><string> star &amp; sparkle </string>\n"
      "  <key>maxParticles</key><integer>40</integer>\n"
      "  <key>big</key><integer>-9000000000</integer>\n"
      "  <key>angle</key><real>90.5</real>\n"
      "  <key>on</key><true/>\n"
      "  <key>off</key><false/>\n"
      "  <key>blob</key><data>\n    SGVs\n    bG8=\n  </data>\n"
      "  <key>when</key><date>2014-01-02T03:04:05Z</date>\n"
      "  <key>empty</key><string></string>\n"
      "  <key>list</key><array><integer>1</integer><array/><dict/></array>\n"
      "  <key>inner</key><dict><key>x</key><real>1e3</real></dict>\n"
      "</dict>");
  auto* root = dynamic_cast<engine::Dictionary*>(engine::PropertyList::readBuffer(doc));
  ASSERT_NE(root, nullptr);
  // Keys come back in document order, not sorted.
  EXPECT_EQ(root->allKeys(), (std::vector<std::string>{"name", "maxParticles", "big", "angle", "on", "off",
                                                       "blob", "when", "empty", "list", "inner"}));
  // The entity is decoded, while the spaces at both ends of the string are kept.
  EXPECT_EQ(static_cast<engine::String*>(root->objectForKey("name"))->text(), " star & sparkle ");
  EXPECT_EQ(dynamic_cast<engine::LongLong*>(root->objectForKey("maxParticles"))->getValue(), 40);
  EXPECT_EQ(dynamic_cast<engine::LongLong*>(root->objectForKey("big"))->getValue(), -9000000000LL);
  EXPECT_DOUBLE_EQ(dynamic_cast<engine::Double*>(root->objectForKey("angle"))->getValue(), 90.5);
  EXPECT_TRUE(dynamic_cast<engine::Bool*>(root->objectForKey("on"))->getValue());
  EXPECT_FALSE(dynamic_cast<engine::Bool*>(root->objectForKey("off"))->getValue());
  // Data stays base64 text and is not decoded. Only the line breaks and indentation inside it are
  // removed.
  EXPECT_EQ(stringForKey(root, "blob"), "SGVsbG8=");
  EXPECT_EQ(stringForKey(root, "when"), "2014-01-02T03:04:05Z");
  EXPECT_EQ(stringForKey(root, "empty", "x"), "");
  auto* list = dynamic_cast<engine::Array*>(root->objectForKey("list"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3u);
  EXPECT_NE(dynamic_cast<engine::LongLong*>(list->objectAtIndex(0)), nullptr);
  // Empty elements still give real, empty containers and take up their slot in the list.
  EXPECT_NE(dynamic_cast<engine::Array*>(list->objectAtIndex(1)), nullptr);
  EXPECT_NE(dynamic_cast<engine::Dictionary*>(list->objectAtIndex(2)), nullptr);
  auto* inner = dynamic_cast<engine::Dictionary*>(root->objectForKey("inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_DOUBLE_EQ(numberForKey(inner, "x"), 1000);
  // The caller holds the only reference, through the pool.
  EXPECT_EQ(root->retainCount(), 1u);
  // This one reference belongs to root, so inner must not be used once root is gone.
  EXPECT_EQ(inner->retainCount(), 1u);
}

TEST_F(PropertyListTest, RootMayBeAnyValueAndPlistElementIsOptional) {
  // Neither an XML header nor a <plist> element surrounds this value.
  auto* a = dynamic_cast<engine::Array*>(engine::PropertyList::readBuffer("<array><true/></array>"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count(), 1u);
  auto* s = dynamic_cast<engine::String*>(engine::PropertyList::readBuffer(wrap("<string>x</string>")));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text(), "x");
}

TEST_F(PropertyListTest, RepeatedKeyKeepsPlaceAndTakesLastValue) {
  auto* d = dynamic_cast<engine::Dictionary*>(engine::PropertyList::readBuffer(
      wrap("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
           "<key>a</key><integer>3</integer></dict>")));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "b"}));
  // The third entry replaced the value 1 but not the position, so "a" reads 3 and still comes
  // before "b".
  EXPECT_DOUBLE_EQ(numberForKey(d, "a"), 3);
}

TEST_F(PropertyListTest, MalformedListsGiveNullAndOneLogLine) {
  // A broken document and a fragment of the message it must produce.
  struct Case {
    const char* what;
    std::string doc;
    std::string logFragment;
  };
  const std::vector<Case> cases = {
      {"not XML", wrap("<dict><key>a</key>"), "XmlParser: <buffer>: line"},
      {"value without key", wrap("<dict>\n<integer>1</integer></dict>"),
       "PropertyList: <buffer>: line 5: <integer> without a <key>"},
      {"two keys", wrap("<dict><key>a</key><key>b</key><true/></dict>"), "two keys in a row"},
      {"key outside dict", wrap("<array><key>a</key></array>"), "<key> outside a <dict>"},
      {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>"), "unknown element <float>"},
      {"bad integer", wrap("<dict><key>a</key><integer>12abc</integer></dict>"),
       "<integer> \"12abc\" is not a 64-bit integer"},
      {"integer overflow", wrap("<integer>99999999999999999999</integer>"), "not a 64-bit integer"},
      {"bad real", wrap("<real>fast</real>"), "<real> \"fast\" is not a number"},
      {"empty real", wrap("<real/>"), "is not a number"},
      {"element in string", wrap("<string>a<b/></string>"), "element <b> inside <string>"},
      {"no value", wrap(""), "no value in the document"},
      {"two roots", wrap("<true/><false/>"), "a second value at the top level"},
      {"nested plist", wrap("<array><plist/></array>"), "misplaced <plist>"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture logs;
    EXPECT_EQ(engine::PropertyList::readBuffer(c.doc), nullptr) << c.what;
    // Has to stop the test on failure, since the next line reads the first entry. Exactly one line
    // also means that a single fault is not reported again as the parser unwinds.
    ASSERT_EQ(logs.lines().size(), 1u) << c.what;
    EXPECT_NE(logs.lines()[0].find(c.logFragment), std::string::npos) << c.what << ": " << logs.lines()[0];
  }
}

TEST_F(PropertyListTest, DeepNestingIsRefusedNotRecursed) {
  std::string doc;
  // The arrays are never closed, so the document is malformed as well. The log check below makes
  // sure that depth is what stopped it.
  for (int i = 0; i < 100000; ++i) doc += "<array>";
  testsupport::LogCapture logs;
  EXPECT_EQ(engine::PropertyList::readBuffer(doc), nullptr);
  EXPECT_TRUE(logs.contains("nested too deep"));
  // Deep but allowed nesting is released without trouble.
  std::string ok;
  // 200 levels are within the limit, and freeing them goes through the whole chain of nested
  // arrays.
  for (int i = 0; i < 200; ++i) ok += "<array>";
  for (int i = 0; i < 200; ++i) ok += "</array>";
  EXPECT_NE(engine::PropertyList::readBuffer(ok), nullptr);
}

TEST_F(PropertyListTest, FilesAndTheirFailures) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeFile(dir.file("ok.plist"), wrap("<dict><key>k</key><real>2</real></dict>")));
  // A well-formed list that only dictionaryFromFile turns down, because its root is an array.
  ASSERT_TRUE(testsupport::writeFile(dir.file("array.plist"), wrap("<array/>")));
  engine::Dictionary* d = engine::PropertyList::dictionaryFromFile(dir.file("ok.plist"));
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(numberForKey(d, "k"), 2);

  // Covers both failures below, so each check includes the file's path to tell their messages
  // apart.
  testsupport::LogCapture logs;
  EXPECT_EQ(engine::PropertyList::dictionaryFromFile(dir.file("array.plist")), nullptr);
  EXPECT_TRUE(logs.contains("PropertyList: " + dir.file("array.plist") + ": the root value is not a <dict>"));
  EXPECT_EQ(engine::PropertyList::dictionaryFromFile(dir.file("missing.plist")), nullptr);
  EXPECT_TRUE(logs.contains("XmlParser: " + dir.file("missing.plist") + ": cannot open the file"));
}

TEST_F(PropertyListTest, LooseNumberAndStringReads) {
  auto* d = dynamic_cast<engine::Dictionary*>(engine::PropertyList::readBuffer(
      wrap("<dict><key>i</key><integer>7</integer><key>r</key><real>0.1</real>"
           "<key>s</key><string> 2.5 </string><key>t</key><true/><key>word</key><string>abc</string>"
           "<key>arr</key><array/></dict>")));
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* key;
    double number;
    std::string text;
  };
  // The spaces around 2.5 do not hinder the number but stay in the text, and true reads as 1 or
  // "true". A word has text but no number. An array and an absent key have neither, so both
  // defaults come back.
  const std::vector<Case> cases = {
      {"i", 7, "7"},       {"r", 0.1, "0.1"}, {"s", 2.5, " 2.5 "}, {"t", 1, "true"},
      {"word", -1, "abc"}, {"arr", -1, "-"},  {"none", -1, "-"},
  };
  for (const auto& c : cases) {
    // The defaults -1 and "-" match none of the stored values, so a fallback cannot be mistaken
    // for a real read.
    EXPECT_DOUBLE_EQ(numberForKey(d, c.key, -1), c.number) << c.key;
    EXPECT_EQ(stringForKey(d, c.key, "-"), c.text) << c.key;
  }
  // A null dictionary behaves like an absent key and gives the default.
  EXPECT_DOUBLE_EQ(numberForKey(nullptr, "i", 4), 4);
}

}  // namespace
