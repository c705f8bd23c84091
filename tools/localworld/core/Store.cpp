/*
 * Signs store purchase data with HMAC-SHA256 and checks such signatures, decodes base64 text, and
 * keeps purchases in a table with one row per transaction id. Purchases::find() gives back the
 * answer that add() stored as JSON text, so a caller looks a transaction up before adding it. The
 * table itself is created by the World constructor.
 */
#include "core/Store.h"

#include <json/reader.h>
#include <json/writer.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>

namespace localworld {

std::string storeSignature(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The size test comes first because CRYPTO_memcmp reads expected.size() bytes from both texts. The
// hex texts themselves are compared, so a signature in upper-case digits does not match.
bool storeSignatureValid(const std::string& key, const std::string& data, const std::string& signature) {
  const std::string expected = storeSignature(key, data);
  return signature.size() == expected.size() &&
         CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

// Collects six bits per character and emits a byte as soon as eight are there. For "TWE=" the
// values 19, 22 and 4 give "M" after the second character and "a" after the third; the two bits
// left over are dropped. On false, out may already hold some decoded bytes.
bool decodeBase64(const std::string& text, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.clear();
  unsigned buffer = 0;
  int bits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    const int v = value(text[i]);
    if (v < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  // Once padding starts only more "=" may follow, so "TQ=x" is refused.
  for (; i < text.size(); ++i)
    if (text[i] != '=') return false;
  return true;
}

Purchases::Row Purchases::find(const std::string& transactionId) {
  Statement s(db_, "SELECT player_id, answer FROM purchases WHERE transaction_id = ?");
  s.bind(1, transactionId);
  Row row;
  if (!s.step()) return row;
  row.exists = true;
  row.player = s.text(0);
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::string text = s.text(1);
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &row.answer, &errors);
  return row;
}

// The schema makes transaction_id UNIQUE, so a second insert for the same id breaks that
// constraint.
void Purchases::add(const std::string& transactionId, const std::string& player, const std::string& product,
                    const Json::Value& answer) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  Statement s(
      db_, "INSERT INTO purchases (transaction_id, player_id, product, answer, at) VALUES (?, ?, ?, ?, ?)");
  s.bind(1, transactionId).bind(2, player).bind(3, product).bind(4, Json::writeString(writer, answer));
  s.bind(5, static_cast<int64_t>(std::time(nullptr)));
  s.run();
}

Json::Value Purchases::all() {
  Json::Value list(Json::arrayValue);
  Statement s(db_, "SELECT transaction_id, player_id, product FROM purchases ORDER BY seq");
  while (s.step()) {
    Json::Value row;
    row["transactionId"] = s.text(0);
    row["player"] = s.text(1);
    row["product"] = s.text(2);
    list.append(row);
  }
  return list;
}

}  // namespace localworld
