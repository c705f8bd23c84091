/*
 * Keeps club members and their purchases in two tables and checks request signatures. Members are
 * keyed by email: enrol creates or refreshes one, find reads one, and addPoints relies on find to
 * learn whether there is anyone to credit. Purchases are logged separately and do not change the
 * points. The signature check stands apart from the database and is left to the caller to make.
 */
#include "core/RewardsClub.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/Time.h"

namespace localworld {

// Returns 32 lower-case hex characters for MD5's 16 bytes.
std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: a byte of 171 is 10 * 16 + 11 and becomes "ab".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The digest covers the fields in the given order, each followed by "|", and then the salt: fields
// "a" and "b" with salt "s" are hashed as "a|b|s". The hex is compared as text, so a signature in
// upper-case letters does not match.
bool rewardsSignatureValid(const std::vector<std::string>& fields, const std::string& salt,
                           const std::string& signature) {
  // With no salt the digest would depend on the fields alone, so each signature is refused.
  if (salt.empty()) return false;
  std::string text;
  for (const std::string& f : fields) text += f + "|";
  const std::string expected = md5Hex(text + salt);
  // The sizes must agree first, because CRYPTO_memcmp reads the same number of bytes from both
  // sides. Its running time does not depend on where they differ.
  return signature.size() == expected.size() &&
         CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

RewardsClub::Member RewardsClub::find(const std::string& email) {
  Statement s(db_,
              "SELECT first_name, last_name, gender, points, joining_date FROM zrc_members WHERE email = ?");
  s.bind(1, email);
  Member m;
  // An unknown email returns the Member as constructed; exists is set below, once a row is found.
  if (!s.step()) return m;
  m.exists = true;
  m.firstName = s.text(0);
  m.lastName = s.text(1);
  m.gender = s.text(2);
  m.points = s.real(3);
  m.joiningDate = s.integer(4);
  return m;
}

// Enrolling a known email replaces the names and gender but adds the points: a member with 100 who
// enrols again with 50 has 150. In the update, plain points is the stored value and
// excluded.points the new one. The joining date is missing from the update, so the first one
// stays.
void RewardsClub::enrol(const std::string& email, const std::string& firstName, const std::string& lastName,
                        const std::string& gender, double points) {
  Statement s(db_,
              "INSERT INTO zrc_members (email, first_name, last_name, gender, points, joining_date) "
              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (email) DO UPDATE SET first_name = excluded.first_name, "
              "last_name = excluded.last_name, gender = excluded.gender, points = points + excluded.points");
  s.bind(1, email).bind(2, firstName).bind(3, lastName).bind(4, gender).bind(5, points);
  s.bind(6, unixWholeSecondsNow());
  s.run();
}

bool RewardsClub::addPoints(const std::string& email, double points) {
  // An UPDATE that matches no row is not an error in SQLite, so the member is looked up first to
  // give the caller a false.
  if (!find(email).exists) return false;
  Statement s(db_, "UPDATE zrc_members SET points = points + ? WHERE email = ?");
  // Plain "?" placeholders are numbered from left to right, so the points are 1 and the email is 2
  // here.
  s.bind(1, points).bind(2, email);
  s.run();
  return true;
}

// Each call adds a row, so a repeated purchase is listed twice. The email is not checked against
// the members, and the amount is kept as the text received.
void RewardsClub::addPurchase(const std::string& email, const std::string& appId, const std::string& item,
                              const std::string& amount, const std::string& platform) {
  Statement s(
      db_, "INSERT INTO zrc_purchases (email, app_id, item, amount, platform, at) VALUES (?, ?, ?, ?, ?, ?)");
  s.bind(1, email).bind(2, appId).bind(3, item).bind(4, amount).bind(5, platform);
  s.bind(6, unixWholeSecondsNow());
  s.run();
}

Json::Value RewardsClub::all() {
  Json::Value out(Json::objectValue);
  // Both lists are created up front so that an empty table gives an empty array and not a null.
  out["members"] = Json::Value(Json::arrayValue);
  out["purchases"] = Json::Value(Json::arrayValue);
  Statement m(db_, "SELECT email, first_name, last_name, gender, points FROM zrc_members ORDER BY rowid");
  while (m.step()) {
    // Starts as a JSON null and becomes an object when the first name is assigned.
    Json::Value row;
    row["email"] = m.text(0);
    row["firstName"] = m.text(1);
    row["lastName"] = m.text(2);
    row["gender"] = m.text(3);
    row["points"] = m.real(4);
    out["members"].append(row);
  }
  // Ordered by seq, so that purchases keep a fixed order from one call to the next.
  Statement p(db_, "SELECT email, app_id, item, amount, platform FROM zrc_purchases ORDER BY seq");
  while (p.step()) {
    Json::Value row;
    row["email"] = p.text(0);
    row["appid"] = p.text(1);
    row["item"] = p.text(2);
    row["amount"] = p.text(3);
    row["platform"] = p.text(4);
    out["purchases"].append(row);
  }
  return out;
}

}  // namespace localworld
