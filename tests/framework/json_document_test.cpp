/*
 * Checks the QNDJson document tree from text to values and back. Documents are parsed into a Root
 * or built by linking values by hand, then inspected through the typed getters, through a visitor,
 * or by printing them and comparing the text. Much of the file is about ownership: a linked value
 * belongs to its container, and a counting Null subclass shows when it is destroyed. Failures are
 * checked by exact exception type and message, since lookups and conversions throw a more specific
 * type than parsing does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/QNDJson.h"

using namespace QNDJson;

namespace {

// A null value that counts how many of its kind are alive, to see destruction.
struct Counted : Null {
  // Shared by all instances, so a test that uses it sets it to 0 first and does not depend on what
  // ran before.
  static int alive;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};
int Counted::alive = 0;

// Prints through a traversal, so it works for a Root as well as for a single value inside a
// document.
std::string print(const Value& value, bool pretty = false) {
  std::ostringstream out;
  Printer printer(out, pretty);
  value.traverse(printer);
  return out.str();
}

// Runs f, which must throw exactly E (not a subclass) with message.
template <class E, class F>
void expectThrow(F f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "nothing thrown, expected: " << message;
  } catch (const JsonError& e) {
    // The handler catches by base reference and would accept a subclass too. typeid on the
    // reference gives the type that was really thrown, so a JsonNull where a plain JsonError is
    // expected still fails.
    EXPECT_EQ(typeid(e), typeid(E)) << e.what();
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Records what a traversal calls, optionally refusing to go on at one scalar.
class VisitLog : public Visitor {
 public:
  std::vector<std::string> events;
  // The event at which the visitor returns false. Left unset it matches no event, and the walk
  // runs to its end.
  std::string stopAt;
  using Visitor::visit;
  // Logs the numeric type: in the traversal test below, 1 stands for an object and 2 for an array.
  bool enter(const Value& v) override { return add("enter " + std::to_string(v.getType())); }
  bool visit(const String& v) override { return add("string " + v.getValue()); }
  bool visit(const Number& v) override {
    return add("number " + std::to_string(static_cast<int>(v.getValue())));
  }
  bool visit(const Boolean& v) override { return add(v.getValue() ? "true" : "false"); }
  bool visit(const Null&) override { return add("null"); }
  bool exit(const Value& v) override { return add("exit " + std::to_string(v.getType())); }

 private:
  bool add(const std::string& e) {
    // Recorded before the comparison, so the event that stops the walk is itself in the log.
    events.push_back(e);
    return e != stopAt;
  }
};

}  // namespace

TEST(QNDJsonDocument, ParsesANestedDocument) {
  Root root;
  root.parse(R"({"a":[1,2.5e1,"x\u00E9"],"b":null})");
  Object& object = root.getObject();
  EXPECT_EQ(object.getType(), Value::kObject);
  EXPECT_EQ(object.getChildCount(), 2);
  Array& a = object.getValue("a").toArray();
  ASSERT_EQ(a.getChildCount(), 3);
  EXPECT_EQ(a.getValue(0).toNumber().getValue(), 1.0);
  EXPECT_EQ(a.getValue(1).toNumber().getValue(), 25.0);
  EXPECT_EQ(a.getValue(2).toString().getValue(), "x\xC3\xA9");
  EXPECT_TRUE(object.getValue("b").isNull());
  EXPECT_EQ(object.getValue("b").getName(), "b");
  EXPECT_EQ(a.getValue(0).getName(), "");
  // Parent links run from the array to the object and on to the root, which is itself a value with
  // its own type.
  EXPECT_EQ(a.getParent(), &object);
  EXPECT_EQ(object.getParent(), &root);
  EXPECT_EQ(root.getType(), Value::kRoot);
}

TEST(QNDJsonDocument, MalformedInputThrowsItsMessage) {
  // Deep enough to hit the nesting limit before the text runs out. A single "[" fails with
  // "unexpected character" instead, so the message shows which check came first.
  const std::string deep(5000, '[');
  struct Case {
    std::string text;
    const char* message;
  };
  // Some messages depend on how far the parser got. In "[-x]" the lone minus already counts as a
  // number, so the complaint is about the x after the element. A cut-off text is reported by what
  // was expected next: "[1" lacks a separator, while "[" lacks a value. For surrogates, a second
  // half alone is a bad character, and a first half without a following escape lacks its partner.
  const Case cases[] = {
      {"01", "leading zeros are not allowed"},
      {"-012", "leading zeros are not allowed"},
      {"1.", "expected digit after '.'"},
      {"1.e5", "expected digit after '.'"},
      {"1e", "expected digit after 'e' or 'E'"},
      {"1E+", "expected digit after 'e' or 'E'"},
      {R"({"a" 1})", "expected ':' before object value"},
      {R"({"a")", "expected ':' before object value"},
      {"[1 2]", "expected ']' or ',' after array element"},
      {"[1", "expected ']' or ',' after array element"},
      {"[-x]", "expected ']' or ',' after array element"},
      {R"({"a":1 "b":2})", "expected '}' or ',' after object element"},
      {R"({"a":1)", "expected '}' or ',' after object element"},
      {"[1,]", "unexpected character"},
      {"", "unexpected character"},
      {" \t\r\n", "unexpected character"},
      {"x", "unexpected character"},
      {"tru", "unexpected character"},
      {"nul", "unexpected character"},
      {"[", "unexpected character"},
      {"{", "unexpected character"},
      {R"({"a":)", "unexpected character"},
      {R"("\u12)", "bad escaped character"},
      {R"("\u12G4")", "bad escaped character"},
      {R"("\ude00")", "bad unicode character"},
      {R"("\u0000")", "bad unicode character"},
      {R"("\ud83d")", "expected second unicode surrogate part"},
      {R"("\ud83dx")", "expected second unicode surrogate part"},
      {R"("\ud83d\u12")", "bad escaped character"},
      {deep, "nesting too deep"},
  };
  for (const Case& c : cases) {
    // Shortened because one of the texts is 5000 characters long.
    SCOPED_TRACE(c.text.substr(0, 20));
    Root root;
    expectThrow<JsonError>([&] { root.parse(c.text); }, c.message);
  }
}

TEST(QNDJsonDocument, LenientInputIsAccepted) {
  Root root;
  root.parse("\"unterminated");
  EXPECT_EQ(root.getValue()->toString().getValue(), "unterminated");
  root.parse("\"ends with \\");
  EXPECT_EQ(root.getValue()->toString().getValue(), "ends with ");
  root.parse("{} garbage");
  EXPECT_EQ(root.getObject().getChildCount(), 0);
  // Only the literal's own letters are matched and the rest is ignored, as with the text after
  // "{}" above.
  root.parse("truex");
  EXPECT_TRUE(root.getValue()->toBoolean().getValue());
  root.parse("-");
  // The sign bit is checked because a comparison with 0 cannot tell negative zero from zero.
  EXPECT_TRUE(std::signbit(root.getValue()->toNumber().getValue()));
  root.parse(R"({"k":1,"k":2})");
  EXPECT_EQ(root.getObject().getChildCount(), 2);  // duplicates kept
  // A lookup by name returns the first of two equal names, so 1 and not 2.
  EXPECT_EQ(root.getObject().getNumber("k").getValue(), 1.0);
  root.parse(nullptr);  // changes nothing
  EXPECT_EQ(root.getObject().getChildCount(), 2);
}

TEST(QNDJsonDocument, Numbers) {
  struct Case {
    const char* text;
    double value;
  };
  // The last row holds the extremes: a zero mantissa stays 0 whatever its exponent, a value too
  // large for a double becomes infinity, and one too small becomes 0.
  const Case cases[] = {
      {"0", 0},      {"12", 12},          {"-3.25", -3.25},
      {"2.5e1", 25}, {"1E2", 100},        {"1e-2", 0.01},
      {"1e+2", 100}, {"0.000001", 1e-6},  {"123456789", 123456789},
      {"0e999", 0},  {"1e400", HUGE_VAL}, {"1e-400", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Root root;
    root.parse(c.text);
    EXPECT_DOUBLE_EQ(root.getValue()->toNumber().getValue(), c.value);
  }
}

TEST(QNDJsonDocument, StringEscapes) {
  struct Case {
    const char* text;
    std::string value;
  };
  // An unknown escape such as \q yields the character itself. The code points cover UTF-8 lengths
  // from one to four bytes. The surrogate pair combines as 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, which is F0 9F 98 80.
  const Case cases[] = {
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},         {R"("\"\\\/\q")", "\"\\/q"},
      {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"}, {R"("\u0041\u07FF")", "A\xDF\xBF"},
      {R"("\u20AC")", "\xE2\x82\xAC"},           {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"\"raw \xC3\xA9\"", "raw \xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Root root;
    root.parse(c.text);
    EXPECT_EQ(root.getValue()->toString().getValue(), c.value);
  }
}

TEST(QNDJsonDocument, AccessErrors) {
  Root root;
  // A root without a document fails just like one whose top value has the wrong kind. The root's
  // getters throw the plain JsonError, while members, elements and conversions throw JsonNull.
  expectThrow<JsonError>([&] { root.getObject(); }, "value is not an object");
  expectThrow<JsonError>([&] { root.getArray(); }, "value is not an array");
  root.parse(R"({"n":1,"list":[true]})");
  expectThrow<JsonError>([&] { root.getArray(); }, "value is not an array");
  Object& o = root.getObject();
  expectThrow<JsonNull>([&] { o.getValue("missing"); }, "value not found: missing");
  expectThrow<JsonNull>([&] { o.getString("n"); }, "value is not a string");
  expectThrow<JsonNull>([&] { o.getObject("list"); }, "value is not an object");
  Value& n = o.getValue("n");
  expectThrow<JsonNull>([&] { n.toBoolean(); }, "value is not a boolean");
  expectThrow<JsonNull>([&] { n.toArray(); }, "value is not an array");
  // The cast selects the const overload of the conversion, which has to fail in the same way.
  expectThrow<JsonNull>([&] { static_cast<const Value&>(n).toString(); }, "value is not a string");
  expectThrow<JsonNull>([&] { o.getValue("list").toNumber(); }, "value is not a number");
  Array& list = o.getValue("list").toArray();
  expectThrow<JsonNull>([&] { list.getValue(1); }, "index out of range");
  expectThrow<JsonNull>([&] { list.getValue(-1); }, "index out of range");
  expectThrow<JsonNull>([&] { list.removeValue(1); }, "index out of range");
  EXPECT_FALSE(n.isNull());
}

TEST(QNDJsonDocument, ADocumentKeepsWhatWasLinkedBeforeAnError) {
  Root root;
  // The array and its first two elements are already linked when the text ends after the comma, so
  // they remain reachable through the root.
  expectThrow<JsonError>([&] { root.parse(R"({"a":[1,2,)"); }, "unexpected character");
  EXPECT_EQ(root.getObject().getValue("a").getChildCount(), 2);
  root.parse("[7]");
  // This text fails before any value is complete, so the previous document [7] stays in place.
  expectThrow<JsonError>([&] { root.parse("01"); }, "leading zeros are not allowed");
  EXPECT_EQ(root.getArray().getValue(0).toNumber().getValue(), 7.0);
}

TEST(QNDJsonDocument, ObjectLinking) {
  Counted::alive = 0;
  {
    Object o;
    o.linkValue("a", new Number(1));
    o.linkValue("b", new Counted());
    o.linkValue("c", new Number(3));
    // The name keeps its second position, between a and c, and the old value is deleted at once,
    // which brings the count back to 0.
    o.linkValue("b", new Number(2));  // replaced in place, old one destroyed
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(print(o), R"({"a":1,"b":2,"c":3})");
    // Linking a null pointer is ignored and adds no member.
    o.linkValue("z", nullptr);
    EXPECT_EQ(o.getChildCount(), 3);

    auto* linked = &o.getValue("a");
    // A value can have only one parent. Were it accepted twice, two links would lead to the same
    // object and it would be destroyed twice.
    expectThrow<JsonError>([&] { o.linkValue("x", linked); }, "value is already linked to JSON object");
    EXPECT_EQ(o.getChildCount(), 3);

    o.removeValue("b");
    o.removeValue("nothing");
    o.createArray("list").linkValueInt(new Boolean(true), 0, Array::kAppend);
    // The temporary is gone after this statement, yet the member still prints below: setValue
    // stores a copy, whereas linkValue takes over the pointer.
    o.createObject("inner").setValue("n", Null());
    EXPECT_EQ(print(o), R"({"a":1,"c":3,"list":[true],"inner":{"n":null}})");
    o.linkValue("d", new Counted());
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);  // destroying the object destroyed its members
}

TEST(QNDJsonDocument, LinkSafeDestroysTheValueWhenLinkingFails) {
  Counted::alive = 0;
  Array a;
  a.linkValueInt(new Number(1), 0, Array::kAppend);
  expectThrow<JsonNull>([&] { a.linkValueSafe(new Counted(), 5, Array::kInsert); }, "index out of range");
  // Index 1 equals the count, which is valid for an insert but not for a replacement, as there is
  // no element to replace.
  expectThrow<JsonNull>([&] { a.linkValueSafe(new Counted(), 1, Array::kReplace); }, "index out of range");
  EXPECT_EQ(Counted::alive, 0);

  // A value that another document holds is that document's to destroy: the
  // safe forms refuse it and leave the owner intact.
  Object owner;
  owner.linkValue("held", new Counted());
  Value* held = &owner.getValue("held");
  expectThrow<JsonError>([&] { a.linkValueSafe(held, 0, Array::kAppend); },
                         "value is already linked to JSON object");
  Object other;
  expectThrow<JsonError>([&] { other.linkValueSafe("x", held); }, "value is already linked to JSON object");
  // One is still alive: the owner's value survived both refusals, and the two failed links above
  // left nothing behind.
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(print(owner), R"({"held":null})");
}

TEST(QNDJsonDocument, ArrayLinkModes) {
  Counted::alive = 0;
  Array a;
  a.linkValueInt(new Number(2), 99, Array::kAppend);  // append ignores the index
  // The array grows from [2] to [0,2], then [0,2,3], and the insert at index 1 makes it
  // [0,null,2,3].
  a.linkValueInt(new Number(0), 0, Array::kInsert);
  a.linkValueInt(new Number(3), 2, Array::kInsert);  // at the count: appends
  a.linkValueInt(new Counted(), 1, Array::kInsert);
  EXPECT_EQ(print(a), "[0,null,2,3]");
  a.linkValueInt(new Number(1), 1, 7);  // any other mode replaces
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(print(a), "[0,1,2,3]");
  auto* n = new Number(9);
  // With four elements, an insert accepts indexes 0 to 4 and a replacement 0 to 3, so 5 and 4 are
  // each the first index refused.
  expectThrow<JsonNull>([&] { a.linkValueInt(n, 5, Array::kInsert); }, "index out of range");
  expectThrow<JsonNull>([&] { a.linkValueInt(n, 4, Array::kReplace); }, "index out of range");
  delete n;  // the plain form leaves the value with the caller
  a.removeValue(0);
  // Indexes shift after the first removal: the array is [1,2,3] by now, so index 2 removes the 3.
  a.removeValue(2);
  EXPECT_EQ(print(a), "[1,2]");
  // The sibling links in both directions must be repaired when the ends are removed.
  EXPECT_EQ(a.getFirstChild()->getNextSibling(), a.getLastChild());
  EXPECT_EQ(a.getLastChild()->getPrevSibling(), a.getFirstChild());
}

TEST(QNDJsonDocument, CloneIsDeepAndUnlinked) {
  Root root;
  root.parse(R"({"a":{"b":[1,{"c":"d"}]},"e":false})");
  // The caller owns the clone and has to delete it, since it has no parent to do so.
  Object* copy = root.getObject().clone();
  EXPECT_EQ(copy->getParent(), nullptr);
  EXPECT_EQ(print(*copy), print(root));
  // Changing the original shows that the copy shares no nodes with it.
  root.getObject().getObject("a").removeValue("b");
  EXPECT_EQ(print(*copy), R"({"a":{"b":[1,{"c":"d"}]},"e":false})");
  EXPECT_EQ(copy->getObject("a").getValue("b").getName(), "b");

  Root other;
  other.setValue(*copy);  // links a clone
  // Deleting the source before printing proves that the root holds its own tree.
  delete copy;
  EXPECT_EQ(print(other), R"({"a":{"b":[1,{"c":"d"}]},"e":false})");
  Root* rootCopy = other.clone();
  EXPECT_EQ(print(*rootCopy), print(other));
  delete rootCopy;

  Counted::alive = 0;
  other.linkValue(new Counted());  // replaces and destroys the old top value
  other.linkValue(new Number(1));
  EXPECT_EQ(Counted::alive, 0);
}

TEST(QNDJsonDocument, TraversalVisitsInDocumentOrder) {
  Root root;
  root.parse(R"({"a":[1,"s"],"b":true,"c":null})");
  VisitLog all;
  EXPECT_TRUE(root.traverse(all));
  // The root adds no events of its own; the log begins with its top value.
  EXPECT_EQ(all.events, (std::vector<std::string>{"enter 1", "enter 2", "number 1", "string s", "exit 2",
                                                  "true", "null", "exit 1"}));

  root.parse("[1,2,3]");
  VisitLog stopping;
  stopping.stopAt = "number 2";
  EXPECT_FALSE(root.traverse(stopping));
  // After the refusal the 3 is not visited, but the array's exit is still called, so a visitor can
  // rely on enter and exit being paired here.
  EXPECT_EQ(stopping.events, (std::vector<std::string>{"enter 2", "number 1", "number 2", "exit 2"}));

  Visitor base;
  // The base visitor refuses nothing, and a root without a value also counts as fully traversed.
  EXPECT_TRUE(root.traverse(base));
  EXPECT_TRUE(Root().traverse(base));
}

TEST(QNDJsonDocument, PrinterCompactAndPretty) {
  Root root;
  root.parse(R"({"a":[1,2],"b":{}})");
  EXPECT_EQ(print(root), R"({"a":[1,2],"b":{}})");
  // An empty container still gets its line breaks in pretty form, which leaves a blank line
  // between the braces.
  EXPECT_EQ(print(root, true), "{\n  \"a\" : [\n    1,\n    2\n  ],\n  \"b\" : {\n\n  }\n}");

  Object o;
  o.linkValue("q\"k", new String("tab\t\x01\x1f\"\\\xC3\xA9"));
  o.linkValue("n", new Number(0.1));
  // Numbers are printed with enough digits to be useful but without noise: 0.1 stays 0.1, a third
  // gets sixteen digits, and 1e21 switches to exponent form.
  o.linkValue("third", new Number(1.0 / 3));
  o.linkValue("big", new Number(1e21));
  o.linkValue("t", new Boolean(true));
  const std::string printed = print(o);
  EXPECT_EQ(printed,
            "{\"q\\\"k\":\"tab\\t\\u0001\\u001f\\\"\\\\\xC3\xA9\",\"n\":0.1,\"third\":0.3333333333333333,"
            "\"big\":1e+21,\"t\":true}");
  // What the printer writes reads back to the same document.
  Root again;
  again.parse(printed);
  EXPECT_EQ(print(again), printed);

  // Printing a member alone writes no separator and no name.
  EXPECT_EQ(print(o.getValue("n")), "0.1");
}
