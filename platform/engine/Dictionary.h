// The engine dictionary: text keys (compared exactly) to engine objects, each
// retained while held, iterated in insertion order. Replacing a key's object
// keeps the key's place. Not thread-safe: one thread at a time.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Dictionary : public Object {
 public:
  using Entry = std::pair<std::string, Object*>;

  Dictionary() = default;
  ~Dictionary() override;

  // A new, autoreleased, empty dictionary.
  static Dictionary* create();
  // A new dictionary with a count of one (the caller owns it).
  static Dictionary* createRetained();

  std::size_t count() const { return entries_.size(); }
  // nullptr when the key is absent.
  Object* objectForKey(const std::string& key) const;
  // Stores o (retained) under key, releasing what was there. A null o removes the key.
  void setObject(Object* o, const std::string& key);
  // False when the key was absent.
  bool removeObjectForKey(const std::string& key);
  void removeAllObjects();
  bool hasKey(const std::string& key) const { return index_.count(key) != 0; }
  // Keys in insertion order.
  std::vector<std::string> allKeys() const;

  // Insertion-order iteration (do not change the dictionary while iterating).
  std::list<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::list<Entry>::const_iterator end() const { return entries_.end(); }

  // A shallow copy: a new dictionary (count one) holding the same objects.
  Object* copy() const override;

 private:
  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
