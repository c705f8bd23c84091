// Real-money purchases on loopback: the whole road (the desktop store
// stand-in pays and has the payment signed, the billing bridge, the
// publisher's and the game's in-app managers, the backend's validator, the
// consumption and the credit into the player's record) against the validator
// alone (the same validation call made directly over JSON-RPC with receipts
// signed beforehand), in one run, with the ratio of their rates. The road's
// extra cost is the signing, the store's thread, the hops to the main thread
// and the consumption.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "PurchaseRoad.h"
#include "engine/Log.h"
#include "framework/Base64.h"

namespace {

using Clock = std::chrono::steady_clock;

// The purchase road's test bed, set up once for the program.
class Road : public purchasetest::PurchaseRoad {
 public:
  void TestBody() override {}
  void up() { SetUp(); }
  void down() { TearDown(); }

  // One purchase of the coin pack until it is credited and the bridge is
  // idle again; false when it does not come to that within 20 s.
  bool buyOne() {
    const int before = outcomes_.completed;
    gvb::GVBInAppManager::GetInstance()->BuyProduct(pack("coinpack1"));
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      testsupport::deliver();
      if (outcomes_.completed > before && bridge()->getState() == quandor::InAppHelper::kIdle) return true;
      std::this_thread::yield();
    }
    return false;
  }
  testsupport::LocalWorld& world() { return *world_; }
  std::string playerId() const { return player(); }
  int grantCount() { return grants(); }

 private:
  purchasetest::Outcomes outcomes_;
};

Road* road = nullptr;

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::string compact(const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  return Json::writeString(w, v);
}

// POSTs a JSON body on a connection of its own, as the game's client does;
// the reply, or "" on failure.
class Poster {
 public:
  Poster() : curl_(curl_easy_init()) {
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json");
  }
  ~Poster() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  std::string post(const std::string& url, const std::string& body) {
    std::string reply;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    if (curl_easy_perform(curl_) != CURLE_OK) return "";
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? reply : "";
  }

 private:
  CURL* curl_;
  curl_slist* headers_;
};

// A signed receipt of a new order, as the store's payment makes it.
struct Receipt {
  std::string order, data, signature;
};

Receipt signedReceipt(Poster& poster, long long n) {
  Receipt r;
  r.order = "BENCH." + std::to_string(n);
  Json::Value purchase;
  purchase["orderId"] = r.order;
  purchase["packageName"] = "com.corvessa.harlowtidebingo";
  purchase["productId"] = "com.corvessa.harlowtidebingo.coinpack1";
  purchase["purchaseToken"] = "bench." + std::to_string(n);
  r.data = compact(purchase);
  Json::Value body;
  body["data"] = r.data;
  Json::Value answer;
  std::istringstream in(poster.post(road->world().baseUrl() + "/store/sign", compact(body)));
  Json::CharReaderBuilder b;
  std::string errors;
  if (Json::parseFromStream(b, in, &answer, &errors)) r.signature = answer["signature"].asString();
  return r;
}

// The validation call the publisher makes, straight to the backend.
bool validate(Poster& poster, const Receipt& r, long long id) {
  Json::Value fields;
  fields["itemId"] = "coinpack1";
  fields["transactionID"] = r.order;
  fields["responseData"] =
      quandor::base64_encode(reinterpret_cast<const unsigned char*>(r.data.data()), r.data.size());
  fields["signature"] = r.signature;
  Json::Value call;
  call["jsonrpc"] = "2.0";
  call["id"] = static_cast<Json::Int64>(id);
  call["method"] = "InappPurchase.validateGPInAppPurchase";
  call["params"].append(road->playerId());
  call["params"].append(fields);
  const std::string reply = poster.post(road->world().backendUrl(), compact(call));
  return reply.find("\"success\"") != std::string::npos;
}

void BM_WholeRoad(benchmark::State& state) {
  for (auto _ : state)
    if (!road->buyOne()) {
      state.SkipWithError("a purchase was not credited");
      break;
    }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeRoad)->Unit(benchmark::kMillisecond);

void BM_ValidatorAlone(benchmark::State& state) {
  static long long next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Receipt r;
    {
      Poster signer;
      r = signedReceipt(signer, ++next);
    }
    state.ResumeTiming();
    Poster poster;
    if (r.signature.empty() || !validate(poster, r, next)) {
      state.SkipWithError("a validation did not succeed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidatorAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  road = new Road();
  road->up();
  // Each purchase logs its way along the road; the figures are the output.
  engine::LogSink quiet = engine::setLogSink([](const std::string&) {});
  benchmark::Initialize(&argc, argv);
  benchsupport::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double whole = reporter.seconds["BM_WholeRoad"], alone = reporter.seconds["BM_ValidatorAlone"];
  if (whole > 0 && alone > 0) {
    // The figures are milliseconds per iteration.
    std::printf("purchase: whole road %.1f purchases/s, validator alone %.1f validations/s\n", 1000 / whole,
                1000 / alone);
    std::printf("purchase: ratio whole road / validator alone (time per purchase) = %.2f\n", whole / alone);
  }
  engine::setLogSink(quiet);
  std::printf("purchase: grants in the ledger %d\n", road->grantCount());
  road->down();
  delete road;
  curl_global_cleanup();
  return 0;
}
