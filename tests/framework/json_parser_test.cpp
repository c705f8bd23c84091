/*
 * Checks the conversion between JSON text and the engine's object tree, in both directions.
 * ParseData turns text into autoreleased dictionaries, arrays and framework strings, where a
 * scalar is a string with a kind that remembers what it was. GetJsonString writes such a tree back
 * and uses the kind to decide on quotes. String texts are held in escaped form after parsing, so
 * many tests are about escapes being neither lost nor doubled when text is saved and loaded again.
 * A strict jsoncpp reader serves as an independent judge of the written text.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"

using quandor::QNDJSONParser;
using quandor::QNDString;
using Kind = quandor::QNDString::Kind;

namespace {

class QNDJSONParserTest : public ::testing::Test {
 protected:
  // The tests hold raw pointers to autoreleased objects, so the pool may be drained only once the
  // body has finished.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

// True when text is exactly one JSON value for a strict reader.
bool isStrictJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  // Strict mode rejects comments and trailing text, among other things. It also demands an array
  // or object at the top, which is switched off again on the next line because the writer may
  // produce a single scalar.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["strictRoot"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

// An autoreleased framework string of any text and kind.
QNDString* made(const std::string& text, Kind kind) {
  auto* s = new QNDString(text, kind);
  // Hands the creator's reference to the pool, so the caller must not release the string.
  s->autorelease();
  return s;
}

// Gives null for any other class, which lets a caller check type and presence in one step.
QNDString* kindAndText(engine::Object* o) { return dynamic_cast<QNDString*>(o); }

std::vector<std::string> keys(engine::Object* o) {
  auto* d = dynamic_cast<engine::Dictionary*>(o);
  // An object that is not a dictionary gives the same empty list as an empty dictionary, so a test
  // that expects no keys has to check the type separately.
  return d ? d->allKeys() : std::vector<std::string>{};
}

// Structural equality of two converted trees (kinds included).
bool sameTree(engine::Object* a, engine::Object* b) {
  if (auto* sa = dynamic_cast<QNDString*>(a)) {
    auto* sb = dynamic_cast<QNDString*>(b);
    return sb && sa->kind() == sb->kind() && sa->text() == sb->text();
  }
  if (auto* da = dynamic_cast<engine::Dictionary*>(a)) {
    auto* db = dynamic_cast<engine::Dictionary*>(b);
    // Comparing the key lists also compares their order, so two dictionaries with equal members in
    // a different order count as different.
    if (!db || da->allKeys() != db->allKeys()) return false;
    for (const auto& entry : *da)
      if (!sameTree(entry.second, db->objectForKey(entry.first))) return false;
    return true;
  }
  if (auto* aa = dynamic_cast<engine::Array*>(a)) {
    auto* ab = dynamic_cast<engine::Array*>(b);
    if (!ab || aa->count() != ab->count()) return false;
    for (std::size_t i = 0; i < aa->count(); ++i)
      if (!sameTree(aa->objectAtIndex(i), ab->objectAtIndex(i))) return false;
    return true;
  }
  // Reached for a null pointer or an unknown class. Even two nulls are unequal, so a failed parse
  // cannot pass as a match.
  return false;
}

}  // namespace

TEST_F(QNDJSONParserTest, ScalarsBecomeFrameworkStringsWithTheirKind) {
  struct Case {
    const char* json;
    Kind kind;
    std::string text;
  };
  // A point or exponent makes a number a double whatever its value, so 5.0 and 1E2 are not
  // integers. Whole numbers are tried as int, then unsigned, then double. The switch to double
  // comes slightly inside the 32-bit range: 4294967289 is still unsigned but 4294967290 is not,
  // and -2147483639 is an int but -2147483640 is not. Six decimals also mean that 1e-7 reads as
  // 0.000000.
  const Case cases[] = {
      {"5", Kind::Int, "5"},
      {"\"hi\"", Kind::String, "hi"},
      {"null", Kind::String, ""},
      {"true", Kind::Bool, "1"},
      {"false", Kind::Bool, "0"},
      {"-1", Kind::Int, "-1"},
      {"-0", Kind::Int, "0"},
      // The 32-bit boundaries of integer reading.
      {"2147483647", Kind::Int, "2147483647"},
      {"2147483648", Kind::Unsigned, "2147483648"},
      {"3000000000", Kind::Unsigned, "3000000000"},
      {"4294967289", Kind::Unsigned, "4294967289"},
      {"4294967290", Kind::Double, "4294967290.000000"},
      {"-2147483639", Kind::Int, "-2147483639"},
      {"-2147483640", Kind::Double, "-2147483640.000000"},
      {"-2147483648", Kind::Double, "-2147483648.000000"},
      {"123456789012345", Kind::Double, "123456789012345.000000"},
      {"18446744073709551616", Kind::Double, "18446744073709551616.000000"},
      // Reals: any point or exponent, printed with six decimals.
      {"0.1", Kind::Double, "0.100000"},
      {"1e-7", Kind::Double, "0.000000"},
      {"2.5", Kind::Double, "2.500000"},
      {"1E2", Kind::Double, "100.000000"},
      {"1e+2", Kind::Double, "100.000000"},
      {"5.0", Kind::Double, "5.000000"},
      {"-0.5", Kind::Double, "-0.500000"},
      // Comments are allowed; text after the first value is ignored.
      {"/* lead */ 7 // tail", Kind::Int, "7"},
      {"8 9", Kind::Int, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    QNDString* s = kindAndText(QNDJSONParser::ParseData(c.json));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind(), c.kind);
    EXPECT_EQ(s->text(), c.text);
  }
}

TEST_F(QNDJSONParserTest, StringTextsKeepTheirEscapedForm) {
  struct Case {
    const char* json;
    std::string text;
  };
  const Case cases[] = {
      {R"("a\"b")", "a\\\"b"},
      {R"("back\\slash")", "back\\\\slash"},
      {R"("\b\f\n\r\t")", "\\b\\f\\n\\r\\t"},
      {R"("\u0001\u001f")", "\\u0001\\u001F"},
      {R"("\u0000")", "\\u0000"},
      {R"("\/")", "/"},
      {R"("\u00e9")", "\xC3\xA9"},
      {"\"\xC3\xA9 raw\"", "\xC3\xA9 raw"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\u007f")", "\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    QNDString* s = kindAndText(QNDJSONParser::ParseData(c.json));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isString());
    EXPECT_EQ(s->text(), c.text);
  }
}

TEST_F(QNDJSONParserTest, MalformedTextGivesNull) {
  const std::string deep(5000, '[');
  // The last two rows differ only in the closing brackets. The balanced one is well formed, so its
  // null can come only from the nesting depth.
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "[1,2",
      "{\"a\":}",
      "{\"a\" 1}",
      "[1,]",
      "{\"a\":1,}",
      "nul",
      "tru",
      "\"open",
      "'single'",
      "{a:1}",
      "]",
      deep,
      deep + std::string(5000, ']'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(QNDJSONParser::ParseData(text), nullptr);
  }
}

TEST_F(QNDJSONParserTest, ContainersKeepOrderAndMembersAreInsertedInKeyByteOrder) {
  // Members come out sorted, not in the order of the text, so the order of the source is lost on
  // parsing. Arrays keep theirs.
  EXPECT_EQ(keys(QNDJSONParser::ParseData(R"({"z":1,"a":2,"m":3})")),
            (std::vector<std::string>{"a", "m", "z"}));
  // Byte order: upper case before lower case, UTF-8 after ASCII, prefixes first.
  EXPECT_EQ(keys(QNDJSONParser::ParseData("{\"\xC3\xA9\":1,\"b\":2,\"B\":3,\"ba\":4,\"\":5}")),
            (std::vector<std::string>{"", "B", "b", "ba", "\xC3\xA9"}));
  // Keys hold their decoded text.
  EXPECT_EQ(keys(QNDJSONParser::ParseData(R"({"a\"b":1})")), (std::vector<std::string>{"a\"b"}));

  auto* empty = dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData("{} words"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count(), 0u);

  auto* array = dynamic_cast<engine::Array*>(QNDJSONParser::ParseData(R"([3,"x",[],{},null])"));
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->count(), 5u);
  EXPECT_EQ(kindAndText(array->objectAtIndex(0))->text(), "3");
  EXPECT_EQ(kindAndText(array->objectAtIndex(1))->text(), "x");
  EXPECT_NE(dynamic_cast<engine::Array*>(array->objectAtIndex(2)), nullptr);
  EXPECT_NE(dynamic_cast<engine::Dictionary*>(array->objectAtIndex(3)), nullptr);
  // A JSON null becomes a string object and not a null pointer, so it keeps its place in the array
  // and the count is 5.
  EXPECT_TRUE(kindAndText(array->objectAtIndex(4))->isString());
}

TEST_F(QNDJSONParserTest, WritesParsedDataBackCompactlyInKeyOrder) {
  struct Case {
    const char* json;
    const char* written;
  };
  // Besides sorting the members and dropping spaces, a round trip changes some values for good:
  // null comes back as an empty string, and doubles are written with six decimals.
  const Case cases[] = {
      {R"({"b":[1,2.5,"x"],"a":true})", R"({"a":true,"b":[1,2.500000,"x"]})"},
      {R"({ "z" : 1 , "a" : { "m" : [ ] , "c" : { } } })", R"({"a":{"c":{},"m":[]},"z":1})"},
      {R"([null,false,3000000000,-2147483640])", R"(["",false,3000000000,-2147483640.000000])"},
      {R"(["a\"b\\c\u0001\u00e9\/","\ud83d\ude00"])",
       "[\"a\\\"b\\\\c\\u0001\xC3\xA9/\",\"\xF0\x9F\x98\x80\"]"},
      {R"({"a\"b":{"c\\d":"\n"}})", R"({"a\"b":{"c\\d":"\n"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string written = QNDJSONParser::GetJsonString(QNDJSONParser::ParseData(c.json));
    EXPECT_EQ(written, c.written);
    EXPECT_TRUE(isStrictJson(written));
  }
}

TEST_F(QNDJSONParserTest, NestedTreesRoundTrip) {
  const char* json = R"({"rooms":[{"id":"r1","cards":[[1,2],[3]],"open":true,"price":2.5},)"
                     R"({"id":"r\"2","meta":{"tags":["a","b"],"n":null}}],"count":2,"big":3000000000})";
  engine::Object* first = QNDJSONParser::ParseData(json);
  ASSERT_NE(first, nullptr);
  std::string written = QNDJSONParser::GetJsonString(first);
  engine::Object* second = QNDJSONParser::ParseData(written);
  // The trees match although the text changed on the way, because the first parse has already made
  // the conversions that the second would make.
  EXPECT_TRUE(sameTree(first, second));
  EXPECT_EQ(QNDJSONParser::GetJsonString(second), written);
}

TEST_F(QNDJSONParserTest, WritesCodeMadeStringsByKindAlwaysAsValidJson) {
  struct Case {
    engine::Object* object;
    std::string written;
  };
  // These live on the stack and are not autoreleased. They are declared before the table because
  // it holds pointers to them.
  engine::String plainWord("abc"), plainNumber("12"), plainTrue("true"), plainEmpty(""),
      plainQuote("say \"x\"");
  const Case cases[] = {
      {QNDString::createWithString("abc"), "\"abc\""},
      {QNDString::createWithInt(5), "5"},
      {QNDString::createWithUInt(3000000000u), "3000000000"},
      {QNDString::createWithDouble(2.5), "2.500000"},
      {QNDString::createWithFloat(-1.5f), "-1.500000"},
      {QNDString::createWithLong(-9L), "-9"},
      {QNDString::createWithLongLong(1234567890123LL), "1234567890123"},
      {QNDString::createWithBool(true), "true"},
      {QNDString::createWithBool(false), "false"},
      {made("false", Kind::Bool), "false"},
      {made("", Kind::Bool), "false"},
      {made("yes", Kind::Bool), "true"},
      {QNDString::createWithFormat("%d", 3), "3"},
      {QNDString::createWithFormat("%s", "x y"), "\"x y\""},
      // A numeric kind whose text is no JSON number stays readable as text.
      {QNDString::createWithDouble(std::nan("")), "\"nan\""},
      {QNDString::createWithDouble(HUGE_VAL), "\"inf\""},
      {made("", Kind::Int), "\"\""},
      // Plain engine strings: JSON literals unchanged, other texts quoted.
      {&plainNumber, "12"},
      {&plainTrue, "true"},
      {&plainWord, "\"abc\""},
      {&plainEmpty, "\"\""},
      {&plainQuote, R"("say \"x\"")"},
      // String-kind texts: escapes already present are kept, the rest escaped.
      {QNDString::createWithString("a\"b"), R"("a\"b")"},
      {QNDString::createWithString("a\\\"b"), R"("a\"b")"},
      {QNDString::createWithString("line\nbreak\ttab\x01"), R"("line\nbreak\ttab\u0001")"},
      {QNDString::createWithString("C:\\dir\\new"), R"("C:\\dir\new")"},
      {QNDString::createWithString("\\u00e9 \\u00"), R"("\u00e9 \\u00")"},
      {QNDString::createWithString("end\\"), R"("end\\")"},
      {QNDString::createWithString(std::string("nul\0byte", 8)), R"("nul\u0000byte")"},
      {QNDString::createWithString("{\"k\":[1,\"v\"]}"), R"("{\"k\":[1,\"v\"]}")"},
      {QNDString::createWithString("\xC3\xA9"), "\"\xC3\xA9\""},
      // Objects the writer does not know keep the document valid.
      {engine::Integer::create(4), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string written = QNDJSONParser::GetJsonString(c.object);
    EXPECT_EQ(written, c.written);
    EXPECT_TRUE(isStrictJson(written));
  }
}

TEST_F(QNDJSONParserTest, EveryByteInACodeMadeTextGivesValidJson) {
  std::string all;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  engine::Dictionary* d = engine::Dictionary::create();
  // The same bytes serve as text and as key, since the two are written separately. The text alone
  // would not prove that keys are escaped.
  d->setObject(QNDString::createWithString(all), all);
  d->setObject(engine::String::create(all), "plain");
  std::string written = QNDJSONParser::GetJsonString(d);
  EXPECT_TRUE(isStrictJson(written)) << written;
  // The key comes back as it was.
  EXPECT_TRUE(dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(written))->hasKey(all));
}

TEST_F(QNDJSONParserTest, SavedTextsStayTheSameOverRepeatedSaveAndLoad) {
  // What a store does: write code-made values, read the file back, write again.
  engine::Dictionary* d = engine::Dictionary::create();
  d->setObject(QNDString::createWithString("He said \"hi\"\n"), "quote");
  // The \t in this path reads as a tab escape. It is written unchanged, parsed as a tab, and held
  // again as \t, so the text settles on the same bytes.
  d->setObject(QNDString::createWithString("C:\\tmp"), "path");
  // JSON stored inside a string: its quotes must be escaped once on the first save and not again
  // on later ones.
  d->setObject(
      QNDString::createWithString(QNDJSONParser::GetJsonString(QNDJSONParser::ParseData(R"({"a":"b"})"))),
      "json");
  std::string saved = QNDJSONParser::GetJsonString(d);
  ASSERT_TRUE(isStrictJson(saved));
  // After the first load, texts hold their escaped form and every further
  // save writes the same bytes: no escape is added twice.
  engine::Object* loaded = QNDJSONParser::ParseData(saved);
  // The reference for the loop is the second save, taken from a loaded tree and not from the
  // values made in code.
  const std::string settled = QNDJSONParser::GetJsonString(loaded);
  EXPECT_EQ(settled, R"({"json":"{\"a\":\"b\"}","path":"C:\tmp","quote":"He said \"hi\"\n"})");
  std::string text = settled;
  for (int i = 0; i < 3; ++i) {
    engine::Object* again = QNDJSONParser::ParseData(text);
    // Comparing the trees as well would catch a change of kind that happens to print the same.
    EXPECT_TRUE(sameTree(again, loaded));
    text = QNDJSONParser::GetJsonString(again);
  }
  EXPECT_EQ(text, settled);
}

TEST_F(QNDJSONParserTest, CodeMadeDictionariesKeepInsertionOrderAndEscapeKeys) {
  engine::Dictionary* d = engine::Dictionary::create();
  d->setObject(QNDString::createWithInt(1), "z");
  d->setObject(QNDString::createWithInt(2), "a");
  // The result starts with z, now 3, and a follows. This order comes from the code; only parsed
  // dictionaries are sorted.
  d->setObject(QNDString::createWithInt(3), "z");  // replacing keeps the key's place
  d->setObject(QNDString::createWithInt(4), "k\"\\\n");
  engine::Array* inner = engine::Array::create();
  inner->addObject(engine::Dictionary::create());
  inner->addObject(engine::Array::create());
  d->setObject(inner, "list");
  EXPECT_EQ(QNDJSONParser::GetJsonString(d), R"({"z":3,"a":2,"k\"\\\n":4,"list":[{},[]]})");
}

TEST_F(QNDJSONParserTest, WriterHelpersAppendToTheTextSoFar) {
  engine::Dictionary* d = engine::Dictionary::create();
  d->setObject(QNDString::createWithString("v"), "k");
  engine::Array* a = engine::Array::create();
  a->addObject(QNDString::createWithInt(1));
  // The second argument is text already written, and the result is that text with the value
  // appended. The helpers do not check that the whole is valid JSON, as "[[1]" shows.
  EXPECT_EQ(QNDJSONParser::GetJsonStringForDictionary(d, "x="), R"(x={"k":"v"})");
  EXPECT_EQ(QNDJSONParser::GetJsonStringForArray(a, "["), "[[1]");
  EXPECT_EQ(QNDJSONParser::GetJsonStringForString(QNDString::createWithString("s"), "s:"), "s:\"s\"");
  EXPECT_EQ(QNDJSONParser::GetJsonStringForObject(a, "a:"), "a:[1]");
  // A null object discards the text so far and does not return it unchanged, so a caller that
  // builds up a text must check for null first.
  EXPECT_EQ(QNDJSONParser::GetJsonStringForObject(nullptr, "kept?"), "");
  EXPECT_EQ(QNDJSONParser::GetJsonString(nullptr), "");
}

TEST_F(QNDJSONParserTest, ConvertsValuesBuiltInCode) {
  // These values never pass through text, so they can have types that the parser's own number
  // reading may not produce.
  Json::Value object(Json::objectValue);
  object["n"] = Json::Value(Json::UInt64(5000000000ULL));
  object["u"] = Json::Value(7u);
  object["s"] = Json::Value("q\"");
  auto* d = dynamic_cast<engine::Dictionary*>(QNDJSONParser::CheckAndCreateJSON(object));
  ASSERT_NE(d, nullptr);
  // Five billion does not fit into 32 bits, so it becomes a double with six decimals. The small
  // unsigned 7 becomes an Int.
  EXPECT_EQ(kindAndText(d->objectForKey("n"))->text(), "5000000000.000000");
  EXPECT_TRUE(kindAndText(d->objectForKey("u"))->isInt());
  EXPECT_EQ(kindAndText(d->objectForKey("s"))->text(), "q\\\"");
  // A value of the wrong kind gives an empty result and not null, so the count can be read without
  // a check.
  EXPECT_EQ(QNDJSONParser::CreateDictionary(Json::Value(3))->count(), 0u);
  EXPECT_EQ(QNDJSONParser::CreateArray(object)->count(), 0u);
  EXPECT_EQ(QNDJSONParser::CreateObject(object)->text(), "");
}

TEST_F(QNDJSONParserTest, ParsedObjectsAreAutoreleased) {
  engine::Object* tree = QNDJSONParser::ParseData(R"({"a":[1]})");
  ASSERT_NE(tree, nullptr);
  // Takes a reference of the test's own before the drain; without it the pool would destroy the
  // tree and the pointer would dangle.
  tree->retain();
  engine::AutoreleasePool::instance().drain();
  // One reference is left, the test's own, so the pool held exactly one.
  EXPECT_EQ(tree->retainCount(), 1u);
  auto* d = static_cast<engine::Dictionary*>(tree);
  EXPECT_EQ(d->objectForKey("a")->retainCount(), 1u);  // held by the dictionary only
  // Gives up the last reference, which ends the tree. The pointer d refers to the same object and
  // must not be used after this.
  tree->release();
}
