// Scripted stand-ins for the Java shell's classes on the in-process registry
// (shell/JavaRegistry.h), and thin presets of the shell's service classes.
//
// A JavaFake registers handlers for methods of one class, records every call
// of them with its arguments and returns scripted values. A method with
// answers also replies later, as the Java side does through the natives: each
// call takes the next scripted outcome and, from the fake's own worker thread,
// runs the answer given for it with the call's arguments. The answers are
// plain functions (typically the natives' C++ functions, which post
// notifications the main thread then delivers).
//
// Header-only because it needs the shell. Every member is thread-safe; the
// handlers run on whichever thread calls the bridge.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace testsupport {

// A static Java method: its name and JNI signature.
struct JavaMethod {
  const char* name;
  const char* signature;
};

// How a call with answers is answered. Pending holds it until answerPending().
enum class JavaOutcome { Success, Cancel, Pending, Failure };

// The answers of a method, one per outcome; an empty one answers nothing.
struct JavaAnswers {
  std::function<void(const shell::JavaArgs&)> success;
  std::function<void(const shell::JavaArgs&)> cancel;
  std::function<void(const shell::JavaArgs&)> failure;
};

class JavaFake {
 public:
  // Uses the registry as the bridge's backend and starts the worker thread.
  explicit JavaFake(std::string className) : state_(std::make_shared<State>()) {
    state_->className = std::move(className);
    shell::useJavaRegistry();
    worker_ = std::thread([s = state_] { s->run(); });
  }
  // Removes the methods it registered, then stops the worker: answers that
  // have not started yet are dropped, one under way is waited for.
  ~JavaFake() {
    for (const auto& [name, signature] : registered_)
      shell::JavaRegistry::remove(className(), name, signature);
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->stopping = true;
    }
    state_->wake.notify_all();
    worker_.join();
  }
  JavaFake(const JavaFake&) = delete;
  JavaFake& operator=(const JavaFake&) = delete;

  const std::string& className() const { return state_->className; }

  // Registers (or replaces) a method whose calls return result (the
  // signature's default when result is empty). A signature the bridge does
  // not support fails the test.
  void returns(JavaMethod m, shell::JavaValue result = {}) {
    handles(m, [result](const shell::JavaArgs&) { return result; });
  }
  // The same with the result computed from the call's arguments.
  void handles(JavaMethod m, shell::JavaHandler handler) {
    std::shared_ptr<State> s = state_;
    const std::string name = m.name;
    add(m, [s, name, handler = std::move(handler)](const shell::JavaArgs& args) {
      s->record(name, args);
      return handler(args);
    });
  }
  // Registers (or replaces) a method that returns result at once and answers
  // later: each call takes the next outcome of the method's script (Success
  // once the script is used up) and the matching answer runs on the worker
  // thread with the call's arguments; a Pending call waits for answerPending().
  void answers(JavaMethod m, JavaAnswers answers, shell::JavaValue result = {}) {
    std::shared_ptr<State> s = state_;
    const std::string name = m.name;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->answers[name] = std::move(answers);
    }
    add(m, [s, name, result](const shell::JavaArgs& args) {
      s->record(name, args);
      s->answer(name, s->nextOutcome(name), args);
      return result;
    });
  }
  // The outcomes of the next calls of a method with answers, in order
  // (replacing what is left of its script).
  void script(const std::string& method, std::vector<JavaOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->scripts[method] = std::deque<JavaOutcome>(outcomes.begin(), outcomes.end());
  }
  // Answers the oldest pending call of a method with outcome (not Pending);
  // false when none is pending.
  bool answerPending(const std::string& method, JavaOutcome outcome) {
    shell::JavaArgs args;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      auto& queue = state_->pending[method];
      if (queue.empty()) return false;
      args = queue.front();
      queue.pop_front();
    }
    state_->answer(method, outcome, args);
    return true;
  }
  std::size_t pendingCount(const std::string& method) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->pending.find(method);
    return it == state_->pending.end() ? 0 : it->second.size();
  }

  // Runs fn on the worker thread after everything already queued there.
  void post(std::function<void()> fn) { state_->post(std::move(fn)); }
  // Waits, without pumping, until the worker has run everything posted so far
  // (true) or the scaled time-out passes (false).
  bool waitIdle(int timeoutMs = 10000) {
    return waitUntil(
        [this] {
          std::lock_guard<std::mutex> lock(state_->mutex);
          return state_->queue.empty() && !state_->busy;
        },
        timeoutMs);
  }

  // The calls of this fake's methods, oldest first.
  std::vector<std::pair<std::string, shell::JavaArgs>> calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
  }
  // The arguments of each call of one method, oldest first.
  std::vector<shell::JavaArgs> callsOf(const std::string& method) const {
    std::vector<shell::JavaArgs> out;
    for (const auto& [name, args] : calls())
      if (name == method) out.push_back(args);
    return out;
  }
  std::size_t count(const std::string& method) const { return callsOf(method).size(); }
  // Waits, without pumping, until a method has been called n times in all.
  bool waitForCalls(const std::string& method, std::size_t n = 1, int timeoutMs = 10000) const {
    return waitUntil([&] { return count(method) >= n; }, timeoutMs);
  }
  void clearCalls() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->calls.clear();
  }

 private:
  // What the handlers share with the fake; they hold it, so a handler that a
  // caller is still running after the fake went away finds it alive.
  struct State {
    std::string className;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::pair<std::string, shell::JavaArgs>> calls;
    std::map<std::string, JavaAnswers> answers;
    std::map<std::string, std::deque<JavaOutcome>> scripts;
    std::map<std::string, std::deque<shell::JavaArgs>> pending;
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool stopping = false;

    void record(const std::string& method, const shell::JavaArgs& args) {
      std::lock_guard<std::mutex> lock(mutex);
      calls.emplace_back(method, args);
    }
    JavaOutcome nextOutcome(const std::string& method) {
      std::lock_guard<std::mutex> lock(mutex);
      auto& script = scripts[method];
      if (script.empty()) return JavaOutcome::Success;
      const JavaOutcome o = script.front();
      script.pop_front();
      return o;
    }
    void answer(const std::string& method, JavaOutcome outcome, const shell::JavaArgs& args) {
      std::function<void(const shell::JavaArgs&)> fn;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (outcome == JavaOutcome::Pending) {
          pending[method].push_back(args);
          return;
        }
        const JavaAnswers& a = answers[method];
        fn = outcome == JavaOutcome::Success  ? a.success
             : outcome == JavaOutcome::Cancel ? a.cancel
                                              : a.failure;
      }
      if (fn) post([fn, args] { fn(args); });
    }
    void post(std::function<void()> fn) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
        queue.push_back(std::move(fn));
      }
      wake.notify_all();
    }
    void run() {
      std::unique_lock<std::mutex> lock(mutex);
      while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        std::function<void()> fn = std::move(queue.front());
        queue.pop_front();
        busy = true;
        lock.unlock();
        fn();
        lock.lock();
        busy = false;
      }
    }
  };

  void add(JavaMethod m, shell::JavaHandler handler) {
    EXPECT_TRUE(shell::JavaRegistry::add(className(), m.name, m.signature, std::move(handler)))
        << className() << "." << m.name << " " << m.signature;
    registered_.emplace_back(m.name, m.signature);
  }

  std::shared_ptr<State> state_;
  std::vector<std::pair<std::string, std::string>> registered_;  // main thread (the test's)
  std::thread worker_;
};

// The shell's service classes with their methods registered (each returning
// its default until a test scripts it); a test adds answers for what it needs.

// Store billing: the utility class that tells the store apart, and the store's
// billing class (Google, or Amazon when isAmazon).
struct BillingFake {
  static constexpr char kUtilClass[] = "com/quandor/qndjavalib/QNDUtil";
  static constexpr char kGoogleClass[] = "com/quandor/qndjavalib/QNDInAppBilling";
  static constexpr char kAmazonClass[] = "com/quandor/qndjavalib/AmazonInAppBilling";
  static constexpr JavaMethod kIsAmazonApp{"IsAmazonApp", "()Z"};
  static constexpr JavaMethod kQueryProductDetails{"QueryProductDetails", "([Ljava/lang/String;)V"};
  static constexpr JavaMethod kProductExist{"ProductExist", "(Ljava/lang/String;)Z"};
  static constexpr JavaMethod kGetTitle{"GetTitle", "(Ljava/lang/String;)Ljava/lang/String;"};
  static constexpr JavaMethod kGetDescription{"GetDescription", "(Ljava/lang/String;)Ljava/lang/String;"};
  static constexpr JavaMethod kGetCurrencyCode{"GetCurrencyCode", "(Ljava/lang/String;)Ljava/lang/String;"};
  static constexpr JavaMethod kGetLocalPrice{"GetLocalPrice", "(Ljava/lang/String;)Ljava/lang/String;"};
  static constexpr JavaMethod kMakePurchase{"MakePurchase", "(Ljava/lang/String;)V"};
  static constexpr JavaMethod kConsumePurchase{"ConsumePurchase", "(Ljava/lang/String;)V"};

  explicit BillingFake(bool isAmazon = false)
      : util(kUtilClass), store(isAmazon ? kAmazonClass : kGoogleClass) {
    util.returns(kIsAmazonApp, isAmazon);
    for (JavaMethod m : {kQueryProductDetails, kProductExist, kGetTitle, kGetDescription, kGetCurrencyCode,
                         kGetLocalPrice, kMakePurchase, kConsumePurchase})
      store.returns(m);
  }
  JavaFake util;
  JavaFake store;
};

// The social network's manager.
struct SocialFake : JavaFake {
  static constexpr char kClass[] = "com/quandor/qndjavalib/ZPFacebookManager";
  static constexpr JavaMethod kIsLoggedIn{"IsLoggedIn", "()Z"};
  static constexpr JavaMethod kOpenSession{"OpenSessionWithAllowLoginUI", "(Z)Z"};
  static constexpr JavaMethod kCloseSession{"CloseSession", "()V"};
  static constexpr JavaMethod kPopulateUserDetails{"PopulateUserDetails", "()V"};
  static constexpr JavaMethod kPopulateFriendsDetails{"PopulateFriendsDetails", "()V"};
  static constexpr JavaMethod kInvite{"Invite", "(Ljava/lang/String;)V"};
  static constexpr JavaMethod kGetAllAppRequests{"GetAllAppRequests", "()V"};

  SocialFake() : JavaFake(kClass) {
    for (JavaMethod m : {kIsLoggedIn, kOpenSession, kCloseSession, kPopulateUserDetails,
                         kPopulateFriendsDetails, kInvite, kGetAllAppRequests})
      returns(m);
  }
};

// Advertising, the offer wall and the device services.
struct AdvertisingFake {
  static constexpr char kTapjoyClass[] = "com/corvessa/harlowtidebingo/TapjoyManager";
  static constexpr char kAppLovinClass[] = "com/corvessa/harlowtidebingo/AppLovinManager";
  static constexpr char kAdColonyClass[] = "com/corvessa/harlowtidebingo/AdColonyManager";
  static constexpr char kMiscClass[] = "com/corvessa/harlowtidebingo/MiscManager";
  static constexpr JavaMethod kLaunchOfferWall{"LaunchOfferWall", "()V"};
  static constexpr JavaMethod kGetTapPoints{"GetTapPoints", "()V"};
  static constexpr JavaMethod kDisplayInterstitial{"DisplayInterstitial", "()V"};
  static constexpr JavaMethod kDisplayAd{"DisplayAd", "()V"};
  static constexpr JavaMethod kGetDeviceID{"GetDeviceID", "()Ljava/lang/String;"};

  AdvertisingFake()
      : tapjoy(kTapjoyClass), appLovin(kAppLovinClass), adColony(kAdColonyClass), misc(kMiscClass) {
    tapjoy.returns(kLaunchOfferWall);
    tapjoy.returns(kGetTapPoints);
    appLovin.returns(kDisplayInterstitial);
    adColony.returns(kDisplayAd);
    misc.returns(kGetDeviceID);
  }
  JavaFake tapjoy;
  JavaFake appLovin;
  JavaFake adColony;
  JavaFake misc;
};

// The analytics SDKs: the publisher's and the game's event services, the
// attribution service, the in-house events service and the social network's
// app events. They only record (text results are "").
struct AnalyticsFake {
  static constexpr char kPublisherFlurryClass[] = "com/quandor/qndjavalib/ZPFlurryManager";
  static constexpr char kGameFlurryClass[] = "com/corvessa/harlowtidebingo/FlurryManager";
  static constexpr char kAdjustClass[] = "com/quandor/qndjavalib/ZPAdjustManager";
  static constexpr char kKontagentClass[] = "com/quandor/qndjavalib/ZPKontagentManager";
  static constexpr char kSocialClass[] = "com/quandor/qndjavalib/ZPFacebookManager";
  static constexpr JavaMethod kStartSession{"StartSession", "()V"};
  static constexpr JavaMethod kSetUserID{"SetUserID", "(Ljava/lang/String;)V"};
  static constexpr JavaMethod kLogRevenueEvent{"LogRevenueEvent", "(Ljava/lang/String;D)V"};
  static constexpr JavaMethod kLogEconomyEvent{"LogEconomyEvent", "(Ljava/lang/String;Ljava/lang/String;D)V"};
  static constexpr JavaMethod kLogCustomEvent{"LogCustomEvent",
                                              "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V"};
  static constexpr JavaMethod kTrackRevenue{"TrackRevenue", "(F)V"};
  static constexpr JavaMethod kTrackEvent{"TrackEvent", "(Ljava/lang/String;)V"};
  static constexpr JavaMethod kTrackRevenueWithEvent{"TrackRevenueWithEvent", "(FLjava/lang/String;)V"};
  static constexpr JavaMethod kSetAPIKey{"SetAPIKey", "(Ljava/lang/String;)V"};
  static constexpr JavaMethod kGetAPIKey{"GetAPIKey", "()Ljava/lang/String;"};
  static constexpr JavaMethod kGetSenderId{"GetSenderId", "()Ljava/lang/String;"};
  static constexpr JavaMethod kStartProductionSession{"StartProductionSession", "()V"};
  static constexpr JavaMethod kStartTestSession{"StartTestSession", "()V"};
  static constexpr JavaMethod kStopSession{"StopSession", "()V"};
  static constexpr JavaMethod kLogEvent{"LogEvent",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                                        "String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
  static constexpr JavaMethod kFbLogPurchase{"FbLogPurchase", "(DLjava/lang/String;Ljava/lang/String;)V"};
  static constexpr JavaMethod kFbLogEvent{"FbLogEvent",
                                          "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V"};

  AnalyticsFake()
      : publisherFlurry(kPublisherFlurryClass),
        gameFlurry(kGameFlurryClass),
        adjust(kAdjustClass),
        kontagent(kKontagentClass),
        social(kSocialClass) {
    for (JavaMethod m : {kStartSession, kSetUserID, kLogRevenueEvent, kLogEconomyEvent, kLogCustomEvent})
      publisherFlurry.returns(m);
    gameFlurry.returns(kLogRevenueEvent);
    for (JavaMethod m : {kStartSession, kTrackRevenue, kTrackEvent, kTrackRevenueWithEvent})
      adjust.returns(m);
    for (JavaMethod m : {kSetAPIKey, kGetAPIKey, kGetSenderId, kStartProductionSession, kStartTestSession,
                         kStopSession, kLogEvent})
      kontagent.returns(m);
    for (JavaMethod m : {kFbLogPurchase, kFbLogEvent}) social.returns(m);
  }
  JavaFake publisherFlurry;
  JavaFake gameFlurry;
  JavaFake adjust;
  JavaFake kontagent;
  JavaFake social;
};

}  // namespace testsupport
