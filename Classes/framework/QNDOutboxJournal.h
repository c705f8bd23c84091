// The journal file of a persistent outbox (QNDOutbox with a journal file):
// one record per change, appended, so that storing an item costs one short
// write instead of rewriting every item waiting.
//
// A record is one line: a checksum of its body (16 hex digits), a space, the
// body, "\n". Bodies are fields separated by tabs (tab, line break, carriage
// return and backslash escaped with a backslash):
//   "A" id refusals key text key text ...   an item added
//   "D" id                                 an item removed
//   "R" id refusals                        an item's refusal count
// Load replays the records in order. A record cut short (a kill while it was
// written leaves a last line without its "\n") or one whose checksum does not
// match is skipped, never the ones before it. Rewrite replaces the file with
// the live items only, written beside it, synced and renamed over it, so a
// kill leaves either the old file or the new one.
//
// Appends are not synced: a killed process loses nothing it wrote; a power
// loss may lose the last records. Threads: one owner thread.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quandor {

class QNDOutboxJournal {
 public:
  struct Item {
    std::string id;
    int refusals = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // key, text; in order
  };

  // path: the journal's full path. Nothing is opened yet.
  explicit QNDOutboxJournal(std::string path);
  QNDOutboxJournal(const QNDOutboxJournal&) = delete;
  QNDOutboxJournal& operator=(const QNDOutboxJournal&) = delete;

  bool Exists() const;
  // The live items, oldest first, replayed from the file (none when it is
  // missing). skipped, when given, receives the number of damaged or torn
  // records passed over.
  std::vector<Item> Load(std::size_t* skipped = nullptr) const;

  // The encoded records, to be written together by Append.
  static std::string AddRecord(const Item& item);
  static std::string RemoveRecord(const std::string& id);
  static std::string RefusalsRecord(const std::string& id, int refusals);

  // Appends encoded records to the file (creating it and its folder). False
  // when the write failed; the file then holds the records before them, and
  // perhaps a torn one that Load skips.
  bool Append(const std::string& records);
  // Replaces the file with the records of items, atomically. False when it
  // failed; the old file then stays as it was.
  bool Rewrite(const std::vector<Item>& items);

  const std::string& path() const { return path_; }

 private:
  void makeFolder() const;

  std::string path_;
};

}  // namespace quandor
