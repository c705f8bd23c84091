// Array, dictionary, string.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/String.h"

namespace engine {

// ---- Array

Array::~Array() { removeAllObjects(); }

Array* Array::create() {
  // The new object's count of one passes to the autorelease pool, so a caller that keeps the array
  // past the next drain must retain it.
  auto* a = new Array();
  a->autorelease();
  return a;
}

Array* Array::createRetained() { return new Array(); }

Object* Array::objectAtIndex(std::size_t index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

Object* Array::lastObject() const { return items_.empty() ? nullptr : items_.back(); }

void Array::addObject(Object* o) {
  // Null is refused here and in insertObject(), so items_ holds no null and the release calls need
  // no check.
  if (!o) return;
  o->retain();
  items_.push_back(o);
}

void Array::insertObject(Object* o, std::size_t index) {
  if (!o) return;
  o->retain();
  // An index past the end appends: inserting at 9 into three items puts the object at 3.
  if (index >= items_.size())
    items_.push_back(o);
  else
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), o);
}

// Removes the first match only, compared by pointer and not by isEqual().
bool Array::removeObject(Object* o) {
  auto it = std::find(items_.begin(), items_.end(), o);
  if (it == items_.end()) return false;
  // The slot goes before the release, because the release may destroy o and run code that looks at
  // this array.
  items_.erase(it);
  o->release();
  return true;
}

// Each pass removes and releases one entry, so an object added three times loses three references
// and the result is 3.
std::size_t Array::removeAllOccurrences(Object* o) {
  std::size_t n = 0;
  while (removeObject(o)) ++n;
  return n;
}

bool Array::removeObjectAtIndex(std::size_t index) {
  if (index >= items_.size()) return false;
  Object* o = items_[index];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  o->release();
  return true;
}

void Array::removeAllObjects() {
  std::vector<Object*> old;
  // Emptying items_ first means that a destructor run by these releases finds an empty array, not
  // one with dying objects.
  old.swap(items_);
  for (Object* o : old) o->release();
}

bool Array::containsObject(const Object* o) const { return indexOfObject(o) != npos; }

std::size_t Array::indexOfObject(const Object* o) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == o) return i;
  return npos;
}

// The caller owns the result, which is not autoreleased. addObject() gives the copy its own
// reference to each element.
Object* Array::copy() const {
  auto* a = new Array();
  for (Object* o : items_) a->addObject(o);
  return a;
}

// ---- Dictionary

Dictionary::~Dictionary() { removeAllObjects(); }

Dictionary* Dictionary::create() {
  auto* d = new Dictionary();
  d->autorelease();
  return d;
}

Dictionary* Dictionary::createRetained() { return new Dictionary(); }

Object* Dictionary::objectForKey(const std::string& key) const {
  auto it = index_.find(key);
  // The index maps to a list position; the first second is that list iterator, the next one the
  // entry's object.
  return it == index_.end() ? nullptr : it->second->second;
}

void Dictionary::setObject(Object* o, const std::string& key) {
  if (!o) {
    removeObjectForKey(key);
    return;
  }
  auto it = index_.find(key);
  // Retained before the old object is released, so storing the same object again is harmless: a
  // count of 1 goes to 2 and back to 1.
  o->retain();
  if (it != index_.end()) {
    Object* old = it->second->second;
    // Only the object changes; the list node stays, and with it the key's place in the order.
    it->second->second = o;
    old->release();
    return;
  }
  entries_.emplace_back(key, o);
  // List iterators stay valid while other entries come and go, so the index can hold them.
  index_[key] = std::prev(entries_.end());
}

bool Dictionary::removeObjectForKey(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  Object* old = it->second->second;
  // The list entry goes first, while the iterator in the index can still be read. Both erasures
  // use iterators, so key is not read again.
  entries_.erase(it->second);
  index_.erase(it);
  old->release();
  return true;
}

void Dictionary::removeAllObjects() {
  std::list<Entry> old;
  // As in the array, both containers are empty before any release can run a destructor.
  old.swap(entries_);
  index_.clear();
  for (auto& e : old) e.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (auto& e : entries_) keys.push_back(e.first);
  return keys;
}

Object* Dictionary::copy() const {
  auto* d = new Dictionary();
  // Walking the list in order gives the copy the same key order.
  for (auto& e : entries_) d->setObject(e.second, e.first);
  return d;
}

// ---- String

String* String::create(const std::string& text) {
  auto* s = new String(text);
  s->autorelease();
  return s;
}

String* String::createWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatV(format, args);
  va_end(args);
  return create(text);
}

// Parsing stops at the first character that does not fit: "12abc" gives 12 and "abc" gives 0.
int String::intValue() const { return static_cast<int>(std::strtol(text_.c_str(), nullptr, 10)); }
long long String::longLongValue() const { return std::strtoll(text_.c_str(), nullptr, 10); }
float String::floatValue() const { return std::strtof(text_.c_str(), nullptr); }
double String::doubleValue() const { return std::strtod(text_.c_str(), nullptr); }
// Only the empty text, "0" and "false" are false, matched exactly; "False", "00" and "no" are
// true.
bool String::boolValue() const { return !(text_.empty() || text_ == "0" || text_ == "false"); }

bool String::isEqual(const Object* other) const {
  // The cast gives null for a null pointer or another type, and the result is then false.
  auto* s = dynamic_cast<const String*>(other);
  return s && s->text_ == text_;
}

Object* String::copy() const { return new String(text_); }

}  // namespace engine
