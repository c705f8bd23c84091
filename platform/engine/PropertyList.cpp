// The property-list reader: builds engine containers from the XML parser's events.
#include "engine/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Log.h"
#include "engine/Number.h"
#include "engine/String.h"
#include "engine/XmlParser.h"

namespace engine {
namespace PropertyList {

namespace {

// Deeper nesting than this is refused: releasing a very deep tree recurses.
constexpr std::size_t kMaxDepth = 256;

std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Keeps a stack of open containers. A value goes into the innermost one, or becomes the root when
// none is open. Scalars and keys are collected as text between their start and end events and
// converted at the end. After the first error, start and end events do nothing.
class Builder : public XmlDelegate {
 public:
  explicit Builder(XmlParser& parser) : parser_(parser) {}
  ~Builder() override {
    // Containers still on the stack were never placed in a parent, so after an aborted parse this
    // is what frees them.
    for (auto& f : stack_) f.container->release();
    safeRelease(root_);
  }

  // Hands the root over to the caller (count one), or nullptr.
  Object* takeRoot() {
    Object* r = root_;
    root_ = nullptr;
    return r;
  }
  const std::string& error() const { return error_; }
  int errorLine() const { return errorLine_; }

  void startElement(const std::string& name, const XmlAttributes&) override {
    if (!error_.empty()) return;
    if (capturing_) return fail("element <" + name + "> inside <" + captureTag_ + ">");
    if (name == "plist") {
      // A <plist> may appear once and only before any value. It is not required: a bare <dict> at
      // the root is accepted as well.
      if (sawPlist_ || !stack_.empty() || root_) return fail("misplaced <plist>");
      sawPlist_ = true;
      return;
    }
    if (name == "dict" || name == "array") {
      if (stack_.size() >= kMaxDepth) return fail("containers nested too deep");
      if (!checkValuePlace(name)) return;
      Object* c = name == "dict" ? static_cast<Object*>(Dictionary::createRetained())
                                 : static_cast<Object*>(Array::createRetained());
      Frame f;
      f.container = c;
      // The key is taken from the parent when the container opens, because place() runs only at
      // its end. This must come before the push, as pendingKeyFor() looks at the top of the stack.
      f.ownKey = pendingKeyFor();
      stack_.push_back(std::move(f));
      return;
    }
    if (name == "key") {
      if (stack_.empty() || !dynamic_cast<Dictionary*>(stack_.back().container))
        return fail("<key> outside a <dict>");
      if (stack_.back().hasKey) return fail("two keys in a row");
      startCapture(name);
      return;
    }
    if (name == "string" || name == "integer" || name == "real" || name == "data" || name == "date" ||
        name == "true" || name == "false") {
      if (!checkValuePlace(name)) return;
      startCapture(name);
      return;
    }
    fail("unknown element <" + name + ">");
  }

  void characters(const std::string& text) override {
    // Appends, so text delivered in several pieces is joined. Text outside a scalar or key, such
    // as indentation, is dropped.
    if (capturing_) text_ += text;
  }

  void endElement(const std::string& name) override {
    if (!error_.empty()) return;
    if (name == "plist") return;
    if (name == "dict" || name == "array") {
      // Popped before place(), so that the top of the stack is then the parent, or the stack is
      // empty and this container becomes the root.
      Frame f = std::move(stack_.back());
      stack_.pop_back();
      place(f.container, f.ownKey);
      return;
    }
    // The end of a captured scalar or key.
    capturing_ = false;
    std::string text;
    text.swap(text_);
    if (name == "key") {
      Frame& top = stack_.back();
      top.pendingKey = text;
      top.hasKey = true;
      return;
    }
    Object* value = scalar(name, text);
    if (!value) return;
    place(value, pendingKeyFor());
  }

  bool finish() {
    if (!error_.empty()) return false;
    // fail() returns nothing, so the comma supplies the false result after the error is recorded.
    if (!stack_.empty()) return fail("unclosed container"), false;
    if (!root_) return fail("no value in the document"), false;
    return true;
  }

 private:
  struct Frame {
    Object* container = nullptr;  // owned (count one) while on the stack
    std::string ownKey;           // the key this container goes under in its parent dict
    std::string pendingKey;       // dict frames: the key read last, waiting for its value
    bool hasKey = false;          // dict frames: pendingKey is set
  };

  void fail(const std::string& reason) {
    // Only the first error is kept, with the line where it happened; later ones would be
    // consequences of it.
    if (!error_.empty()) return;
    error_ = reason;
    errorLine_ = parser_.currentLine();
    parser_.stop();
  }

  void startCapture(const std::string& tag) {
    capturing_ = true;
    captureTag_ = tag;
    text_.clear();
  }

  // A value may stand at the root (once), in an array, or in a dict after a key.
  bool checkValuePlace(const std::string& name) {
    if (stack_.empty()) {
      if (root_) return fail("a second value at the top level"), false;
      return true;
    }
    Frame& top = stack_.back();
    if (dynamic_cast<Dictionary*>(top.container) && !top.hasKey)
      return fail("<" + name + "> without a <key> in a <dict>"), false;
    return true;
  }

  // The key the next value of the top dict goes under (consumes it).
  std::string pendingKeyFor() {
    if (stack_.empty()) return "";
    Frame& top = stack_.back();
    // Array elements have no key and get an empty one, which place() ignores for arrays.
    if (!top.hasKey) return "";
    top.hasKey = false;
    std::string k;
    k.swap(top.pendingKey);
    return k;
  }

  // Takes over one reference of value.
  void place(Object* value, const std::string& key) {
    if (stack_.empty()) {
      root_ = value;
      return;
    }
    Object* parent = stack_.back().container;
    if (auto* d = dynamic_cast<Dictionary*>(parent))
      d->setObject(value, key);
    else
      static_cast<Array*>(parent)->addObject(value);
    // Drops the reference that was passed in, leaving the container's own to keep the value alive.
    value->release();
  }

  // A new value (count one) for a scalar element, or nullptr after fail().
  Object* scalar(const std::string& name, const std::string& text) {
    // Dates are kept as their text and not interpreted.
    if (name == "string" || name == "date") return new String(text);
    if (name == "true") return new Bool(true);
    if (name == "false") return new Bool(false);
    if (name == "data") {
      // Data stays base64 text with the line breaks and indentation removed; decoding is left to
      // the reader of the value.
      std::string compact;
      for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
      return new String(compact);
    }
    std::string t = trimmed(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    if (name == "integer") {
      long long v = std::strtoll(t.c_str(), &end, 10);
      // The whole text must be consumed, so "12abc" fails. 9223372036854775808, one above the
      // largest value, fails through ERANGE.
      if (t.empty() || *end != '\0' || errno == ERANGE)
        return fail("<integer> \"" + t + "\" is not a 64-bit integer"), nullptr;
      return new LongLong(v);
    }
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0') return fail("<real> \"" + t + "\" is not a number"), nullptr;
    return new Double(v);
  }

  XmlParser& parser_;
  std::vector<Frame> stack_;
  Object* root_ = nullptr;
  bool sawPlist_ = false;
  bool capturing_ = false;
  std::string captureTag_;
  std::string text_;
  std::string error_;
  int errorLine_ = 0;
};

Object* finishRead(const std::string& name, XmlParser& parser, Builder& builder, bool parsed) {
  // Checked before finish(), which would otherwise report a missing value or an unclosed container
  // on top of the parser's own message. An error set by the builder goes on to be logged below.
  if (!parsed && builder.error().empty()) return nullptr;  // the parser logged why
  if (!builder.finish()) {
    if (builder.errorLine() > 0)
      log("PropertyList: %s: line %d: %s", name.c_str(), builder.errorLine(), builder.error().c_str());
    else
      log("PropertyList: %s: %s", name.c_str(), builder.error().c_str());
    return nullptr;
  }
  // Taking the root out keeps the builder's destructor from releasing it. The reference then moves
  // to the pool, so a caller who needs the tree beyond the next drain must retain it.
  Object* root = builder.takeRoot();
  root->autorelease();
  return root;
}

}  // namespace

Object* readFile(const std::string& path) {
  XmlParser parser;
  Builder builder(parser);
  bool ok = parser.parseFile(path, builder);
  return finishRead(path, parser, builder, ok);
}

Object* readBuffer(const char* data, std::size_t length) {
  XmlParser parser;
  Builder builder(parser);
  bool ok = parser.parseBuffer(data, length, builder);
  return finishRead("<buffer>", parser, builder, ok);
}

Dictionary* dictionaryFromFile(const std::string& path) {
  Object* root = readFile(path);
  if (!root) return nullptr;
  auto* dict = dynamic_cast<Dictionary*>(root);
  if (!dict) log("PropertyList: %s: the root value is not a <dict>", path.c_str());
  return dict;
}

// Accepts each boxed number type, booleans as 1 or 0, and strings. A missing key or a value of
// another kind gives the fallback.
double numberForKey(const Dictionary* dict, const std::string& key, double fallback) {
  Object* o = dict ? dict->objectForKey(key) : nullptr;
  if (!o) return fallback;
  if (auto* v = dynamic_cast<Double*>(o)) return v->getValue();
  if (auto* v = dynamic_cast<LongLong*>(o)) return static_cast<double>(v->getValue());
  if (auto* v = dynamic_cast<Integer*>(o)) return v->getValue();
  if (auto* v = dynamic_cast<Float*>(o)) return v->getValue();
  if (auto* v = dynamic_cast<Bool*>(o)) return v->getValue() ? 1 : 0;
  if (auto* s = dynamic_cast<String*>(o)) {
    std::string t = trimmed(s->text());
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // Looser than <real>: a leading number is enough, so "12px" gives 12, while "px" gives the
    // fallback.
    if (t.empty() || end == t.c_str()) return fallback;
    return d;
  }
  return fallback;
}

std::string stringForKey(const Dictionary* dict, const std::string& key, const std::string& fallback) {
  Object* o = dict ? dict->objectForKey(key) : nullptr;
  if (!o) return fallback;
  if (auto* s = dynamic_cast<String*>(o)) return s->text();
  if (auto* v = dynamic_cast<LongLong*>(o)) return std::to_string(v->getValue());
  if (auto* v = dynamic_cast<Integer*>(o)) return std::to_string(v->getValue());
  if (auto* v = dynamic_cast<Bool*>(o)) return v->getValue() ? "true" : "false";
  if (dynamic_cast<Double*>(o) || dynamic_cast<Float*>(o)) {
    // The shortest text that reads back as the same double.
    double d = numberForKey(dict, key, 0);
    char buf[64];
    // 0.25 prints as 0.2 with one digit, which does not read back, then as 0.25 with two.
    // Seventeen digits are enough for any finite double; NaN never compares equal and keeps the
    // text of the last round.
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, d);
      if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
  }
  return fallback;
}

}  // namespace PropertyList
}  // namespace engine
