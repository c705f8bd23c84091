// The record's typed key-value wire form: encode and decode tables, texts that
// need escaping in both directions, and bad input that may only drop entries.
#include "publisher/userdata/ZPDynamoDBParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"

namespace {

using quandor::QNDJSONParser;
using quandor::QNDString;
using zephrin::ZPDynamoDBParser;

class WireForm : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }

  static engine::Dictionary* parse(const std::string& json) {
    auto* d = dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(json));
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. On
    // failure the caller goes on with null, which both decode functions turn into an empty
    // dictionary.
    EXPECT_NE(d, nullptr) << json;
    return d;
  }
  static std::string json(engine::Object* o) { return QNDJSONParser::GetJsonString(o); }
  static engine::Array* ids(std::vector<std::string> items) {
    engine::Array* a = engine::Array::create();
    for (auto& s : items) a->addObject(QNDString::createWithString(s));
    return a;
  }
};

TEST_F(WireForm, EncodeTable) {
  engine::Dictionary* powerUps = engine::Dictionary::create();
  powerUps->setObject(QNDString::createWithInt(2), "powerItem1");
  struct Case {
    const char* what;
    engine::Object* value;
    const char* expected;  // the typed entry as compact JSON
  };
  // The kind decides, not the look of the text: "007" made as text stays S. Only values without a
  // kind are judged by content, so "7" becomes N and "x7" becomes S. Bools and containers travel
  // as S with an underscore added to the key, which tells decode to strip it and parse any
  // container text. Empty text is sent as "null", which decode turns back.
  const Case cases[] = {
      {"double", QNDString::createWithDouble(1250), R"({"coins":{"Value":{"N":"1250.000000"}}})"},
      {"int", QNDString::createWithInt(24), R"({"coins":{"Value":{"N":"24"}}})"},
      {"float", QNDString::createWithFloat(0.5f), R"({"coins":{"Value":{"N":"0.500000"}}})"},
      {"long long", QNDString::createWithLongLong(9007199254740993LL),
       R"({"coins":{"Value":{"N":"9007199254740993"}}})"},
      {"bool true", QNDString::createWithBool(true), R"({"coins_":{"Value":{"S":"true"}}})"},
      {"bool false", QNDString::createWithBool(false), R"({"coins_":{"Value":{"S":"false"}}})"},
      {"text", QNDString::createWithString("Ann"), R"({"coins":{"Value":{"S":"Ann"}}})"},
      {"digits as text stay text", QNDString::createWithString("007"), R"({"coins":{"Value":{"S":"007"}}})"},
      {"empty text", QNDString::createWithString(""), R"({"coins":{"Value":{"S":"null"}}})"},
      {"array", ids({"1", "2"}), R"({"coins_":{"Value":{"S":"[\"1\",\"2\"]"}}})"},
      {"dictionary", powerUps, R"({"coins_":{"Value":{"S":"{\"powerItem1\":2}"}}})"},
      {"kindless number", QNDString::createWithFormat("%d", 7), R"({"coins":{"Value":{"N":"7"}}})"},
      {"kindless text", QNDString::createWithFormat("x%d", 7), R"({"coins":{"Value":{"S":"x7"}}})"},
      {"other object left out", engine::Integer::create(3), "{}"},
  };
  for (const Case& c : cases) {
    engine::Dictionary* plain = engine::Dictionary::create();
    // Each value goes in under the same plain key, so an underscore in the expected text can only
    // come from encode.
    plain->setObject(c.value, "coins");
    EXPECT_EQ(json(ZPDynamoDBParser::encode(plain)), c.expected) << c.what;
  }
  EXPECT_EQ(json(ZPDynamoDBParser::encode(nullptr)), "{}");
}

TEST_F(WireForm, DecodeTable) {
  struct Case {
    const char* typed;     // "User.getData" form, without the "Value" level
    const char* expected;  // plain, as compact JSON
  };
  // The underscore is dropped for S entries only: count_ with an N keeps its name. "null" becomes
  // empty text with or without the underscore. A number keeps the form it came in, so
  // "1250.000000" stays text and 1250 stays a number, and a bool arrives as the text "true". An
  // entry of an unknown type such as B is left out without harming its neighbours.
  const Case cases[] = {
      {R"({"coins":{"N":"1250.000000"}})", R"({"coins":"1250.000000"})"},
      {R"({"coins":{"N":1250}})", R"({"coins":1250})"},
      {R"({"pageLike_":{"S":"true"}})", R"({"pageLike":"true"})"},
      {R"({"todaysGiftCollectible":{"S":"null"}})", R"({"todaysGiftCollectible":""})"},
      {R"({"empty_":{"S":"null"}})", R"({"empty":""})"},
      {R"({"giftReceivers_":{"S":"[\"1\",\"2\"]"}})", R"({"giftReceivers":["1","2"]})"},
      {R"({"powerUps_":{"S":"{\"powerItem1\":2}"}})", R"({"powerUps":{"powerItem1":2}})"},
      {R"({"count_":{"N":"3"}})", R"({"count_":"3"})"},
      {R"({"firstName":{"S":"Ann"},"other":{"B":"x"}})", R"({"firstName":"Ann"})"},
      // Bad input drops the entry instead of putting junk in its place.
      {R"({"a":"plain","b":[1],"c":{"N":{"deep":1}},"d":{"S":[1]}})", "{}"},
      {R"({"broken_":{"S":"[\"1\","}})", "{}"},
      {"{}", "{}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(json(ZPDynamoDBParser::decode(parse(c.typed))), c.expected) << c.typed;
  EXPECT_EQ(json(ZPDynamoDBParser::decode(nullptr)), "{}");
}

TEST_F(WireForm, DecodeWithValueIgnoresTheWrapperKey) {
  // The inner level is found by position, so "Anything" works as well as "Value". An entry with no
  // such level, like bad, is dropped.
  engine::Dictionary* echo =
      parse(R"({"coins":{"Value":{"N":"250.000000"}},"pageLike_":{"Anything":{"S":"false"}},"bad":"x"})");
  EXPECT_EQ(json(ZPDynamoDBParser::decodeWithValue(echo)), R"({"coins":"250.000000","pageLike":"false"})");
  EXPECT_EQ(json(ZPDynamoDBParser::decodeWithValue(nullptr)), "{}");
}

// A record written with encode and read back as the backend would return it:
// the same typed JSON text, parsed, with the "Value" level. (A text that
// already holds a valid JSON escape counts as escaped, as everywhere the
// framework writes JSON, so such texts are not in the list.)
TEST_F(WireForm, RoundTripKeepsEveryTextInsideContainers) {
  // Each text can go wrong in its own way. Quotes, backslashes and control characters are escaped
  // twice, once in the container's own JSON and again when that JSON becomes an S text. "{looks
  // like json}" must not be parsed as a container, and "null" inside a container must not turn
  // into empty text as it does at the top level.
  const std::vector<std::string> awkward = {"quote \" here", "back\\slash",       "tab\tand\nline",
                                            "caf\xC3\xA9",   "{looks like json}", "null"};
  engine::Dictionary* nested = engine::Dictionary::create();
  nested->setObject(ids(awkward), "list");
  engine::Dictionary* plain = engine::Dictionary::create();
  // Puts the same list one level deeper, to see that nesting adds no further change to the texts.
  plain->setObject(nested, "quests");
  plain->setObject(ids(awkward), "giftReceivers");

  std::string wire = json(ZPDynamoDBParser::encode(plain));
  engine::Dictionary* back = ZPDynamoDBParser::decodeWithValue(parse(wire));
  // Looked up without the underscore: encode added it for the container and decoding must have
  // removed it.
  auto* list = dynamic_cast<engine::Array*>(back->objectForKey("giftReceivers"));
  ASSERT_NE(list, nullptr) << wire;
  ASSERT_EQ(list->count(), awkward.size());
  for (std::size_t i = 0; i < awkward.size(); ++i) {
    // Parsed texts keep their JSON escapes; unescaped they are the originals.
    std::string text;
    ASSERT_TRUE(ZPDynamoDBParser::UnescapeJSONString(
        static_cast<engine::String*>(list->objectAtIndex(i))->text(), &text));
    EXPECT_EQ(text, awkward[i]);
  }
  // The expected side is parsed once as well, because parsed texts keep their escapes; the
  // unparsed nested dictionary would hold the raw texts instead.
  EXPECT_EQ(json(back->objectForKey("quests")), json(parse(json(nested))));
}

TEST_F(WireForm, TextMembersWithQuotesStayValidJSON) {
  engine::Dictionary* plain = engine::Dictionary::create();
  // Written without escaping, this text would end its JSON string after x and begin a second field
  // called fbId.
  plain->setObject(QNDString::createWithString("x\",\"fbId\":\"other"), "firstName");
  plain->setObject(QNDString::createWithString("line\nbreak"), "lastName");
  std::string wire = json(ZPDynamoDBParser::encode(plain));
  engine::Dictionary* back = ZPDynamoDBParser::decodeWithValue(parse(wire));
  // Both members must survive parsing, including the raw line break in lastName, which JSON does
  // not allow inside a string.
  ASSERT_EQ(back->count(), 2u) << wire;
  std::string first;
  ASSERT_TRUE(ZPDynamoDBParser::UnescapeJSONString(
      static_cast<engine::String*>(back->objectForKey("firstName"))->text(), &first));
  EXPECT_EQ(first, "x\",\"fbId\":\"other");
}

TEST_F(WireForm, StringOfObjectAndBack) {
  engine::Array* a = ids({"1", "2"});
  // The result is escaped but has no quotes around it, ready to be placed inside a JSON string.
  // Only containers are converted; a plain text gives an empty result.
  EXPECT_EQ(ZPDynamoDBParser::getStringOfObject(a), R"([\"1\",\"2\"])");
  EXPECT_EQ(ZPDynamoDBParser::getStringOfObject(QNDString::createWithString("x")), "");
  EXPECT_EQ(json(ZPDynamoDBParser::getObjectOfString(R"([\"1\",\"2\"])")), R"(["1","2"])");
  // Older texts that were never escaped still read.
  EXPECT_EQ(json(ZPDynamoDBParser::getObjectOfString(R"({"a":1})")), R"({"a":1})");
  // Valid JSON, but not a container, so it is refused just like the cut-off array below.
  EXPECT_EQ(ZPDynamoDBParser::getObjectOfString("\"text\""), nullptr);
  EXPECT_EQ(ZPDynamoDBParser::getObjectOfString("[1,"), nullptr);
}

TEST_F(WireForm, QuoteAndUnescapeAreInverse) {
  const std::string texts[] = {"", "plain", "\"", "\\", "\x01\x1f", "\b\f\n\r\t", "caf\xC3\xA9", "/"};
  for (const std::string& t : texts) {
    std::string q = ZPDynamoDBParser::QuoteJSONString(t);
    std::string back;
    // QuoteJSONString adds the outer quotes and UnescapeJSONString expects none, so the first and
    // last characters are cut off. For the empty text, q is two quotes and the cut leaves an empty
    // string, which must still be accepted.
    ASSERT_TRUE(ZPDynamoDBParser::UnescapeJSONString(q.substr(1, q.size() - 2), &back)) << q;
    EXPECT_EQ(back, t);
  }
  std::string out;
  // The last two escapes are a surrogate pair for one character: 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, which is the four bytes F0 9F 98 80 in UTF-8. The first, 00e9, takes two bytes.
  EXPECT_TRUE(ZPDynamoDBParser::UnescapeJSONString("\\u00e9\\ud83d\\ude00", &out));
  EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
  // In order: a bare quote, a backslash with nothing after it, an unknown escape, too few hex
  // digits, a high surrogate alone, a low surrogate alone and a raw line break. Only the return
  // value is checked, so do not rely on what out holds after a failure.
  for (const char* bad : {"a\"b", "\\", "\\x", "\\u12", "\\ud83d", "\\ude00", "a\nb"})
    EXPECT_FALSE(ZPDynamoDBParser::UnescapeJSONString(bad, &out)) << bad;
}

}  // namespace
