// A small JSON document model: linked value nodes, a strict recursive-descent
// parser, traversal with visitors and a printer. Used where a reader wants
// exceptions instead of null checks (sprite sheets, store purchase data).
//
// Ownership: a value owns its children; destroying it destroys them all. A
// linked value belongs to its parent: destroy only unlinked values (the root
// of a document, or a value never linked). Linking calls take over the value
// they are given only when they succeed (the *Safe forms destroy it when
// linking throws).
//
// Errors: JsonError (a std::runtime_error) for parse errors, root-kind errors
// and linking an already linked value; JsonNull, derived from it, for missing
// keys, bad indexes and wrong-kind access. what() is the message.
//
// Threads: no shared state; one document belongs to one thread at a time.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace QNDJson {

class JsonError : public std::runtime_error {
 public:
  explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

class JsonNull : public JsonError {
 public:
  explicit JsonNull(const std::string& message) : JsonError(message) {}
};

class Value;
class Root;
class Object;
class Array;
class String;
class Number;
class Boolean;
class Null;

// Called by traverse(). Every operation returns true to go on; the base
// versions do nothing.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual bool enter(const Value& value);  // an object or array, before its children
  virtual bool visit(const Value& value);
  virtual bool visit(const String& value);
  virtual bool visit(const Number& value);
  virtual bool visit(const Boolean& value);
  virtual bool visit(const Null& value);
  virtual bool exit(const Value& value);  // an object or array, after its children
};

class Value {
 public:
  // getType() codes.
  enum Type { kRoot = 0, kObject = 1, kArray = 2, kString = 3, kNumber = 4, kBoolean = 5, kNull = 6 };

  Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  // Destroys every child.
  virtual ~Value();

  virtual int getType() const = 0;
  // The value itself as its own kind; any other kind throws JsonNull
  // "value is not a boolean" (number, string, array, object).
  virtual Boolean& toBoolean();
  virtual Number& toNumber();
  virtual String& toString();
  virtual Array& toArray();
  virtual Object& toObject();
  virtual const Boolean& toBoolean() const;
  virtual const Number& toNumber() const;
  virtual const String& toString() const;
  virtual const Array& toArray() const;
  virtual const Object& toObject() const;
  // Scalars call the visitor's visit for their kind; objects and arrays call
  // enter, traverse their children in order while each returns true, then
  // exit. Returns false when a visitor call (or a child's traversal) did.
  virtual bool traverse(Visitor& visitor) const = 0;
  // A deep copy (object members keep their names), unlinked; the caller owns it.
  virtual Value* clone() const = 0;

  bool isNull() const { return getType() == kNull; }

  Value* getParent() const { return parent_; }
  Value* getFirstChild() const { return first_; }
  Value* getLastChild() const { return last_; }
  Value* getPrevSibling() const { return prev_; }
  Value* getNextSibling() const { return next_; }
  int getChildCount() const { return count_; }
  // The member's key when the parent is an object; "" otherwise.
  const std::string& getName() const { return name_; }

 protected:
  static void setName(Value* value, const std::string& name) { value->name_ = name; }
  // Throws JsonError when value already has a parent or siblings.
  static void checkUnlinked(const Value* value);
  void appendChild(Value* child);
  void insertChild(Value* child, Value* before);
  // Puts child in old's place and destroys old.
  void replaceChild(Value* old, Value* child);
  // Unlinks and destroys child.
  void destroyChild(Value* child);
  void destroyChildren();
  // The child at a 0-based index, or nullptr.
  Value* childAt(int index) const;
  // enter, the children in order while each traversal returns true, exit.
  bool traverseContainer(Visitor& visitor) const;
  // Appends clones of this value's children (names included) to copy.
  void cloneChildrenInto(Value& copy) const;
  // A new empty T holding clones of original's children.
  template <class T>
  static T* cloneWithChildren(const T& original) {
    T* copy = new T();
    original.cloneChildrenInto(*copy);
    return copy;
  }

 private:
  friend class Parser;
  Value* parent_ = nullptr;
  Value* first_ = nullptr;
  Value* last_ = nullptr;
  Value* prev_ = nullptr;
  Value* next_ = nullptr;
  int count_ = 0;
  std::string name_;
};

// A document: at most one top-level value, as its only child.
class Root : public Value {
 public:
  int getType() const override { return kRoot; }
  bool traverse(Visitor& visitor) const override;
  Root* clone() const override;

  // Replaces the value by the one parsed from text. A null text changes
  // nothing. Malformed input throws JsonError; the document then keeps what
  // was linked before the error (containers are linked before their content).
  // Text after the first complete value is not examined.
  void parse(const char* text);
  void parse(const std::string& text);

  // The top-level value, or nullptr when the document is empty.
  Value* getValue() const { return getFirstChild(); }
  // The top-level value as an object or array; JsonError "value is not an
  // object" / "value is not an array" when empty or of another kind.
  Object& getObject();
  const Object& getObject() const;
  Array& getArray();
  const Array& getArray() const;

  // Replaces (and destroys) the top-level value; null does nothing.
  void linkValue(Value* value);
  // Links a clone of value.
  void setValue(const Value& value);
};

class Object : public Value {
 public:
  int getType() const override { return kObject; }
  Object& toObject() override { return *this; }
  const Object& toObject() const override { return *this; }
  bool traverse(Visitor& visitor) const override;
  Object* clone() const override;

  // The first member with that key; JsonNull "value not found: <key>".
  Value& getValue(const std::string& key);
  const Value& getValue(const std::string& key) const;
  Object& getObject(const std::string& key) { return getValue(key).toObject(); }
  String& getString(const std::string& key) { return getValue(key).toString(); }
  Number& getNumber(const std::string& key) { return getValue(key).toNumber(); }
  const Object& getObject(const std::string& key) const { return getValue(key).toObject(); }
  const String& getString(const std::string& key) const { return getValue(key).toString(); }
  const Number& getNumber(const std::string& key) const { return getValue(key).toNumber(); }

  // Names value by key and appends it; a member with that key is replaced in
  // its place and destroyed. Null does nothing.
  void linkValue(const std::string& key, Value* value);
  // The same; value is destroyed when linking throws (the error is rethrown),
  // except when it is linked elsewhere: its owner keeps it.
  void linkValueSafe(const std::string& key, Value* value);
  // Links a clone of value.
  void setValue(const std::string& key, const Value& value);
  // Removes and destroys the first member with that key, if any.
  void removeValue(const std::string& key);
  // Link a new empty array or object under key and return it.
  Array& createArray(const std::string& key);
  Object& createObject(const std::string& key);

 private:
  Value* find(const std::string& key) const;
};

class Array : public Value {
 public:
  enum LinkMode { kAppend = 0, kInsert = 1, kReplace = 2 };

  int getType() const override { return kArray; }
  Array& toArray() override { return *this; }
  const Array& toArray() const override { return *this; }
  bool traverse(Visitor& visitor) const override;
  Array* clone() const override;

  // The element at a 0-based index; JsonNull "index out of range".
  Value& getValue(int index);
  const Value& getValue(int index) const;
  // mode 0 appends (index unused); mode 1 inserts before the element at index
  // (index equal to the count appends); any other mode replaces the element at
  // index and destroys it. JsonNull "index out of range" when there is no such
  // place. Null does nothing.
  void linkValueInt(Value* value, int index, int mode);
  // The same; value is destroyed when linking throws (the error is rethrown),
  // except when it is linked elsewhere: its owner keeps it.
  void linkValueSafe(Value* value, int index, int mode);
  // Removes and destroys the element; JsonNull "index out of range".
  void removeValue(int index);
};

class String : public Value {
 public:
  explicit String(std::string value = std::string()) : value_(std::move(value)) {}
  int getType() const override { return kString; }
  String& toString() override { return *this; }
  const String& toString() const override { return *this; }
  bool traverse(Visitor& visitor) const override { return visitor.visit(*this); }
  String* clone() const override { return new String(value_); }
  // UTF-8 text, escapes decoded.
  const std::string& getValue() const { return value_; }
  void setValue(std::string value) { value_ = std::move(value); }

 private:
  std::string value_;
};

class Number : public Value {
 public:
  explicit Number(double value = 0) : value_(value) {}
  int getType() const override { return kNumber; }
  Number& toNumber() override { return *this; }
  const Number& toNumber() const override { return *this; }
  bool traverse(Visitor& visitor) const override { return visitor.visit(*this); }
  Number* clone() const override { return new Number(value_); }
  double getValue() const { return value_; }
  void setValue(double value) { value_ = value; }

 private:
  double value_;
};

class Boolean : public Value {
 public:
  explicit Boolean(bool value = false) : value_(value) {}
  int getType() const override { return kBoolean; }
  Boolean& toBoolean() override { return *this; }
  const Boolean& toBoolean() const override { return *this; }
  bool traverse(Visitor& visitor) const override { return visitor.visit(*this); }
  Boolean* clone() const override { return new Boolean(value_); }
  bool getValue() const { return value_; }
  void setValue(bool value) { value_ = value; }

 private:
  bool value_;
};

class Null : public Value {
 public:
  int getType() const override { return kNull; }
  bool traverse(Visitor& visitor) const override { return visitor.visit(*this); }
  Null* clone() const override { return new Null(); }
};

// Writes the traversed values as JSON to a stream: compact, or in pretty mode
// with one value per line, indented once per level. Numbers get 16
// significant digits; strings and names are quoted with \" \\ \b \f \n \r \t
// and \u00xx for other control bytes.
class Printer : public Visitor {
 public:
  explicit Printer(std::ostream& out, bool pretty = false, std::string indent = "  ",
                   std::string lineBreak = "\n");
  using Visitor::visit;
  bool enter(const Value& value) override;
  bool visit(const String& value) override;
  bool visit(const Number& value) override;
  bool visit(const Boolean& value) override;
  bool visit(const Null& value) override;
  bool exit(const Value& value) override;

 private:
  // The separator, indentation and member name that come before a value below
  // the one the traversal started from.
  void prefix(const Value& value);
  void writeQuoted(const std::string& text);

  std::ostream& out_;
  int level_ = 0;
  bool pretty_;
  std::string indent_;
  std::string lineBreak_;
};

}  // namespace QNDJson
