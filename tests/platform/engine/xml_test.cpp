/*
 * These tests feed documents to the XML parser and compare what reaches a delegate with what the
 * parser reports about itself afterwards. ParseLog turns callbacks into lines of text, so order,
 * nesting and joined text can be checked with one vector comparison. The failure tests tie three
 * things together: the returned bool, the error text with its position, and the captured log. The
 * remaining tests cover attribute lookup, files larger than one read, stopping from inside a
 * callback, and documents whose entities point outside or expand enormously.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/XmlParser.h"

namespace {

// Writes every event as one line: "<name a=v ...>", "</name>", "text:...".
struct ParseLog : engine::XmlDelegate {
  std::vector<std::string> events;
  void startElement(const std::string& name, const engine::XmlAttributes& attrs) override {
    std::string e = "<" + name;
    // Attributes are written in the order the collection yields them, and the expected strings
    // rely on that being document order.
    for (const auto& a : attrs) e += " " + a.first + "=" + a.second;
    events.push_back(e + ">");
  }
  void endElement(const std::string& name) override { events.push_back("</" + name + ">"); }
  void characters(const std::string& text) override {
    // Runs made only of whitespace are dropped, so the line breaks and indentation between
    // elements need no entries in the expected lists.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) events.push_back("text:" + text);
  }
};

TEST(XmlParser, ReportsEventsInDocumentOrder) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Motion duration=\"12\">\n"
      "  <Source x=\"100\" y=\"200\" symbolName=\"plane\"/>\n"
      "  <Keyframe index=\"1\"><Color alphaMultiplier=\"0.5\"/></Keyframe>\n"
      "  <note>caf\xC3\xA9 &amp; &lt;tea&gt; <![CDATA[<raw>]]></note>\n"
      "</Motion>\n";
  engine::XmlParser parser;
  ParseLog r;
  ASSERT_TRUE(parser.parseBuffer(doc, r)) << parser.error();
  const std::vector<std::string> expected = {
      "<Motion duration=12>",
      "<Source x=100 y=200 symbolName=plane>",
      "</Source>",
      "<Keyframe index=1>",
      "<Color alphaMultiplier=0.5>",
      "</Color>",
      "</Keyframe>",
      "<note>",
      "text:caf\xC3\xA9 & <tea> <raw>",  // pieces joined into one run
      "</note>",
      "</Motion>",
  };
  EXPECT_EQ(r.events, expected);
  EXPECT_EQ(parser.error(), "");
  EXPECT_EQ(parser.errorLine(), 0);
}

TEST(XmlParser, AttributeLookups) {
  struct Probe : engine::XmlDelegate {
    engine::XmlAttributes seen;
    // The attributes are copied because the checks read them after the parse has returned.
    void startElement(const std::string&, const engine::XmlAttributes& a) override { seen = a; }
  } probe;
  engine::XmlParser parser;
  ASSERT_TRUE(parser.parseBuffer("<char id='65' x=' 12.5' name='' bad='abc'/>", probe));
  const auto& a = probe.seen;
  EXPECT_EQ(a.size(), 4u);
  EXPECT_TRUE(a.has("id"));
  EXPECT_FALSE(a.has("ID"));  // names compare exactly
  EXPECT_EQ(a.get("missing", "dflt"), "dflt");
  // An attribute that is present but empty gives its own empty value, not the fallback; as a
  // number it does give the fallback, as the -2 below shows.
  EXPECT_EQ(a.get("name", "dflt"), "");
  EXPECT_DOUBLE_EQ(a.number("id"), 65);
  // The value has a leading space, which the numeric conversion must accept.
  EXPECT_DOUBLE_EQ(a.number("x"), 12.5);
  EXPECT_DOUBLE_EQ(a.number("bad", -1), -1);
  EXPECT_DOUBLE_EQ(a.number("name", -2), -2);
  EXPECT_DOUBLE_EQ(a.number("missing", -3), -3);
}

TEST(XmlParser, MalformedDocumentsFailWithTheirLine) {
  struct Case {
    const char* what;
    std::string doc;
    int line;
  };
  const std::vector<Case> cases = {
      {"empty", "", 1},
      {"unclosed root", "<a>\n<b/>\n", 3},
      {"mismatched tag", "<a>\n  <b>\n  </c>\n</a>", 3},
      {"bad attribute", "<a>\n<b x=1/>\n</a>", 2},
      {"two roots", "<a/>\n<b/>", 2},
      {"undefined entity", "<a>\n\n&nope;</a>", 3},
      {"invalid UTF-8", "<a>\xC3\x28</a>", 1},
      {"text before root", "junk<a/>", 1},
  };
  for (const auto& c : cases) {
    // A new capture for each case lets the check below demand exactly one log line per failure.
    testsupport::LogCapture logs;
    engine::XmlParser parser;
    ParseLog r;
    EXPECT_FALSE(parser.parseBuffer(c.doc, r)) << c.what;
    EXPECT_EQ(parser.errorLine(), c.line) << c.what << ": " << parser.error();
    EXPECT_GT(parser.errorColumn(), 0) << c.what;
    EXPECT_FALSE(parser.error().empty()) << c.what;
    ASSERT_EQ(logs.lines().size(), 1u) << c.what;
    // rfind with position 0 can match only at the start, so this is a prefix test; the column
    // after the comma is left open.
    EXPECT_EQ(logs.lines()[0].rfind("XmlParser: <buffer>: line " + std::to_string(c.line) + ",", 0), 0u)
        << logs.lines()[0];
  }
}

TEST(XmlParser, ParsesFilesAcrossReadChunks) {
  // A text run longer than one read chunk still arrives as one piece, and
  // the parser can be used again after a failure.
  testsupport::TempDir dir;
  std::string big(200000, 'x');
  big[100000] = '\xC3';  // a two-byte character split across the 64 KiB reads is fine too
  big[100001] = '\xA9';
  ASSERT_TRUE(testsupport::writeFile(dir.file("big.xml"), "<r a=\"1\">" + big + "</r>"));
  engine::XmlParser parser;
  ParseLog r;
  {
    testsupport::LogCapture quiet;
    EXPECT_FALSE(parser.parseBuffer("<x>", r));
  }
  // The failed parse shares this log and may already have added the start of x, which would spoil
  // the count of three.
  r.events.clear();
  ASSERT_TRUE(parser.parseFile(dir.file("big.xml"), r)) << parser.error();
  // Start, text and end make three events; text delivered in pieces would give more.
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[1], "text:" + big);
  EXPECT_EQ(parser.errorLine(), 0);
}

TEST(XmlParser, MissingFileIsLoggedWithoutAPosition) {
  testsupport::LogCapture logs;
  engine::XmlParser parser;
  ParseLog r;
  EXPECT_FALSE(parser.parseFile("/nonexistent/motion.xml", r));
  EXPECT_EQ(parser.errorLine(), 0);
  EXPECT_NE(parser.error().find("cannot open"), std::string::npos);
  EXPECT_TRUE(logs.contains("XmlParser: /nonexistent/motion.xml: cannot open the file"));
  EXPECT_TRUE(r.events.empty());
}

TEST(XmlParser, DelegateCanStopTheParse) {
  struct Stopper : engine::XmlDelegate {
    engine::XmlParser* parser = nullptr;
    int starts = 0;
    int lineAtStop = 0;
    void startElement(const std::string& name, const engine::XmlAttributes&) override {
      ++starts;
      if (name == "stop") {
        // The line must be read inside the callback, since currentLine is back to 0 once the parse
        // has ended.
        lineAtStop = parser->currentLine();
        parser->stop();
      }
    }
  } s;
  engine::XmlParser parser;
  s.parser = &parser;
  testsupport::LogCapture logs;
  EXPECT_FALSE(parser.parseBuffer("<a>\n<b/>\n<stop/><c/><d/></a>", s));
  // The three starts are a, b and stop; c and d follow the stop on the same line and must not be
  // reported.
  EXPECT_EQ(s.starts, 3);
  EXPECT_EQ(s.lineAtStop, 3);
  EXPECT_EQ(parser.error(), "stopped by the delegate");
  // A deliberate stop returns false and sets the error text, but unlike a malformed document it
  // logs nothing.
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(parser.currentLine(), 0);
}

TEST(XmlParser, NeverReadsExternalEntities) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeFile(dir.file("secret.txt"), "SECRET-CONTENT"));
  const std::string doc =
      "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + dir.file("secret.txt") + "\">]>\n<r>before &e; after</r>";
  engine::XmlParser parser;
  ParseLog r;
  parser.parseBuffer(doc, r);  // accepted or refused; either way nothing is read
  for (const auto& e : r.events) EXPECT_EQ(e.find("SECRET"), std::string::npos) << e;
}

TEST(XmlParser, EntityExpansionBombIsRefused) {
  std::string doc = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  std::string prev = "a";
  // Each entity from b to k refers ten times to the one before it. That is ten levels, so
  // expanding k in full would give 10^10 copies of the text of a, from a document of very modest
  // size.
  for (char c = 'b'; c <= 'k'; ++c) {
    doc += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) doc += "&" + prev + ";";
    doc += "\">";
    prev = std::string(1, c);
  }
  doc += "]><r>&k;</r>";
  testsupport::LogCapture logs;
  engine::XmlParser parser;
  ParseLog r;
  EXPECT_FALSE(parser.parseBuffer(doc, r));
  EXPECT_FALSE(parser.error().empty());
}

}  // namespace
