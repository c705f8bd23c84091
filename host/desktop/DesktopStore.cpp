/*
 * Simulates in-app billing with products from a JSON file and payments signed by the service at
 * signUrl. A purchase has two halves: pay() records the item as owned and hands the game a signed
 * receipt, and only after the game calls ConsumePurchase does consume() drop the item and report
 * it as purchased. Unconsumed items are kept in the state file, and their receipts are sent again
 * on each product query. Handlers settle shared state under mutex_ and leave the native calls to
 * the worker. products_ is filled before registration and not changed afterwards, so it is read
 * without the lock.
 */
#include "DesktopStore.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Log.h"
#include "framework/InAppNatives.h"
#include "shell/JavaRegistry.h"

namespace host {

namespace {

const char* const kUtilClass = "com/quandor/qndjavalib/QNDUtil";
const char* const kBillingClass = "com/quandor/qndjavalib/QNDInAppBilling";
const char* const kTextSig = "(Ljava/lang/String;)Ljava/lang/String;";

struct Method {
  const char* className;
  const char* name;
  const char* signature;
};
// Lists what the destructor removes, so it must match the constructor's add calls in class, name
// and signature. A method added there without a row here would stay registered with a dangling
// this.
const Method kMethods[] = {
    {kUtilClass, "IsAmazonApp", "()Z"},
    {kBillingClass, "QueryProductDetails", "([Ljava/lang/String;)V"},
    {kBillingClass, "ProductExist", "(Ljava/lang/String;)Z"},
    {kBillingClass, "GetTitle", kTextSig},
    {kBillingClass, "GetDescription", kTextSig},
    {kBillingClass, "GetCurrencyCode", kTextSig},
    {kBillingClass, "GetLocalPrice", kTextSig},
    {kBillingClass, "MakePurchase", "(Ljava/lang/String;)V"},
    {kBillingClass, "ConsumePurchase", "(Ljava/lang/String;)V"},
};

bool parse(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// Writes JSON on one line without indentation. pay() signs this exact text, so the same string has
// to be stored and reported; writing the JSON again could change its bytes and no longer fit the
// signature.
std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, v);
}

// A file that cannot be opened gives an empty string, which parse() rejects, so callers treat
// missing and malformed files alike.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The write callback for curl. It must return the full byte count, since curl takes a different
// number as an error and aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

DesktopStore::DesktopStore(Options options) : options_(std::move(options)) {
  Json::Value list;
  // Entries without a text productId are skipped, and a repeated id keeps the last entry. If the
  // file is unusable, ok_ keeps its earlier value and the methods are still registered, with no
  // products to offer.
  if (parse(readFile(options_.productsFile), list) && list.isArray()) {
    ok_ = true;
    for (const Json::Value& p : list)
      if (p.isObject() && p["productId"].isString())
        products_[p["productId"].asString()] = {p["title"].asString(), p["description"].asString(),
                                                p["price"].asString(), p["currency"].asString()};
  } else {
    engine::log("desktop store: cannot read the products %s", options_.productsFile.c_str());
  }
  // Runs before any method is registered, so load() can fill owned_ and nextOrder_ without the
  // lock.
  load();
  using shell::JavaArgs;
  using shell::JavaRegistry;
  using shell::JavaValue;
  // The member pointer picks which text of the product to return, so one lambda serves four
  // getters. An unknown id gives an empty string.
  auto product = [this](const JavaArgs& a, std::string Product::*field) {
    auto it = products_.find(a[0].text());
    return JavaValue(it == products_.end() ? std::string() : it->second.*field);
  };
  JavaRegistry::add(kUtilClass, "IsAmazonApp", "()Z", [](const JavaArgs&) { return JavaValue(false); });
  JavaRegistry::add(kBillingClass, "QueryProductDetails", "([Ljava/lang/String;)V", [this](const JavaArgs&) {
    // The requested ids are ignored; the whole product file counts as loaded. Then every owned
    // item's receipt is sent again, which lets the game finish a purchase that was paid but not
    // consumed before a restart.
    worker_.post([this] {
      quandor::InAppNativeProductsLoaded();
      std::vector<Owned> again;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the callbacks below run without the lock.
        again = owned_;
      }
      for (const Owned& o : again)
        quandor::InAppNativeGoogleReceipt(o.productId, o.purchaseData, o.signature, "");
    });
    return JavaValue();
  });
  JavaRegistry::add(kBillingClass, "ProductExist", "(Ljava/lang/String;)Z",
                    [this](const JavaArgs& a) { return JavaValue(products_.count(a[0].text()) != 0); });
  JavaRegistry::add(kBillingClass, "GetTitle", kTextSig,
                    [product](const JavaArgs& a) { return product(a, &Product::title); });
  JavaRegistry::add(kBillingClass, "GetDescription", kTextSig,
                    [product](const JavaArgs& a) { return product(a, &Product::description); });
  JavaRegistry::add(kBillingClass, "GetCurrencyCode", kTextSig,
                    [product](const JavaArgs& a) { return product(a, &Product::currency); });
  JavaRegistry::add(kBillingClass, "GetLocalPrice", kTextSig,
                    [product](const JavaArgs& a) { return product(a, &Product::price); });
  JavaRegistry::add(kBillingClass, "MakePurchase", "(Ljava/lang/String;)V", [this](const JavaArgs& a) {
    const std::string id = a[0].text();
    Outcome outcome = Outcome::Pay;
    bool owned = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Each call uses up one scripted outcome, even if the item turns out to be owned. With an
      // empty script the purchase is paid.
      if (!script_.empty()) {
        outcome = script_.front();
        script_.pop_front();
      }
      for (const Owned& o : owned_) owned = owned || o.productId == id;
      if (outcome == Outcome::PendingThenPay && !owned) pending_.push_back(id);
      if (outcome == Outcome::NeverAnswer) ++unanswered_;
    }
    // Ownership outranks the script: an item still waiting to be consumed cannot be bought again.
    // PendingThenPay and NeverAnswer match no branch, so the game hears nothing now; a pending
    // purchase is answered later through payPending().
    if (owned) {
      worker_.post([] { quandor::InAppNativeProductPurchaseFailed("Item already owned"); });
    } else if (outcome == Outcome::Pay) {
      worker_.post([this, id] { pay(id); });
    } else if (outcome == Outcome::Cancel) {
      worker_.post([] { quandor::InAppNativeProductPurchaseCancelled("User canceled"); });
    } else if (outcome == Outcome::Fail) {
      worker_.post([] { quandor::InAppNativeProductPurchaseFailed("Payment declined"); });
    }
    return JavaValue();
  });
  JavaRegistry::add(kBillingClass, "ConsumePurchase", "(Ljava/lang/String;)V", [this](const JavaArgs& a) {
    const std::string id = a[0].text();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // While consumptions are held, the id is only parked, so the item stays owned and the game
      // gets no purchased callback until holdConsumptions(false).
      if (holdConsumptions_) {
        heldConsumptions_.push_back(id);
        engine::log("desktop store: consumption of %s held", id.c_str());
        return JavaValue();
      }
    }
    worker_.post([this, id] { consume(id); });
    return JavaValue();
  });
}

// Methods are removed one by one, so others registered on the same classes remain. This comes
// before the worker stops because the handlers post to it.
DesktopStore::~DesktopStore() {
  for (const Method& m : kMethods) shell::JavaRegistry::remove(m.className, m.name, m.signature);
  worker_.stop();
}

// Replaces whatever is left of the earlier script, whereas scriptNext() adds to its end.
void DesktopStore::script(std::vector<Outcome> outcomes) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.assign(outcomes.begin(), outcomes.end());
}

void DesktopStore::scriptNext(Outcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(outcome);
}

// Turning the hold off queues the parked consumptions in the order they were requested. They are
// swapped out under the lock and posted after it is released, so each runs once.
void DesktopStore::holdConsumptions(bool hold) {
  std::deque<std::string> release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holdConsumptions_ = hold;
    if (!hold) release.swap(heldConsumptions_);
  }
  for (const std::string& id : release) worker_.post([this, id] { consume(id); });
}

// Settles the oldest pending purchase and returns false when none is waiting. True means the
// payment was queued; signing can still fail in pay().
bool DesktopStore::payPending() {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return false;
    id = pending_.front();
    pending_.pop_front();
  }
  worker_.post([this, id] { pay(id); });
  return true;
}

int DesktopStore::unanswered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unanswered_;
}

std::vector<std::string> DesktopStore::owned() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> ids;
  for (const Owned& o : owned_) ids.push_back(o.productId);
  return ids;
}

// Counts payments made by this object only. save() does not write the counts, so items loaded from
// the state file are not included.
int DesktopStore::paidCount(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = paid_.find(id);
  return it == paid_.end() ? 0 : it->second;
}

int DesktopStore::consumedCount(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = consumed_.find(id);
  return it == consumed_.end() ? 0 : it->second;
}

// Held consumptions and pending or unanswered purchases are not in the queue, so the store can be
// idle while they are outstanding.
bool DesktopStore::waitIdle(int timeoutMs) const { return worker_.waitIdle(timeoutMs); }

// Runs on the worker. The lock is taken twice, for the order number and for the record, and is
// free during the signing request between them.
void DesktopStore::pay(const std::string& productId) {
  Json::Value purchase;
  long long order = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    order = nextOrder_++;
  }
  const long long now = static_cast<long long>(std::time(nullptr));
  // The counter keeps ids distinct within one second: time 1700000000 and order 7 give
  // "DESK.1700000000.7".
  purchase["orderId"] = "DESK." + std::to_string(now) + "." + std::to_string(order);
  purchase["packageName"] = options_.packageName;
  purchase["productId"] = productId;
  // In milliseconds: 1700000000 seconds becomes 1700000000000. The cast comes before the
  // multiplication so that it is done in 64 bits.
  purchase["purchaseTime"] = static_cast<Json::Int64>(now) * 1000;
  purchase["purchaseToken"] = "token." + std::to_string(now) + "." + std::to_string(order);
  const std::string data = compact(purchase);
  std::string signature;
  // Without a signature nothing is recorded as owned. The order number is used up all the same, so
  // the sequence may have gaps.
  if (!sign(data, signature)) {
    quandor::InAppNativeProductPurchaseFailed("Payment could not be signed");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    owned_.push_back({productId, data, signature});
    ++paid_[productId];
    // Saved before the receipt goes out, so a restart after this point can send the same receipt
    // again.
    save();
  }
  engine::log("desktop store: paid %s order %s", productId.c_str(), purchase["orderId"].asCString());
  quandor::InAppNativeGoogleReceipt(productId, data, signature, "");
}

// Removes one matching entry and saves under the same lock. Consuming an id that is not owned does
// nothing and sends no callback, so a repeated request is not reported as a second purchase.
void DesktopStore::consume(const std::string& productId) {
  bool removed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
      if (it->productId == productId) {
        owned_.erase(it);
        removed = true;
        ++consumed_[productId];
        save();
        break;
      }
  }
  if (!removed) return;
  engine::log("desktop store: consumed %s", productId.c_str());
  quandor::InAppNativeProductPurchased(productId);
}

// Posts the text to the signing service and waits for the answer, so call it without holding
// mutex_. The signature argument is set only on success.
bool DesktopStore::sign(const std::string& data, std::string& signature) const {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Json::Value body;
  body["data"] = data;
  const std::string request = compact(body);
  std::string reply;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, options_.signUrl.c_str());
  // curl keeps this pointer and does not copy the body, so request must live until the transfer
  // ends. The header list likewise is freed only afterwards.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  // Keeps curl from using signals for time-outs, which is needed because this runs on a worker
  // thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  Json::Value answer;
  if (rc != CURLE_OK || status != 200 || !parse(reply, answer) || !answer["signature"].isString()) {
    engine::log("desktop store: the store service did not sign the payment");
    return false;
  }
  signature = answer["signature"].asString();
  return true;
}

// The caller must hold mutex_, as the state is read without locking here.
void DesktopStore::save() {
  Json::Value state;
  state["nextOrder"] = static_cast<Json::Int64>(nextOrder_);
  state["owned"] = Json::Value(Json::arrayValue);
  for (const Owned& o : owned_) {
    Json::Value e;
    e["productId"] = o.productId;
    e["purchaseData"] = o.purchaseData;
    e["signature"] = o.signature;
    state["owned"].append(e);
  }
  // The new state goes to a side file that then replaces the old one, so a failed write leaves the
  // previous state in place. The inner block closes the stream before the rename.
  const std::string tmp = options_.stateFile + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << compact(state);
    if (!out) {
      engine::log("desktop store: cannot write %s", tmp.c_str());
      return;
    }
  }
  if (std::rename(tmp.c_str(), options_.stateFile.c_str()) != 0)
    engine::log("desktop store: cannot replace %s", options_.stateFile.c_str());
}

// A missing or malformed file leaves the store with nothing owned and the initial order number.
void DesktopStore::load() {
  Json::Value state;
  if (!parse(readFile(options_.stateFile), state) || !state.isObject()) return;
  // Continuing the saved count keeps order numbers from starting over after a restart.
  if (state["nextOrder"].isIntegral()) nextOrder_ = state["nextOrder"].asInt64();
  for (const Json::Value& e : state["owned"])
    if (e.isObject() && e["productId"].isString())
      owned_.push_back({e["productId"].asString(), e["purchaseData"].asString(), e["signature"].asString()});
}

}  // namespace host
