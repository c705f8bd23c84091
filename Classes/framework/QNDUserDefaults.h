// The settings store: the application's small persistent state (flags,
// counters, identifiers, cached dictionaries, queues) in one engine dictionary,
// mirrored to "standardUserDefaults.json" in the documents folder.
//
// The file is read once, at the first use after the documents folder is known.
// Until then the store holds in memory what is set, and answers from that;
// when the folder becomes known the file is read and those changes (sets,
// removals, a reset) go over what it holds, and the result is written. It is
// written by synchronize() and on
// every 20th counted change (checkAndSynchronize). Changes made since the last
// write are lost if the process ends first: call synchronize() after a change
// that must survive.
//
// Values are framework strings (tagged with their kind), dictionaries and
// arrays of them. After a restart every value comes back as the JSON parser
// makes it: a flag as "1"/"0" tagged bool, a number as its text, a text in its
// JSON-escaped form tagged string, containers as containers.
//
// Writes are atomic (the file holds the old or the new state whole) and never
// replace the file with text that would not read back. A file that cannot be
// read at start is kept aside as "standardUserDefaults.json.unreadable-<time>"
// and logged; the store then starts from the copy kept at the last start that
// read the file ("standardUserDefaults.json.bak"), or empty when there is none.
//
// Main thread only; a checked build aborts on a call from another thread
// (engine/ThreadCheck.h).
#pragma once

#include <set>
#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {

class QNDUserDefaults : public engine::Object {
 public:
  static constexpr const char* kFileName = "standardUserDefaults.json";

  // The store, loading the file at its first use once the documents folder is
  // known. Never destroyed.
  static QNDUserDefaults* standardUserDefaults();

  // The stored text, or "" / the default when the key is absent or holds no
  // text (a dictionary or an array).
  std::string getString(const std::string& key) const;
  std::string getString(const std::string& key, const std::string& defaultText) const;
  // The stored object (owned by the store), or nullptr / the default.
  engine::Object* getObject(const std::string& key) const;
  engine::Object* getObject(const std::string& key, engine::Object* defaultObject) const;

  // Store "1"/"0" tagged bool, the decimal text tagged int, or the text tagged
  // string; then count a change (so a 20th-change write includes the value).
  void setBool(bool flag, const std::string& key);
  void setInt(int value, const std::string& key);
  void setString(const std::string& text, const std::string& key);
  // Counts a change first, then stores the object (retained); a write made by
  // that 20th change does not include it yet. A null object removes the key.
  void setObject(engine::Object* object, const std::string& key);
  // Removes the key; counts nothing, writes nothing.
  void RemoveObjectForKey(const std::string& key);

  // Writes the file now. True when the file holds the store afterwards; false
  // (logged, the file as it was) when the documents folder is unknown, the
  // text would not read back, or the save failed.
  bool synchronize();
  // Counts one change; every 20th writes the file.
  void checkAndSynchronize();
  // Empties the store and writes the file ({}).
  void resetDefaults();
  static void resetStandardUserDefaults();

  // Drops the store from memory without writing, so the next
  // standardUserDefaults() reads the file again as a new start would. For
  // tests only; pointers to the old store's values become invalid.
  static void discardForTesting();

 private:
  QNDUserDefaults();
  ~QNDUserDefaults() override;
  // Reads the file once the documents folder is known; a no-op after that.
  void ensureLoaded() const;
  void load();
  // Parses text as the store's dictionary; nullptr when it is not one.
  static engine::Dictionary* parse(const std::string& text);
  void keepAside(const std::string& path);

  int changeCounter_ = 20;
  engine::Dictionary* values_ = nullptr;  // retained
  bool loaded_ = false;
  bool waitLogged_ = false;
  // Before the file is read: keys removed and whether the store was reset.
  std::set<std::string> removedMeanwhile_;
  bool clearedMeanwhile_ = false;
};

}  // namespace quandor
