// test-labels: threading
// The store service and the backend's purchase methods in-process: a receipt
// passes only with the store's signature and its own order and item, is
// granted once in the ledger however often (and however concurrently) it is
// sent, and is answered again as the first time; coin-priced purchases pay
// from the ledger and write the holding in one transaction.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "WorldHarness.h"
#include "core/Store.h"

using lwtest::fromJson;
using lwtest::toJson;
using lwtest::WorldHarness;

namespace {

using localworld::storeSignature;

// Serves both as the method to call and as the "source" that grants() looks for in the ledger
// entries.
const char* const kValidate = "InappPurchase.validateGPInAppPurchase";
// Receipts name the product in this full form, while the request's "itemId" carries just the last
// part, "coinpack1".
const std::string kProduct = "com.corvessa.harlowtidebingo.coinpack1";

// Collects bytes in a bit buffer and takes six bits at a time from its top. The byte "M" (77)
// gives 77 >> 2 = 19, "T", and leaves two bits; shifted left by 4 they give 16, "Q", and padding
// makes it "TQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
  static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Bits already written out stay in the buffer and move up until they fall off the unsigned
    // value. The mask with 63 keeps them out of the result, so the buffer needs no clearing.
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += table[(buffer >> bits) & 63];
    }
  }
  // Two or four bits are left when the length is not a multiple of three; they are filled with
  // zeros on the right to make a last character.
  if (bits > 0) out += table[(buffer << (6 - bits)) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

// Joins the text without escaping, so the order and product must hold no quotes or backslashes.
// The exact string matters, because it is what gets signed.
std::string purchase(const std::string& order, const std::string& product = kProduct) {
  return R"({"orderId":")" + order + R"(","productId":")" + product + R"(","purchaseToken":"t"})";
}

// The validation fields as the client sends them.
Json::Value fields(const std::string& data, const std::string& signature, const std::string& order,
                   const std::string& item = "coinpack1") {
  Json::Value f;
  f["isLive"] = true;
  f["itemId"] = item;
  f["itemValue"] = 2000;
  // Given separately from the order inside the data, so that a case can make the two disagree.
  f["transactionID"] = order;
  // The receipt travels encoded, but the signature is made over the plain text before encoding.
  f["responseData"] = base64(data);
  f["signature"] = signature;
  f["localCurrency"] = "USD";
  f["localPrice"] = 1.99;
  f["bundle"]["coins"] = "999999";  // the client's own idea of the grant: never read
  return f;
}

// The parameters go by position: the player, the fields, then a null.
Json::Value validation(const std::string& player, const Json::Value& f) {
  Json::Value p(Json::arrayValue);
  p.append(player);
  p.append(f);
  p.append(Json::Value());
  return p;
}

// GoogleTest builds a new fixture for each test, so every test has its own world with empty
// ledgers, and order ids need to be distinct just within one test.
class Purchases : public ::testing::Test {
 protected:
  // A refused receipt comes back through ok() as well: the refusal is a "status" of "failed"
  // inside the answer's data, not an error of the call.
  Json::Value validate(const std::string& player, const Json::Value& f) {
    return world_.ok(kValidate, validation(player, f));
  }
  // Asks the running store to sign, so the signature follows the key that world_ holds.
  std::string sign(const std::string& data) {
    Json::Value body;
    body["data"] = data;
    return world_.control("/store/sign", body)["signature"].asString();
  }
  // Counts the entries whose source is the Google validation method; each comparison adds 0 or 1.
  // Grants made under the Amazon or iOS method are not included.
  int grants(const std::string& player) {
    int n = 0;
    // The named value outlives the loop. Looping over the entries of a temporary could leave a
    // dangling reference.
    const Json::Value ledger = world_.ledger(player);
    for (const Json::Value& e : ledger["entries"]) n += e["source"].asString() == kValidate;
    return n;
  }
  WorldHarness world_;
};

TEST_F(Purchases, ASignedReceiptIsGrantedOnceAndAnsweredAgainAsTheFirstTime) {
  const std::string data = purchase("GPA.1");
  const std::string signature = sign(data);
  EXPECT_EQ(signature, storeSignature(localworld::kDefaultStoreKey, data));
  // The fields ask for 999999 coins while the grant is 2000, so this one call also shows whose
  // figure counts.
  const Json::Value first = validate("gvb_zp1", fields(data, signature, "GPA.1"));
  EXPECT_EQ(first["data"]["status"], "success") << toJson(first);
  EXPECT_EQ(first["data"]["bundle"]["coins"], "2000") << "the sheet's grant, not the client's";
  EXPECT_EQ(first["data"]["balances"]["coins"].asInt64(), 2000);
  EXPECT_FALSE(first.isMember("repeated"));
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 2000);

  const Json::Value again = validate("gvb_zp1", fields(data, signature, "GPA.1"));
  // The whole data block must match, balances included. What has changed since is told beside it,
  // in "repeated" and "balancesNow".
  EXPECT_EQ(again["data"], first["data"]);
  EXPECT_EQ(again["repeated"], true);
  EXPECT_EQ(again["balancesNow"]["coins"].asInt64(), 2000);
  EXPECT_EQ(grants("gvb_zp1"), 1);

  // The receipt and signature are genuine, but the order already belongs to gvb_zp1, so another
  // player gets a final refusal rather than the repeated answer.
  const Json::Value stolen = validate("gvb_zp2", fields(data, signature, "GPA.1"));
  EXPECT_EQ(stolen["data"]["status"], "failed");
  EXPECT_EQ(stolen["data"]["final"], true);
  EXPECT_EQ(grants("gvb_zp2"), 0);
}

TEST_F(Purchases, AReceiptThatIsNotTheStoresIsRefusedForGood) {
  const std::string data = purchase("GPA.7");
  const std::string signature = sign(data);
  struct Case {
    const char* what;
    Json::Value f;
  };
  Json::Value notBase64 = fields(data, signature, "GPA.7");
  // The percent sign is not in the base64 alphabet, so this fails at decoding, before there is any
  // receipt to compare.
  notBase64["responseData"] = "%%%";
  // Each case spoils one thing and leaves the rest in agreement. The unsold item is properly
  // signed and its order and item match, so the lack of such an item is what must refuse it.
  const Case cases[] = {
      {"no signature", fields(data, "", "GPA.7")},
      {"another signature", fields(data, std::string(64, '0'), "GPA.7")},
      {"data changed after signing", fields(purchase("GPA.8"), signature, "GPA.8")},
      {"another order id", fields(data, signature, "GPA.9")},
      {"another item", fields(data, signature, "GPA.7", "coinpack3")},
      {"an item the store does not sell",
       fields(purchase("GPA.5", "com.x.nopack"), sign(purchase("GPA.5", "com.x.nopack")), "GPA.5", "nopack")},
      {"not base64", notBase64},
  };
  for (const Case& c : cases) {
    const Json::Value answer = validate("gvb_zp1", c.f);
    EXPECT_EQ(answer["data"]["status"], "failed") << c.what;
    EXPECT_EQ(answer["data"]["final"], true) << c.what;
  }
  // Refusals must leave no trace: the player's ledger has not even been created.
  EXPECT_FALSE(world_.ledger("gvb_zp1")["exists"].asBool());
}

TEST_F(Purchases, TheSigningKeyIsASettingAndNeverLogged) {
  testsupport::TempDir dir;
  const std::string logPath = dir.file("log.txt");
  FILE* log = std::fopen(logPath.c_str(), "w");
  ASSERT_NE(log, nullptr);
  {
    // The inner block destroys this world before the log is closed and read, so the server cannot
    // write to a closed file.
    WorldHarness other(QND_LOCALWORLD_FIXTURES, log);
    other.server().world().setStoreKey("a-key-of-our-own");
    const std::string data = purchase("GPA.2");
    Json::Value body;
    body["data"] = data;
    const std::string signature = other.control("/store/sign", body)["signature"].asString();
    EXPECT_EQ(signature, storeSignature("a-key-of-our-own", data));
    EXPECT_EQ(other.ok(kValidate, validation("gvb_zp1", fields(data, signature, "GPA.2")))["data"]["status"],
              "success");
    // A correct signature under the default key must fail here, which shows that setting a key
    // replaces the default instead of adding to it.
    const std::string defaultSigned = storeSignature(localworld::kDefaultStoreKey, purchase("GPA.3"));
    EXPECT_EQ(other.ok(kValidate, validation("gvb_zp1", fields(purchase("GPA.3"), defaultSigned,
                                                               "GPA.3")))["data"]["status"],
              "failed");
  }
  std::fclose(log);
  const std::string written = testsupport::readFile(logPath);
  // Finding the signing request first proves that the log was being written; without that, the
  // missing key below would prove nothing.
  EXPECT_NE(written.find("/store/sign"), std::string::npos);
  EXPECT_EQ(written.find("a-key-of-our-own"), std::string::npos);
}

TEST_F(Purchases, TheSameReceiptSentAtOnceFromManyThreadsIsGrantedOnce) {
  const std::string data = purchase("GPA.42");
  const Json::Value f = fields(data, sign(data), "GPA.42");
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  // Each thread has its own client, so the requests do not queue on one connection. The fields are
  // shared but only read, and results go through the atomic counter.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      httplib::Client client("127.0.0.1", world_.port());
      Json::Value request;
      request["id"] = 1;
      request["jsonrpc"] = "2.0";
      request["method"] = kValidate;
      request["params"] = validation("gvb_zp1", f);
      auto res = client.Post("/jsonrpc/v1/", toJson(request), "application/json-rpc");
      // A failed connection leaves the result empty, so it is tested before the body is read and
      // simply does not count.
      if (res && fromJson(res->body)["result"]["data"]["status"] == "success") ++succeeded;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded.load(), 8) << "every one answered as the first";
  // Eight successes with one entry: 2000 coins in the ledger and not 16000.
  EXPECT_EQ(grants("gvb_zp1"), 1);
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 2000);
  EXPECT_EQ(world_.get("/control/purchases")["purchases"].size(), 1u);
}

TEST_F(Purchases, ACoinPricedPurchasePaysFromTheLedgerAndWritesTheHolding) {
  const std::string data = purchase("GPA.10");
  validate("gvb_zp1", fields(data, sign(data), "GPA.10"));  // 2000 coins
  Json::Value p(Json::arrayValue);
  p.append("gvb_zp1");
  p.append("pp_1");
  p.append(Json::Value());
  // The pack costs 500, so 2000 becomes 1500. The answer gives the balance as text, while the
  // ledger holds a number.
  const Json::Value bought = world_.ok("InGamePurchase.updatePowerUps", p);
  EXPECT_EQ(bought["status"], "success");
  EXPECT_EQ(bought["coinBalance"], "1500");
  EXPECT_EQ(bought["powerUps_"]["powerItem1"].asInt(), 1);
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 1500);
  // The stored record keeps the holding as serialized text under "S", so it is searched as a
  // string.
  EXPECT_NE(world_.stored("gvb_zp1")["powerUps_"]["S"].asString().find("powerItem1"), std::string::npos);

  // Three more purchases take 1500 to 1000, 500 and 0. The fifth must fail and leave the balance
  // at 0, not below it.
  for (int i = 0; i < 3; ++i) world_.ok("InGamePurchase.updatePowerUps", p);  // 0 coins left
  EXPECT_EQ(world_.ok("InGamePurchase.updatePowerUps", p)["status"], "failed");
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 0);
  Json::Value unknown = p;
  unknown[1] = "no-such-pack";
  EXPECT_EQ(world_.ok("InGamePurchase.updatePowerUps", unknown)["status"], "failed");
}

// The other stores' receipt forms: Amazon's signed receipt with its store
// user, iOS's receipt wrapping the signed purchase. Each passes only as the
// store signed it, for its own order, item and (Amazon) user, and is granted
// once, under its own method, however often it is sent.
TEST_F(Purchases, AmazonAndIOSReceiptsAreCheckedAndGrantedOncePerTransaction) {
  const std::string amazon = R"({"receiptId":"AMZ.1","productId":")" + kProduct + R"(","userId":"amzn-u1"})";
  const std::string amazonSigned = sign(amazon);
  // The roles differ from the Google form: here the plain receipt goes in "purchaseToken" and
  // "responseData" carries the encoded signature. The order and user are separate arguments so
  // that they can contradict the receipt.
  auto amazonFields = [&](const std::string& receipt, const std::string& signature, const std::string& order,
                          const std::string& user) {
    Json::Value f;
    f["isLive"] = true;
    f["itemId"] = "coinpack1";
    f["itemValue"] = 2000;
    f["transactionID"] = order;
    f["purchaseToken"] = receipt;
    f["responseData"] = base64(signature);
    f["amazonUserId"] = user;
    f["localCurrency"] = "USD";
    f["localPrice"] = 1.99;
    return f;
  };
  const std::string ios = R"({"transactionId":"IOS.1","productId":")" + kProduct + R"("})";
  auto iosFields = [&](const std::string& purchaseData, const std::string& signature,
                       const std::string& order) {
    Json::Value wrapped;
    // Stored as a string, not as nested JSON, so the signed text comes out unchanged after the
    // wrapper is parsed.
    wrapped["purchase"] = purchaseData;
    wrapped["signature"] = signature;
    Json::Value f;
    f["isLive"] = true;
    f["itemId"] = "coinpack1";
    f["itemValue"] = 2000;
    f["transactionID"] = order;
    f["receipt"] = base64(toJson(wrapped));
    f["localCurrency"] = "USD";
    f["localPrice"] = 1.99;
    return f;
  };
  const char* const kAmazon = "InappPurchase.validateAmazonInAppPurchase";
  const char* const kIOS = "InappPurchase.validateInAppPurchase";
  Json::Value notWrapped = iosFields(ios, sign(ios), "IOS.1");
  // Valid base64 around a genuine purchase, but with no wrapper and so no signature.
  notWrapped["receipt"] = base64(ios);
  struct Refused {
    const char* what;
    const char* method;
    Json::Value f;
  };
  // In the changed Amazon receipt the user field is altered along with the text, so the two agree
  // and the old signature is what gives it away. The Google fields carry neither "purchaseToken"
  // nor "amazonUserId".
  const Refused refused[] = {
      {"amazon: no signature", kAmazon, amazonFields(amazon, "", "AMZ.1", "amzn-u1")},
      {"amazon: receipt changed", kAmazon,
       amazonFields(R"({"receiptId":"AMZ.1","productId":")" + kProduct + R"(","userId":"amzn-u2"})",
                    amazonSigned, "AMZ.1", "amzn-u2")},
      {"amazon: another order", kAmazon, amazonFields(amazon, amazonSigned, "AMZ.2", "amzn-u1")},
      {"amazon: another store user", kAmazon, amazonFields(amazon, amazonSigned, "AMZ.1", "amzn-u2")},
      {"ios: another signature", kIOS, iosFields(ios, std::string(64, '0'), "IOS.1")},
      {"ios: another order", kIOS, iosFields(ios, sign(ios), "IOS.2")},
      {"ios: a receipt that wraps nothing", kIOS, notWrapped},
      {"a google receipt sent as amazon's", kAmazon,
       fields(purchase("GPA.60"), sign(purchase("GPA.60")), "GPA.60")},
  };
  for (const Refused& r : refused) {
    const Json::Value answer = world_.ok(r.method, validation("gvb_zp1", r.f));
    EXPECT_EQ(answer["data"]["status"], "failed") << r.what;
    EXPECT_EQ(answer["data"]["final"], true) << r.what;
  }
  EXPECT_FALSE(world_.ledger("gvb_zp1")["exists"].asBool()) << "nothing granted";

  struct Passed {
    const char* method;
    Json::Value f;
  };
  // The same AMZ.1 and IOS.1 that were refused above in spoiled forms must pass now, so a refusal
  // must not use up the transaction.
  const Passed passed[] = {{kAmazon, amazonFields(amazon, amazonSigned, "AMZ.1", "amzn-u1")},
                           {kIOS, iosFields(ios, sign(ios), "IOS.1")}};
  // Running total over both stores: 2000 after the Amazon receipt, 4000 after the iOS one.
  double coins = 0;
  for (const Passed& p : passed) {
    const Json::Value first = world_.ok(p.method, validation("gvb_zp1", p.f));
    ASSERT_EQ(first["data"]["status"], "success") << p.method << toJson(first);
    coins += 2000;
    EXPECT_EQ(first["data"]["balances"]["coins"].asDouble(), coins) << p.method;
    const Json::Value again = world_.ok(p.method, validation("gvb_zp1", p.f));
    EXPECT_EQ(again["data"], first["data"]) << p.method;
    EXPECT_EQ(again["repeated"], true) << p.method;
    // The other player sends it after it was granted, so the transaction is already taken.
    EXPECT_EQ(world_.ok(p.method, validation("gvb_zp2", p.f))["data"]["status"], "failed") << p.method;
    int n = 0;
    const Json::Value ledger = world_.ledger("gvb_zp1");
    // Compared with the method of this receipt, so a grant entered under another store's name
    // would not be counted.
    for (const Json::Value& e : ledger["entries"]) n += e["source"].asString() == p.method;
    EXPECT_EQ(n, 1) << p.method;
  }
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 4000);
  EXPECT_FALSE(world_.ledger("gvb_zp2")["exists"].asBool());
}

// A power pack paid for in money grants the real-money power pack's
// power-ups and takes no coins; a collectible is priced by its "treasures"
// record.
TEST_F(Purchases, APaidPowerPackTakesNoCoinsAndACollectibleIsPricedByItsRecord) {
  const std::string coinsData = purchase("GPA.20");
  // Gives the player a balance first; with an empty ledger, a pack that wrongly charged coins
  // could go unnoticed.
  validate("gvb_zp1", fields(coinsData, sign(coinsData), "GPA.20"));  // 2000 coins
  const std::string powerProduct = "com.corvessa.harlowtidebingo.powerpack01";
  const std::string powerData = purchase("GPA.21", powerProduct);
  const Json::Value power = validate("gvb_zp1", fields(powerData, sign(powerData), "GPA.21", "powerpack01"));
  ASSERT_EQ(power["data"]["status"], "success") << toJson(power);
  EXPECT_EQ(power["data"]["balances"]["coins"].asInt64(), 2000) << "no coins taken for a paid pack";
  EXPECT_EQ(power["data"]["balances"]["powerUps"]["powerItem1"].asInt(), 2);
  EXPECT_EQ(power["data"]["balances"]["powerUps"]["powerItem7"].asInt(), 1);
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 2000);
  EXPECT_NE(world_.stored("gvb_zp1")["powerUps_"]["S"].asString().find("powerItem7"), std::string::npos);

  Json::Value p(Json::arrayValue);
  p.append("gvb_zp1");
  p.append("t_4");  // 500 coins
  p.append("1");
  p.append(Json::Value());
  for (int i = 1; i <= 2; ++i) {
    const Json::Value bought = world_.ok("InGamePurchase.updateCollectibles", p);
    ASSERT_EQ(bought["status"], "success") << toJson(bought);
    // Two purchases at 500 leave 1500 and then 1000, while the count held goes to 1 and then 2.
    EXPECT_EQ(bought["coinBalance"], std::to_string(2000 - 500 * i));
    EXPECT_EQ(bought["collectibles"]["t_4"].asInt(), i);
  }
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 1000);
  EXPECT_NE(world_.stored("gvb_zp1")["collectibles_"]["S"].asString().find("t_4"), std::string::npos);
  Json::Value unknown = p;
  unknown[1] = "no-such-collectible";
  EXPECT_EQ(world_.ok("InGamePurchase.updateCollectibles", unknown)["status"], "failed");
  // The unknown id is refused before any payment, so the balance stays at 1000.
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 1000);
}

// A limited-time offer's pack grants what its sheet's "offer" names: its
// coins and energy into the ledger and its power-ups into the record, the
// bundle stating each.
TEST_F(Purchases, ALimitedOffersPackGrantsItsOffersCoinsEnergyAndPowerUps) {
  const std::string data = purchase("GPA.30", "com.corvessa.harlowtidebingo.springoffer1");
  const Json::Value offer = validate("gvb_zp1", fields(data, sign(data), "GPA.30", "springoffer1"));
  ASSERT_EQ(offer["data"]["status"], "success") << toJson(offer);
  // The bundle states its amounts as text, while the balances below are numbers.
  EXPECT_EQ(offer["data"]["bundle"]["coins"], "2000");
  EXPECT_EQ(offer["data"]["bundle"]["energy"], "5");
  EXPECT_EQ(offer["data"]["bundle"]["powerup"], "2");
  EXPECT_EQ(offer["data"]["balances"]["coins"].asInt64(), 2000);
  EXPECT_EQ(offer["data"]["balances"]["powerUps"]["powerItem1"].asInt(), 2);
  EXPECT_EQ(world_.ledger("gvb_zp1")["coins"].asDouble(), 2000);
  // The answer alone could be right without anything being saved, so the ledger and the stored
  // record are both read back.
  EXPECT_NE(world_.stored("gvb_zp1")["powerUps_"]["S"].asString().find("powerItem1"), std::string::npos);
}

}  // namespace
