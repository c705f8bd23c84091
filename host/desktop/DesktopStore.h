// The desktop stand-in of the platform store: the Google billing class
// ("com/quandor/qndjavalib/QNDInAppBilling") and the utility class's
// "IsAmazonApp" (false) on the in-process Java registry.
//
// Products come from a fixture (a JSON array of {productId, title,
// description, price, currency}). Every answer comes from the store's own
// worker thread through the billing natives' plain functions, as the Java
// side answers: a product query answers "loaded" and then delivers again
// every purchase that is owned and not yet consumed; a purchase is answered
// by its scripted outcome; a consumption removes the owned purchase and
// answers "purchased". A paid purchase is signed by the store service
// (POST signUrl {"data": purchase data}); a payment that cannot be signed
// fails. Owned purchases are kept in the store's own file (stateFile, written
// whole to a temporary file and renamed), so a purchase paid and not consumed
// is delivered again at the next start. A product that is owned cannot be
// bought again until it is consumed ("Item already owned"). Each payment and
// consumption is logged ("desktop store: paid P order O", "desktop store:
// consumed P") once it is in the file, before the game hears of it.
//
// Threads: the registry's handlers run on the caller's thread (the game's
// main thread) and only queue work; every member is thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WorkerQueue.h"

namespace host {

class DesktopStore {
 public:
  enum class Outcome { Pay, Cancel, Fail, PendingThenPay, NeverAnswer };

  struct Options {
    std::string productsFile;
    std::string stateFile;
    std::string signUrl;
    std::string packageName = "com.corvessa.harlowtidebingo";
  };

  // Reads the fixture and the owned purchases, registers the methods and
  // starts the worker. ok() tells whether the fixture could be read.
  explicit DesktopStore(Options options);
  // Removes the methods, then stops the worker (work not started is dropped).
  ~DesktopStore();
  DesktopStore(const DesktopStore&) = delete;
  DesktopStore& operator=(const DesktopStore&) = delete;

  bool ok() const { return ok_; }

  // The outcomes of the next purchases, in order (Pay once used up).
  void script(std::vector<Outcome> outcomes);
  // One more outcome after those scripted.
  void scriptNext(Outcome outcome);
  // True: consumptions asked for from now on are held, unanswered, and the
  // purchase stays owned; false: the held ones are done, oldest first, and
  // none is held any more.
  void holdConsumptions(bool hold);
  // Pays the oldest purchase held by PendingThenPay; false when none waits.
  bool payPending();
  // The purchases made so far whose answer never came (NeverAnswer).
  int unanswered() const;

  // Product ids owned and not consumed, oldest first.
  std::vector<std::string> owned() const;
  // How many purchases of a product were paid / consumed since start.
  int paidCount(const std::string& productId) const;
  int consumedCount(const std::string& productId) const;
  // Waits until the worker has nothing queued or running; false on time-out.
  bool waitIdle(int timeoutMs = 10000) const;

 private:
  struct Product {
    std::string title, description, price, currency;
  };
  struct Owned {
    std::string productId, purchaseData, signature;
  };

  void pay(const std::string& productId);
  void consume(const std::string& productId);
  void save();  // with mutex_ held
  void load();
  bool sign(const std::string& data, std::string& signature) const;

  Options options_;
  bool ok_ = false;
  std::map<std::string, Product> products_;
  mutable std::mutex mutex_;
  std::vector<Owned> owned_;
  std::deque<Outcome> script_;
  std::deque<std::string> pending_;
  bool holdConsumptions_ = false;
  std::deque<std::string> heldConsumptions_;
  int unanswered_ = 0;
  long long nextOrder_ = 1;
  std::map<std::string, int> paid_, consumed_;
  WorkerQueue worker_;  // last
};

}  // namespace host
