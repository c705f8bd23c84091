/*
 * Decodes form bodies and keeps them as error reports in the database. decodeForm yields ordered
 * name and value pairs, add stores them as JSON beside the raw body, and all turns the stored
 * pairs back into an object plus a list of names. The raw body is kept as well, so a report can be
 * read even where decoding loses detail.
 */
#include "core/ErrorReports.h"

#include "core/Time.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {
// Returns 0 to 15, or -1 for a character that is not a hex digit, which decodeComponent uses to
// spot a broken escape.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decodeComponent(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter "A". The two digits are then skipped. An
      // escape cut short, as in "100%", fails the length test above and is copied as it stands.
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

// Splits before decoding, so an escaped "&" or "=" inside a value does not act as a separator.
FormFields decodeForm(const std::string& body) {
  FormFields fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    // Drops the empty pieces left by "a=1&&b=2", a trailing "&" or an empty body.
    if (!pair.empty()) {
      // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c". A piece
      // without one becomes a name with an empty value.
      size_t eq = pair.find('=');
      if (eq == std::string::npos)
        fields.emplace_back(decodeComponent(pair), "");
      else
        fields.emplace_back(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

int64_t ErrorReports::add(const std::string& body, const FormFields& fields, const std::string& userAgent) {
  // An array of pairs, not an object, so that the order and repeated names survive storage.
  Json::Value pairs(Json::arrayValue);
  for (const auto& f : fields) {
    Json::Value pair(Json::arrayValue);
    pair.append(f.first);
    pair.append(f.second);
    pairs.append(pair);
  }
  Statement ins(db_,
                "INSERT INTO error_reports (received_at, body, fields, user_agent) VALUES (?1, ?2, ?3, ?4)");
  ins.bind(1, unixWholeSecondsNow()).bind(2, body).bind(3, compactJson(pairs)).bind(4, userAgent).run();
  return db_.lastInsertId();
}

Json::Value ErrorReports::all() {
  Statement q(db_, "SELECT id, received_at, body, fields, user_agent FROM error_reports ORDER BY id");
  Json::Value out(Json::arrayValue);
  while (q.step()) {
    Json::Value report(Json::objectValue);
    report["id"] = static_cast<Json::Int64>(q.integer(0));
    report["receivedAt"] = static_cast<Json::Int64>(q.integer(1));
    report["body"] = q.text(2);
    report["userAgent"] = q.text(4);
    Json::Value pairs;
    Json::Value fields(Json::objectValue);
    Json::Value order(Json::arrayValue);
    // If the stored pairs cannot be parsed, the report is still listed, with empty fields and
    // fieldOrder.
    if (parseJson(q.text(3), pairs) && pairs.isArray()) {
      for (const auto& pair : pairs) {
        // For a repeated name the last value wins here, while fieldOrder lists the name once per
        // occurrence.
        fields[pair[0].asString()] = pair[1];
        order.append(pair[0]);
      }
    }
    report["fields"] = fields;
    report["fieldOrder"] = order;
    out.append(report);
  }
  return out;
}

}  // namespace localworld
