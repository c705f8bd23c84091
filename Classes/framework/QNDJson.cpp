/*
 * Keeps JSON documents as a tree of values, reads them from text and writes them back. Each
 * container owns its children through a doubly linked list held in Value, and the link, replace
 * and remove methods of Root, Object and Array all come down to the same few list operations
 * there. Parser descends recursively and links each value into the tree as it goes, while Printer
 * is a visitor that traverse drives over the finished tree. Linking passes ownership to the
 * container; setValue stores a clone instead. Failures are reported by throwing JsonError or
 * JsonNull.
 */
#include "framework/QNDJson.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace QNDJson {

// ---- Visitor

bool Visitor::enter(const Value&) { return true; }
// True means carry on, so a visitor overrides just the calls it needs. A false that reaches
// traverseContainer stops the remaining siblings.
bool Visitor::visit(const Value&) { return true; }
bool Visitor::visit(const String&) { return true; }
bool Visitor::visit(const Number&) { return true; }
bool Visitor::visit(const Boolean&) { return true; }
bool Visitor::visit(const Null&) { return true; }
bool Visitor::exit(const Value&) { return true; }

// ---- Value

namespace {
// Being [[noreturn]], these helpers let the functions below end without a return statement.
[[noreturn]] void notA(const char* kind) { throw JsonNull(std::string("value is not ") + kind); }
[[noreturn]] void outOfRange() { throw JsonNull("index out of range"); }
}  // namespace

Value::~Value() { destroyChildren(); }

// These base conversions all throw, so code that is unsure of a value's kind checks getType()
// first, as Root::getObject does.
Boolean& Value::toBoolean() { notA("a boolean"); }
Number& Value::toNumber() { notA("a number"); }
String& Value::toString() { notA("a string"); }
Array& Value::toArray() { notA("an array"); }
Object& Value::toObject() { notA("an object"); }
const Boolean& Value::toBoolean() const { notA("a boolean"); }
const Number& Value::toNumber() const { notA("a number"); }
const String& Value::toString() const { notA("a string"); }
const Array& Value::toArray() const { notA("an array"); }
const Object& Value::toObject() const { notA("an object"); }

// A value can sit in one list only. Linking it twice would corrupt both sibling chains and have it
// deleted by two owners.
void Value::checkUnlinked(const Value* value) {
  if (value->parent_ || value->prev_ || value->next_)
    throw JsonError("value is already linked to JSON object");
}

void Value::appendChild(Value* child) { insertChild(child, nullptr); }

// Links child in front of before, or at the end when before is null. The child must be unlinked,
// and before must belong to this value. With children A and B, inserting X before B sets X's
// neighbours first, then A's next and B's prev.
void Value::insertChild(Value* child, Value* before) {
  child->parent_ = this;
  child->next_ = before;
  child->prev_ = before ? before->prev_ : last_;
  if (child->prev_)
    child->prev_->next_ = child;
  else
    first_ = child;
  if (before)
    before->prev_ = child;
  else
    last_ = child;
  ++count_;
}

// The new child goes in before the old one leaves, so it takes over the same position and the
// count ends unchanged.
void Value::replaceChild(Value* old, Value* child) {
  insertChild(child, old);
  destroyChild(old);
}

void Value::destroyChild(Value* child) {
  if (child->prev_)
    child->prev_->next_ = child->next_;
  else
    first_ = child->next_;
  if (child->next_)
    child->next_->prev_ = child->prev_;
  else
    last_ = child->prev_;
  --count_;
  child->parent_ = child->prev_ = child->next_ = nullptr;
  delete child;
}

// The list is emptied before anything is deleted, and each next pointer is read before its node
// goes. Deleting a child runs its own destructor, so the whole subtree is freed recursively.
void Value::destroyChildren() {
  Value* child = first_;
  first_ = last_ = nullptr;
  count_ = 0;
  while (child) {
    Value* next = child->next_;
    child->parent_ = child->prev_ = child->next_ = nullptr;
    delete child;
    child = next;
  }
}

// Walks from the first child, so the cost grows with the index. An index outside 0 to count_ - 1
// gives null, which callers turn into an exception or, when inserting, into an append.
Value* Value::childAt(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  Value* child = first_;
  while (index-- > 0) child = child->next_;
  return child;
}

// The result of enter is ignored, and exit runs even after a child has returned false. Printer
// relies on this pairing to keep its level_ balanced.
bool Value::traverseContainer(Visitor& visitor) const {
  visitor.enter(*this);
  bool children = true;
  for (const Value* child = first_; child && children; child = child->next_)
    children = child->traverse(visitor);
  bool exited = visitor.exit(*this);
  return children && exited;
}

// The member name is copied separately from the clone, since the parent looks its children up by
// it.
void Value::cloneChildrenInto(Value& copy) const {
  for (const Value* child = first_; child; child = child->next_) {
    Value* c = child->clone();
    c->name_ = child->name_;
    copy.appendChild(c);
  }
}

// ---- Parser

namespace {
// Deeper documents are refused rather than risking the stack.
constexpr int kMaxDepth = 1000;
}  // namespace

// A single-pass recursive descent parser that decides each value by its first character. It does
// not own the text, which must outlive it, and needs no terminating zero. An instance serves one
// parse, because depth_ is not restored after an exception.
class Parser {
 public:
  Parser(const char* begin, const char* end) : p_(begin), end_(end) {}

  // Parses one value and links it under parent (named by key in an object).
  void parseValue(Value& parent, const std::string* key) {
    skipBlanks();
    char c = peek();
    if (c == '"') {
      attach(parent, key, new String(parseString()));
    } else if (c == '-' || isDigit(c)) {
      attach(parent, key, new Number(parseNumber()));
    } else if (c == '[') {
      parseArray(attach(parent, key, new Array()));
    } else if (c == '{') {
      parseObject(attach(parent, key, new Object()));
    } else if (c == 't' && word("true")) {
      attach(parent, key, new Boolean(true));
    } else if (c == 'f' && word("false")) {
      attach(parent, key, new Boolean(false));
    } else if (c == 'n' && word("null")) {
      attach(parent, key, new Null());
    } else {
      throw JsonError("unexpected character");
    }
  }

 private:
  bool atEnd() const { return p_ >= end_; }
  // The end reads as a zero byte, which matches no JSON token. A real zero byte in the text looks
  // the same, so atEnd() is what tells them apart.
  char peek() const { return atEnd() ? '\0' : *p_; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  bool digitHere() const { return !atEnd() && isDigit(*p_); }

  void skipBlanks() {
    while (!atEnd() && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
  }

  // The word at the current place, compared over its own length only.
  bool word(const char* w) {
    // The length is checked first so that memcmp stays inside the text. What follows the word is
    // left to the caller: in "[truex]" the array then throws at x.
    std::size_t n = std::strlen(w);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return false;
    p_ += n;
    return true;
  }

  // Links the new value; a container is linked before its content is read so
  // that the document owns it if the content throws.
  template <class T>
  T& attach(Value& parent, const std::string* key, T* value) {
    if (key) value->name_ = *key;
    // Root holds one value, so linkValue replaces what was there. Other parents append, without
    // the key lookup that Object::linkValue does.
    if (parent.getType() == Value::kRoot) {
      static_cast<Root&>(parent).linkValue(value);
    } else {
      parent.appendChild(value);  // duplicate keys are all kept
    }
    return *value;
  }

  void enterContainer() {
    // Depth 1000 is accepted and 1001 throws.
    if (++depth_ > kMaxDepth) throw JsonError("nesting too deep");
  }

  void parseArray(Array& array) {
    enterContainer();
    ++p_;  // [
    skipBlanks();
    if (peek() == ']') {
      ++p_;
    } else {
      for (;;) {
        // After a comma a value is required, so "[1,]" throws when parseValue meets the bracket.
        parseValue(array, nullptr);
        skipBlanks();
        char c = peek();
        if (atEnd() || (c != ',' && c != ']')) throw JsonError("expected ']' or ',' after array element");
        ++p_;
        if (c == ']') break;
      }
    }
    --depth_;
  }

  void parseObject(Object& object) {
    enterContainer();
    ++p_;  // {
    skipBlanks();
    if (peek() == '}') {
      ++p_;
    } else {
      for (;;) {
        skipBlanks();
        if (atEnd()) throw JsonError("unexpected character");
        std::string key = parseString();
        skipBlanks();
        if (peek() != ':' || atEnd()) throw JsonError("expected ':' before object value");
        ++p_;
        // The recursive call links the value under key itself, so only the separator is left to
        // read here.
        parseValue(object, &key);
        skipBlanks();
        char c = peek();
        if (atEnd() || (c != ',' && c != '}')) throw JsonError("expected '}' or ',' after object element");
        ++p_;
        if (c == '}') break;
      }
    }
    --depth_;
  }

  // Each digit shifts the earlier ones up by four bits: "00e9" gives 0xE, then 0xE9. Either letter
  // case is accepted.
  unsigned hex4() {
    if (end_ - p_ < 4) throw JsonError("bad escaped character");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = *p_++;
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<unsigned>(c - 'A' + 10);
      else
        throw JsonError("bad escaped character");
    }
    return code;
  }

  // Writes one to four bytes, six payload bits in each continuation byte. 0xE9 becomes 0xC0 | 3
  // and 0x80 | 0x29, that is C3 A9.
  static void appendUtf8(unsigned code, std::string& out) {
    if (code <= 0x7F) {
      out += static_cast<char>(code);
    } else if (code <= 0x7FF) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code <= 0xFFFF) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  void parseUnicode(std::string& out) {
    unsigned code = hex4();
    if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) throw JsonError("bad unicode character");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
        throw JsonError("expected second unicode surrogate part");
      p_ += 2;
      unsigned second = hex4();
      code = (((code & 0x3FF) << 10) | (second & 0x3FF)) + 0x10000;
    }
    appendUtf8(code, out);
  }

  // Reads from the character after the current one (the opening quote, not
  // examined) to the next unescaped quote or the end of the text.
  std::string parseString() {
    ++p_;
    std::string out;
    while (!atEnd()) {
      char c = *p_++;
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) break;  // a backslash as the last character ends the string
      char e = *p_++;
      switch (e) {
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          parseUnicode(out);
          break;
        default:
          out += e;  // \" \\ \/ and any other character stand for themselves
      }
    }
    return out;
  }

  // d × 10^exponent, the power built by repeated squaring.
  static double scale(double d, long long exponent) {
    if (d == 0 || exponent == 0) return d;  // also keeps 0e999 from becoming 0 × inf
    bool divide = exponent < 0;
    // Negative exponents divide by a positive power, as powers such as 0.01 have no exact double.
    // For 15 and exponent 2, the low bit is clear, power becomes 100, and the next round gives
    // 1500.
    unsigned long long n =
        divide ? static_cast<unsigned long long>(-exponent) : static_cast<unsigned long long>(exponent);
    double power = 10;
    while (n) {
      if (n & 1) d = divide ? d / power : d * power;
      power *= power;
      n >>= 1;
    }
    return d;
  }

  // Gathers all digits into d as if there were no decimal point and corrects the scale at the end:
  // "1.5e3" gives d = 15, one fraction digit and exponent 3, so scale(15, 2) = 1500.
  double parseNumber() {
    double sign = 1;
    if (*p_ == '-') {
      sign = -1;
      ++p_;
      if (!digitHere()) return -0.0;  // the next character is left to the caller
    }
    double d = 0;
    if (*p_ == '0') {
      ++p_;
      // A lone 0 may be followed by a fraction or exponent, but "007" throws.
      if (digitHere()) throw JsonError("leading zeros are not allowed");
    } else {
      while (digitHere()) d = d * 10 + (*p_++ - '0');
    }
    long long fractionDigits = 0;
    if (peek() == '.' && !atEnd()) {
      ++p_;
      if (!digitHere()) throw JsonError("expected digit after '.'");
      while (digitHere()) {
        d = d * 10 + (*p_++ - '0');
        ++fractionDigits;
      }
    }
    long long exponent = 0;
    if (!atEnd() && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      bool negative = false;
      if (!atEnd() && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
      if (!digitHere()) throw JsonError("expected digit after 'e' or 'E'");
      while (digitHere()) {
        int digit = *p_++ - '0';
        // Further digits are still consumed but no longer counted, so the exponent stays below
        // 10^9 and cannot overflow. The result is then infinity or zero: 1e400 gives infinity,
        // 1e-400 gives 0.
        if (exponent < 100000000) exponent = exponent * 10 + digit;  // far past any double's range
      }
      if (negative) exponent = -exponent;
    }
    // The sign is applied last, so "-0" keeps its sign as -0.0.
    return sign * scale(d, exponent - fractionDigits);
  }

  const char* p_;
  const char* end_;
  int depth_ = 0;
};

// ---- Root

bool Root::traverse(Visitor& visitor) const {
  // The root itself is never shown to the visitor, and an empty root counts as success.
  return getFirstChild() ? getFirstChild()->traverse(visitor) : true;
}

Root* Root::clone() const { return cloneWithChildren(*this); }

// Null leaves the root as it is. Text after the first value is not examined. This form stops at
// the first zero byte, while the std::string form covers the full length.
void Root::parse(const char* text) {
  if (!text) return;
  Parser(text, text + std::strlen(text)).parseValue(*this, nullptr);
}

void Root::parse(const std::string& text) {
  Parser(text.data(), text.data() + text.size()).parseValue(*this, nullptr);
}

Object& Root::getObject() {
  if (!getFirstChild() || getFirstChild()->getType() != kObject) throw JsonError("value is not an object");
  return getFirstChild()->toObject();
}

const Object& Root::getObject() const { return const_cast<Root*>(this)->getObject(); }

Array& Root::getArray() {
  if (!getFirstChild() || getFirstChild()->getType() != kArray) throw JsonError("value is not an array");
  return getFirstChild()->toArray();
}

const Array& Root::getArray() const { return const_cast<Root*>(this)->getArray(); }

// Takes ownership and destroys the value held before, so references to that one become invalid.
// Null is ignored.
void Root::linkValue(Value* value) {
  if (!value) return;
  checkUnlinked(value);
  if (getFirstChild())
    replaceChild(getFirstChild(), value);
  else
    appendChild(value);
}

// The clone is made before the old value is destroyed, so value may be part of this same tree.
void Root::setValue(const Value& value) { linkValue(value.clone()); }

// ---- Object

bool Object::traverse(Visitor& visitor) const { return traverseContainer(visitor); }

Object* Object::clone() const { return cloneWithChildren(*this); }

// A linear search that returns the first match; later duplicates kept by the parser stay hidden
// behind it.
Value* Object::find(const std::string& key) const {
  for (Value* child = getFirstChild(); child; child = child->getNextSibling())
    if (child->getName() == key) return child;
  return nullptr;
}

Value& Object::getValue(const std::string& key) {
  if (Value* v = find(key)) return *v;
  throw JsonNull("value not found: " + key);
}

const Value& Object::getValue(const std::string& key) const {
  return const_cast<Object*>(this)->getValue(key);
}

void Object::linkValue(const std::string& key, Value* value) {
  if (!value) return;
  checkUnlinked(value);
  // The name is set before linking, and the search below cannot find the new value because it is
  // not in the list yet. A replaced member keeps its position.
  setName(value, key);
  if (Value* old = find(key))
    replaceChild(old, value);
  else
    appendChild(value);
}

// Differs from linkValue in who owns the value on failure: here it is deleted, there it stays with
// the caller. The first check sits outside the try block for that reason.
void Object::linkValueSafe(const std::string& key, Value* value) {
  if (value) checkUnlinked(value);  // a value linked elsewhere is not ours to destroy
  try {
    linkValue(key, value);
  } catch (...) {
    delete value;
    throw;
  }
}

void Object::setValue(const std::string& key, const Value& value) { linkValue(key, value.clone()); }

// Removes the first match only: {"a":1,"a":2} still holds a = 2 afterwards. A missing key is no
// error, unlike a bad index in Array::removeValue.
void Object::removeValue(const std::string& key) {
  if (Value* v = find(key)) destroyChild(v);
}

// The object owns the new array. A member already under this key is destroyed, so earlier
// references to it must not be used.
Array& Object::createArray(const std::string& key) {
  auto* a = new Array();
  linkValue(key, a);
  return *a;
}

Object& Object::createObject(const std::string& key) {
  auto* o = new Object();
  linkValue(key, o);
  return *o;
}

// ---- Array

bool Array::traverse(Visitor& visitor) const { return traverseContainer(visitor); }

Array* Array::clone() const { return cloneWithChildren(*this); }

Value& Array::getValue(int index) {
  if (Value* v = childAt(index)) return *v;
  outOfRange();
}

const Value& Array::getValue(int index) const { return const_cast<Array*>(this)->getValue(index); }

void Array::linkValueInt(Value* value, int index, int mode) {
  if (!value) return;
  checkUnlinked(value);
  if (mode == kAppend) {
    appendChild(value);
  } else if (mode == kInsert) {
    // An index equal to the count is allowed: childAt then returns null and insertChild appends.
    // With three elements, 3 appends and 4 throws.
    if (index < 0 || index > getChildCount()) outOfRange();
    insertChild(value, childAt(index));
  } else {
    // Every other mode replaces, which needs an existing element.
    Value* old = childAt(index);
    if (!old) outOfRange();
    replaceChild(old, value);
  }
}

void Array::linkValueSafe(Value* value, int index, int mode) {
  if (value) checkUnlinked(value);  // a value linked elsewhere is not ours to destroy
  try {
    linkValueInt(value, index, mode);
  } catch (...) {
    delete value;
    throw;
  }
}

void Array::removeValue(int index) {
  Value* v = childAt(index);
  if (!v) outOfRange();
  destroyChild(v);
}

// ---- Printer

Printer::Printer(std::ostream& out, bool pretty, std::string indent, std::string lineBreak)
    : out_(out), pretty_(pretty), indent_(std::move(indent)), lineBreak_(std::move(lineBreak)) {}

void Printer::writeQuoted(const std::string& text) {
  out_ << '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out_ << "\\\"";
        break;
      case '\\':
        out_ << "\\\\";
        break;
      case '\b':
        out_ << "\\b";
        break;
      case '\f':
        out_ << "\\f";
        break;
      case '\n':
        out_ << "\\n";
        break;
      case '\r':
        out_ << "\\r";
        break;
      case '\t':
        out_ << "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u00%02x", c);
          out_ << buf;
        } else {
          out_ << ch;
        }
    }
  }
  out_ << '"';
}

// Writes what stands before a value: comma, indentation and, inside an object, the name. The comma
// comes from the previous sibling, so no "first element" state is needed.
void Printer::prefix(const Value& value) {
  if (level_ == 0) return;  // the value the traversal started from
  if (value.getPrevSibling()) {
    out_ << ',';
    if (pretty_) out_ << lineBreak_;
  }
  if (pretty_)
    for (int i = 0; i < level_; ++i) out_ << indent_;
  if (value.getParent() && value.getParent()->getType() == Value::kObject) {
    writeQuoted(value.getName());
    out_ << (pretty_ ? " : " : ":");
  }
}

bool Printer::enter(const Value& value) {
  prefix(value);
  out_ << (value.getType() == Value::kArray ? '[' : '{');
  if (pretty_) out_ << lineBreak_;
  // Raised only after the opening bracket, which belongs to the parent's level. exit lowers it
  // before indenting, so both brackets line up.
  ++level_;
  return true;
}

bool Printer::exit(const Value& value) {
  --level_;
  if (pretty_) {
    out_ << lineBreak_;
    for (int i = 0; i < level_; ++i) out_ << indent_;
  }
  out_ << (value.getType() == Value::kArray ? ']' : '}');
  return true;
}

bool Printer::visit(const String& value) {
  prefix(value);
  writeQuoted(value.getValue());
  return true;
}

bool Printer::visit(const Number& value) {
  prefix(value);
  char buf[40];
  // Sixteen significant digits print 0.1 as 0.1 and 3.0 as 3. The longest result, with sign, point
  // and exponent, is well within the buffer.
  std::snprintf(buf, sizeof buf, "%.16g", value.getValue());
  out_ << buf;
  return true;
}

bool Printer::visit(const Boolean& value) {
  prefix(value);
  out_ << (value.getValue() ? "true" : "false");
  return true;
}

bool Printer::visit(const Null& value) {
  prefix(value);
  out_ << "null";
  return true;
}

}  // namespace QNDJson
