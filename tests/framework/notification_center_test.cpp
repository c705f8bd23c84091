// test-labels: threading
#include "framework/QNDNotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/ThreadCheck.h"

namespace {

using quandor::QNDNotificationCenter;
using quandor::QNDNotificationObject;

// Exercises the shared notification centre from registration through posting to delivery. A post
// puts a notification in the centre's queue, and ProcessFiredNotifications later hands it to the
// observers of its name on the main thread. Observers write what they receive into the fixture's
// calls_ list, so comparing that list checks both who was called and in what order. The centre
// outlives a single test, so the fixture removes its registrations and empties the queue before it
// lets go of its observers.
QNDNotificationCenter& centre() { return *QNDNotificationCenter::sharedNotificationCenter(); }

// Text of a delivered object: the string's text, "null" or "?".
std::string describe(engine::Object* o) {
  // Null is tested first because a dynamic_cast of null also gives null, which would make a
  // missing object look like one of an unexpected type.
  if (!o) return "null";
  if (auto* s = dynamic_cast<engine::String*>(o)) return s->text();
  return "?";
}

// A target that records each call as "<tag>.<handler>:<object>" into a shared list,
// and can run an extra action from inside its callback.
struct Observer : engine::Object {
  // The list is borrowed, not owned, so it must outlive the observer. The fixture passes its own
  // calls_.
  Observer(std::string t, std::vector<std::string>* out) : tag(std::move(t)), calls(out) {}
  void first(engine::Object* o) {
    // The call is recorded before the action runs, so an action that changes registrations or
    // posts cannot hide the call that triggered it.
    calls->push_back(tag + ".first:" + describe(o));
    if (action) action(o);
  }
  // Runs no action. A registration made with this handler can therefore be told from one made with
  // first, and never sets off a second change.
  void second(engine::Object* o) { calls->push_back(tag + ".second:" + describe(o)); }
  std::string tag;
  std::vector<std::string>* calls;
  std::function<void(engine::Object*)> action;
};

const engine::ObjectHandler kFirst = ENGINE_OBJECT_HANDLER(Observer::first);
const engine::ObjectHandler kSecond = ENGINE_OBJECT_HANDLER(Observer::second);

// Counts destructions.
struct Probe : engine::Object {
  // The counter belongs to the test and is written by the destructor, so it must live until the
  // last reference to the probe is gone.
  explicit Probe(std::atomic<int>* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  std::atomic<int>* deaths_;
};

class NotificationCentre : public ::testing::Test {
 protected:
  void SetUp() override {
    // Delivery works only on the thread marked as main, so the thread that runs the test is marked
    // before the first delivery.
    engine::markMainThread();
    centre().ProcessFiredNotifications();  // nothing left over from another test
  }
  void TearDown() override {
    // Registrations go before the queue is emptied, so leftover notifications find none of this
    // test's observers, and the observers are released last. A pair can stand here twice or be
    // removed by the test already, as with a and Reg.one, so removal must accept a pair that is no
    // longer registered.
    for (auto& [target, name] : registered_) centre().removeObserver(target, name);
    centre().ProcessFiredNotifications();
    for (Observer* r : owned_) r->release();
  }
  // The fixture keeps the reference that new gives and releases it in TearDown, so a test must not
  // release a recorder itself.
  Observer* recorder(const std::string& tag) {
    owned_.push_back(new Observer(tag, &calls_));
    return owned_.back();
  }
  // Registers and notes the pair for TearDown. The handler is not noted because removal goes by
  // target and name alone.
  void observe(Observer* r, engine::ObjectHandler h, const std::string& name, engine::Object* def = nullptr) {
    centre().addObserver(r, h, name, def);
    registered_.emplace_back(r, name);
  }
  static engine::String* text(const char* t) { return engine::String::create(t); }

  testsupport::LogCapture quiet_;  // each delivery logs a line; keep them off the console
  std::vector<std::string> calls_;
  std::vector<Observer*> owned_;
  std::vector<std::pair<Observer*, std::string>> registered_;
};

TEST_F(NotificationCentre, RegistrationRules) {
  Observer* a = recorder("a");
  Observer* b = recorder("b");
  auto* defA = text("defA");
  auto* defOther = text("defOther");
  observe(a, kFirst, "Reg.one", defA);
  observe(a, kSecond, "Reg.one", defOther);  // ignored: a already observes Reg.one
  observe(b, kFirst, "Reg.one");
  observe(a, kSecond, "Reg.two");
  // Posted without an object: a gets defA, the default from its registration, while b registered
  // without a default and gets null.
  centre().postNotification("Reg.one", false);
  // A posted object is passed on as it is, here through a's second handler, which Reg.two accepts
  // because a's earlier registration was for another name.
  centre().postNotification("Reg.two", text("x"), false);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_, (std::vector<std::string>{"a.first:defA", "b.first:null", "a.second:x"}));

  // Removing a from one name leaves its other name and the other target.
  calls_.clear();
  centre().removeObserver(a, "Reg.one");
  centre().postNotification("Reg.one", text("y"), false);
  centre().postNotification("Reg.two", text("z"), false);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_, (std::vector<std::string>{"b.first:y", "a.second:z"}));

  // Registering again after removal counts as new: a now comes after b.
  calls_.clear();
  // The same handler was ignored for Reg.one above while a's first registration stood. Now it
  // counts, and the old default defA is gone too, so a receives null.
  observe(a, kSecond, "Reg.one");
  centre().postNotification("Reg.one", false);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_, (std::vector<std::string>{"b.first:null", "a.second:null"}));
}

TEST_F(NotificationCentre, NamesAreExactAndUnobservedNamesAreDropped) {
  Observer* a = recorder("a");
  observe(a, kFirst, "Exact.Name");
  std::atomic<int> deaths{0};
  auto* probe = new Probe(&deaths);
  // The first name differs from the registered one in letter case, the second in a trailing space,
  // and the third has no observer at all.
  centre().postNotification("exact.name", probe, false);
  centre().postNotification("Exact.Name ", probe, false);
  centre().postNotification("Nobody.Listens", probe, false);
  // The test gives up its own reference, so the probe can die only when nothing from the three
  // posts holds it any longer.
  probe->release();
  centre().ProcessFiredNotifications();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(deaths, 1);  // dropped notifications let go of their object
}

TEST_F(NotificationCentre, PostedObjectIsKeptUntilDeliveredThenReleased) {
  std::atomic<int> deaths{0};
  auto* probe = new Probe(&deaths);
  // Stays -1 if the callback never runs. It becomes 0 if the probe is dead or another object
  // arrives, and 1 if the living probe itself is delivered.
  int seenAlive = -1;
  Observer* a = recorder("a");
  a->action = [&](engine::Object* o) { seenAlive = deaths.load() == 0 && o == probe; };
  observe(a, kFirst, "Keep.Object");
  centre().postNotification("Keep.Object", probe, false);
  probe->release();  // the poster lets go at once
  EXPECT_EQ(deaths, 0);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(seenAlive, 1);
  EXPECT_EQ(deaths, 1);
}

TEST_F(NotificationCentre, PostDuringDeliveryWaitsForNextDelivery) {
  Observer* a = recorder("a");
  Observer* b = recorder("b");
  observe(b, kFirst, "During.Second");
  // The second post uses the name being delivered. If a running delivery also took new entries,
  // this callback would feed itself without end.
  a->action = [](engine::Object*) {
    centre().postNotification("During.Second", engine::String::create("late"), false);
    centre().postNotification("During.First", engine::String::create("again"), false);
  };
  observe(a, kFirst, "During.First");
  centre().postNotification("During.First", text("one"), false);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_, (std::vector<std::string>{"a.first:one"}));
  // Left in place, the action would run again for "again" and queue two more notifications.
  a->action = nullptr;
  centre().ProcessFiredNotifications();
  // The list was not cleared, so it holds both deliveries. "late" comes before "again" because it
  // was posted first, whatever the order of registration.
  EXPECT_EQ(calls_, (std::vector<std::string>{"a.first:one", "b.first:late", "a.first:again"}));
}

// Changes made to a name's registrations by a callback while that name is
// being delivered.
TEST_F(NotificationCentre, RegistrationChangesDuringDelivery) {
  struct Case {
    const char* what;
    // Runs inside a's callback on the first delivery; c is not registered at the start.
    std::function<void(Observer* a, Observer* b, Observer* c, const std::string& name)> change;
    // Expected calls for the notification "1", during which the change happens, and below it those
    // for "2", when the change has fully taken effect.
    std::vector<std::string> firstDelivery;
    std::vector<std::string> secondDelivery;
  };
  const std::vector<Case> cases = {
      {"a removes itself",
       [](Observer* a, Observer*, Observer*, const std::string& n) { centre().removeObserver(a, n); },
       {"a.first:1", "b.first:1"},
       {"b.first:2"}},
      {"a removes b, who has not been called yet",
       [](Observer*, Observer* b, Observer*, const std::string& n) { centre().removeObserver(b, n); },
       {"a.first:1"},
       {"a.first:2"}},
      {"a registers c: c gets only later notifications",
       [](Observer*, Observer*, Observer* c, const std::string& n) {
         // Calls the centre directly because this lambda has no access to the fixture's observe.
         // The test notes the pair for TearDown itself.
         centre().addObserver(c, kSecond, n, nullptr);
       },
       {"a.first:1", "b.first:1"},
       {"a.first:2", "b.first:2", "c.second:2"}},
      {"a removes itself and registers again: the new registration waits",
       [](Observer* a, Observer*, Observer*, const std::string& n) {
         centre().removeObserver(a, n);
         // Uses the other handler, so a call to the new registration during the first delivery
         // would show up as a.second:1.
         centre().addObserver(a, kSecond, n, nullptr);
       },
       {"a.first:1", "b.first:1"},
       {"b.first:2", "a.second:2"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A name of its own for each case, Change.0, Change.1 and so on, keeps the observers of
    // earlier cases, still registered, out of the results.
    const std::string name = "Change." + std::to_string(index++);
    Observer* a = recorder("a");
    Observer* b = recorder("b");
    Observer* extra = recorder("c");
    observe(a, kFirst, name);
    observe(b, kFirst, name);
    // Noted up front for each case, though only one of them registers c.
    registered_.emplace_back(extra, name);
    bool done = false;
    // Runs the change once, so the second delivery shows its lasting effect. The lambda refers to
    // variables of this round, which holds because later rounds post other names and never call it
    // again.
    a->action = [&, a, b, extra](engine::Object*) {
      if (done) return;
      done = true;
      c.change(a, b, extra, name);
    };
    calls_.clear();
    centre().postNotification(name, text("1"), false);
    centre().ProcessFiredNotifications();
    EXPECT_EQ(calls_, c.firstDelivery);
    calls_.clear();
    centre().postNotification(name, text("2"), false);
    centre().ProcessFiredNotifications();
    EXPECT_EQ(calls_, c.secondDelivery);
  }
}

TEST_F(NotificationCentre, DropPendingReplacesOnlyTheEarliestOfItsName) {
  Observer* a = recorder("a");
  observe(a, kFirst, "Drop.A");
  observe(a, kFirst, "Drop.B");
  // A1 B1 A2, then A3 with drop-pending: A1 goes, A3 joins the end.
  centre().postNotification("Drop.A", text("A1"), false);
  centre().postNotification("Drop.B", text("B1"), false);
  centre().postNotification("Drop.A", text("A2"), false);
  centre().postNotification("Drop.A", text("A3"), true);
  // Nothing of its name queued: just appended.
  centre().postNotification("Drop.B", text("B2"), false);
  centre().ProcessFiredNotifications();
  // The delivery just before emptied the queue, so drop-pending finds no older Drop.B and B3 is
  // simply queued.
  centre().postNotification("Drop.B", text("B3"), true);
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"a.first:B1", "a.first:A2", "a.first:A3", "a.first:B2", "a.first:B3"}));
}

TEST_F(NotificationCentre, LogsEachDeliveryAndEachRegistrationExaminedOnRemove) {
  Observer* a = recorder("a");
  Observer* b = recorder("b");
  observe(a, kFirst, "Log.Name");
  observe(b, kFirst, "Log.Name");
  // Starts after the registrations, so the expected lines come from the two deliveries and the
  // removal alone.
  testsupport::LogCapture capture;
  centre().postNotification("Log.Name", false);
  centre().ProcessFiredNotifications();
  // Gives two log lines though one registration is removed: b's entry is looked at as well and
  // logs the same name.
  centre().removeObserver(a, "Log.Name");
  std::vector<std::string> lines = capture.lines();
  // The log drops trailing line feeds.
  EXPECT_EQ(lines, (std::vector<std::string>{"\n\n\nLog.Name", "\n\n\nLog.Name", "\n\n\n Remove Log.Name",
                                             "\n\n\n Remove Log.Name"}));
}

TEST_F(NotificationCentre, DeliveryOffTheMainThreadDeliversNothing) {
  if (engine::kThreadChecks) GTEST_SKIP() << "a checked build aborts on this call instead";
  Observer* a = recorder("a");
  observe(a, kFirst, "OffMain");
  centre().postNotification("OffMain", text("kept"), false);
  // Joined at once, so the other thread is finished before calls_ is read. The notification must
  // stay queued for the main thread's delivery below.
  std::thread([] { centre().ProcessFiredNotifications(); }).join();
  EXPECT_TRUE(calls_.empty());
  centre().ProcessFiredNotifications();
  EXPECT_EQ(calls_, (std::vector<std::string>{"a.first:kept"}));
}

// Several threads post while the main thread keeps delivering. Each post is
// made under a lock of the test's own that also hands out a global sequence
// number, so the order in which posts reach the queue is known: delivery must
// follow it exactly, on the main thread, with nothing lost or repeated.
TEST_F(NotificationCentre, PostsFromSeveralThreadsArriveOnTheMainThreadInPostingOrder) {
  constexpr int kThreads = 6;
  constexpr int kPerThread = 2000;
  struct Sink : engine::Object {
    void onPost(engine::Object* o) {
      if (!engine::isMainThread()) offMain = true;
      // The cast needs no check because these names are posted with Integer objects only. The list
      // has no lock and relies on delivery staying on the main thread.
      received.push_back(static_cast<engine::Integer*>(o)->getValue());
    }
    std::vector<int> received;
    bool offMain = false;
  };
  auto* sink = new Sink();
  std::vector<std::string> names;
  for (int t = 0; t < kThreads; ++t) {
    names.push_back("Threads." + std::to_string(t));
    // One sink observes all six names, so its single list shows the order across names and not
    // just within one. It is no Observer, so the test removes and releases it itself.
    centre().addObserver(sink, ENGINE_OBJECT_HANDLER(Sink::onPost), names.back(), nullptr);
  }
  std::mutex order;
  int sequence = 0;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto* n = new engine::Integer(0);
        {
          std::lock_guard<std::mutex> lock(order);
          // Number and post share one lock. Otherwise a thread could take 7, be overtaken by the
          // one with 8, and queue its post second.
          n->setValue(sequence++);
          centre().postNotification(names[t], n, false);
        }
        // The poster lets go at once, so the centre's own reference has to keep the number alive
        // until delivery.
        n->release();
      }
      // Counted down after the thread's last post, so zero means that nothing more will be posted.
      --running;
    });
  }
  while (running.load() > 0) centre().ProcessFiredNotifications();
  for (auto& th : threads) th.join();
  // The loop above can end with posts still queued, those made after its last delivery began. This
  // call fetches them.
  centre().ProcessFiredNotifications();

  ASSERT_EQ(sink->received.size(), static_cast<size_t>(kThreads * kPerThread));
  for (size_t i = 0; i < sink->received.size(); ++i) {
    // With 12000 entries in total, the value i at each index i rules out loss, repetition and
    // reordering together.
    ASSERT_EQ(sink->received[i], static_cast<int>(i)) << "out of order at " << i;
  }
  EXPECT_FALSE(sink->offMain);
  for (const auto& n : names) centre().removeObserver(sink, n);
  sink->release();
}

}  // namespace
