// The XML event parser: reads UTF-8 XML (over expat) and reports each start
// element with its attributes, each end element and each run of character
// data to a delegate, in document order.
//
// Each parse is independent: one XmlParser object parses one document at a
// time and holds no state shared with other parsers, so different threads may
// parse with different parser objects. Delegate calls run on the calling
// thread, during parseFile()/parseBuffer().
//
// External entities are never loaded; a document type declaration with
// entities is parsed but no outside file is read.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The attributes of one element, in document order.
class XmlAttributes {
 public:
  using Item = std::pair<std::string, std::string>;

  XmlAttributes() = default;
  explicit XmlAttributes(std::vector<Item> items) : items_(std::move(items)) {}

  // The value of the attribute, or nullptr when the element has none of that
  // name. The pointer lives as long as this object.
  const std::string* find(const std::string& name) const;
  bool has(const std::string& name) const { return find(name) != nullptr; }
  // The value, or fallback when absent.
  std::string get(const std::string& name, const std::string& fallback = "") const;
  // The value read as a number (strtod), or fallback when absent or not a number.
  double number(const std::string& name, double fallback = 0) const;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::vector<Item>::const_iterator begin() const { return items_.begin(); }
  std::vector<Item>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
};

// Receives the parser's events. Every hook has an empty default.
class XmlDelegate {
 public:
  virtual ~XmlDelegate() = default;
  virtual void startElement(const std::string& name, const XmlAttributes& attributes) {}
  virtual void endElement(const std::string& name) {}
  // One run of character data between two tags (adjacent pieces are joined,
  // entities already replaced), UTF-8. Whitespace between elements is
  // reported too.
  virtual void characters(const std::string& text) {}
};

class XmlParser {
 public:
  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Parses the file at path (as given; no package lookup). True when the
  // whole document is well-formed. On failure: false, error() and errorLine()
  // tell why, and one log line is written ("XmlParser: <path>: line N, column
  // C: <reason>"). Events reported before the fault stay reported.
  bool parseFile(const std::string& path, XmlDelegate& delegate);
  // The same for a document in memory; the log line names it "<buffer>".
  bool parseBuffer(const char* data, std::size_t length, XmlDelegate& delegate);
  bool parseBuffer(const std::string& text, XmlDelegate& delegate) {
    return parseBuffer(text.data(), text.size(), delegate);
  }

  // Stops the running parse from inside a delegate hook; the parse then
  // returns false with the error "stopped by the delegate". No log line.
  void stop();

  // During a delegate hook: the line (from 1) of the event being reported;
  // 0 outside a parse.
  int currentLine() const;

  // The reason of the last failure ("" after a success).
  const std::string& error() const { return error_; }
  // Line (from 1) and column (from 1) of the last failure; 0 when the
  // failure has no position (a missing file) or after a success.
  int errorLine() const { return errorLine_; }
  int errorColumn() const { return errorColumn_; }

 private:
  struct Run;
  bool run(const std::string& name, const char* data, std::size_t length, bool fromFile,
           XmlDelegate& delegate);

  Run* active_ = nullptr;
  std::string error_;
  int errorLine_ = 0;
  int errorColumn_ = 0;
};

}  // namespace engine
