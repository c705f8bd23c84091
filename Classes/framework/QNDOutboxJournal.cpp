/*
 * Turns outbox changes into checksummed text lines and replays such lines into a list of items.
 * The static record builders only return bytes; nothing reaches the disk until a caller hands them
 * to Append, or Rewrite builds the whole file from AddRecord. Load undoes the encoding in a fixed
 * order: checksum, then unescaping, then the field count for the record kind. The object holds
 * just the path, so each Load reads the file afresh.
 */
#include "framework/QNDOutboxJournal.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/FileIO.h"

namespace quandor {

namespace {

std::uint64_t checksum(const char* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Raw tabs and line breaks never survive in a field, which is what lets splitFields cut at tabs
// and Load at line breaks. The three characters a, tab, b are stored as four: a, backslash, t, b.
void appendEscaped(std::string& out, const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find_first_of("\\\t\n\r", start);
    out.append(text, start, at == std::string::npos ? std::string::npos : at - start);
    if (at == std::string::npos) return;
    switch (text[at]) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += "\\r";
        break;
    }
    start = at + 1;
  }
}

// The fields of a body; false when an escape is broken.
bool splitFields(const char* data, std::size_t size, std::vector<std::string>* fields) {
  // Load reuses one vector for all lines, so the previous line's fields must go. Starting with one
  // empty field makes "x" followed by a tab give two fields, the second empty.
  fields->assign(1, "");
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\t') {
      fields->emplace_back();
    } else if (c == '\\') {
      if (++i == size) return false;
      switch (data[i]) {
        case '\\':
          fields->back() += '\\';
          break;
        case 't':
          fields->back() += '\t';
          break;
        case 'n':
          fields->back() += '\n';
          break;
        case 'r':
          fields->back() += '\r';
          break;
        default:
          return false;
      }
    } else {
      fields->back() += c;
    }
  }
  return true;
}

std::string record(const std::vector<std::string>& fields) {
  std::string body;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) body += '\t';
    appendEscaped(body, fields[i]);
  }
  char sum[17];
  // Zero-padding keeps the sum at 16 digits, so Load can expect the space at index 16 and the body
  // from 17.
  std::snprintf(sum, sizeof sum, "%016" PRIx64, checksum(body.data(), body.size()));
  return std::string(sum) + " " + body + "\n";
}

// Text that is not a number counts as 0, and so does a negative count.
int parseCount(const std::string& text) { return std::max(0, std::atoi(text.c_str())); }

}  // namespace

QNDOutboxJournal::QNDOutboxJournal(std::string path) : path_(std::move(path)) {}

bool QNDOutboxJournal::Exists() const {
  // With the error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code ec;
  return !path_.empty() && std::filesystem::exists(path_, ec);
}

std::string QNDOutboxJournal::AddRecord(const Item& item) {
  std::vector<std::string> fields = {"A", item.id, std::to_string(item.refusals)};
  for (const auto& field : item.fields) {
    fields.push_back(field.first);
    fields.push_back(field.second);
  }
  return record(fields);
}

std::string QNDOutboxJournal::RemoveRecord(const std::string& id) { return record({"D", id}); }

std::string QNDOutboxJournal::RefusalsRecord(const std::string& id, int refusals) {
  return record({"R", id, std::to_string(refusals)});
}

std::vector<QNDOutboxJournal::Item> QNDOutboxJournal::Load(std::size_t* skipped) const {
  std::vector<Item> items;
  std::size_t bad = 0;
  std::string text;
  shell::readWholeFile(path_, &text);  // a missing file reads as none
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {  // the last record, cut short
      ++bad;
      break;
    }
    const char* line = text.data() + start;
    const std::size_t size = end - start;
    start = end + 1;
    // The shortest line accepted is 16 digits, a space and one body character: 18.
    if (size < 18 || line[16] != ' ') {
      ++bad;
      continue;
    }
    char* parsedEnd = nullptr;
    const std::string sum(line, 16);
    const std::uint64_t stored = std::strtoull(sum.c_str(), &parsedEnd, 16);
    // A stray letter such as g stops strtoull early, leaving parsedEnd short of 16. The sum covers
    // the escaped body, so it is compared before splitFields unescapes it.
    if (parsedEnd != sum.c_str() + 16 || stored != checksum(line + 17, size - 17) ||
        !splitFields(line + 17, size - 17, &fields) || fields.size() < 2 || fields[1].empty()) {
      ++bad;
      continue;
    }
    const std::string& id = fields[1];
    auto found = items.end();
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->id == id) found = it;
    // Three leading fields plus key and text pairs make an odd count: two pairs give 7. An even
    // count means a key without its text.
    if (fields[0] == "A" && fields.size() >= 3 && fields.size() % 2 == 1) {
      if (found != items.end()) {  // the same id twice: the first stays
        ++bad;
        continue;
      }
      Item item;
      item.id = id;
      item.refusals = parseCount(fields[2]);
      for (std::size_t i = 3; i + 1 < fields.size(); i += 2)
        item.fields.emplace_back(fields[i], fields[i + 1]);
      items.push_back(std::move(item));
    } else if (fields[0] == "D" && fields.size() == 2) {
      // A removal whose item is unknown, perhaps because its "A" record was damaged, is passed
      // over without counting as bad. Once removed, an id may be added again and then goes last.
      if (found != items.end()) items.erase(found);
    } else if (fields[0] == "R" && fields.size() == 3) {
      if (found != items.end()) found->refusals = parseCount(fields[2]);
    } else {
      ++bad;
    }
  }
  if (skipped) *skipped = bad;
  return items;
}

bool QNDOutboxJournal::Append(const std::string& records) {
  if (records.empty()) return true;
  if (path_.empty()) return false;
  makeFolder();
  return shell::appendToFile(path_, records);
}

bool QNDOutboxJournal::Rewrite(const std::vector<Item>& items) {
  if (path_.empty()) return false;  // no documents folder
  std::string bytes;
  // Each refusal count travels inside its "A" record, so the new file needs no "R" or "D" records.
  for (const Item& item : items) bytes += AddRecord(item);
  makeFolder();
  return shell::writeFileAtomically(path_, bytes);
}

void QNDOutboxJournal::makeFolder() const {
  std::error_code ec;
  // A failure here is not reported; callers answer with the result of the write that follows.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
}

}  // namespace quandor
