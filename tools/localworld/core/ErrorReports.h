// Error reports as the error tracker's form endpoint received them: the raw
// form body, its decoded fields and the sender's user agent. Calls must be made
// with the world's lock held.
#pragma once

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Database.h"

namespace localworld {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Splits an application/x-www-form-urlencoded body into its fields, in order,
// decoding "+" and percent escapes. A broken escape is kept as written.
FormFields decodeForm(const std::string& body);

class ErrorReports {
 public:
  explicit ErrorReports(Database& db) : db_(db) {}
  // Keeps one report; returns its id.
  int64_t add(const std::string& body, const FormFields& fields, const std::string& userAgent);
  // [{id, receivedAt, fields: {name: value}, fieldOrder: [names], body, userAgent}], oldest first.
  Json::Value all();

 private:
  Database& db_;
};

}  // namespace localworld
