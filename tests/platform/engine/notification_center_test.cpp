/*
 * Exercises the shared NotificationCenter through listeners that write what they receive into one
 * journal, so a test can check both who was called and in which order. The fixture creates the
 * listeners, registers them under a name and takes them off the center again at teardown. Since
 * instance() hands back the same center across tests, a registration left behind would leak into
 * the next one. Posting delivers before postNotification returns, which is why the journal can be
 * compared straight after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "engine/String.h"

namespace {

using engine::NotificationCenter;

// Writes one entry per delivery, as tag<payload>: a String shows its text, another kind of object
// "?", and a null pointer "null". A String "x" sent to tag "a" gives "a<x>".
struct Listener : engine::Object {
  std::vector<std::string>* journal;
  std::string tag;
  // Runs after the entry is written, so a listener that removes itself here has already been
  // recorded.
  std::function<void()> sideEffect;
  Listener(std::vector<std::string>* j, std::string t) : journal(j), tag(std::move(t)) {}
  void onEvent(engine::Object* o) {
    auto* s = dynamic_cast<engine::String*>(o);
    journal->push_back(tag + "<" + (s ? s->text() : o ? "?" : "null") + ">");
    if (sideEffect) sideEffect();
  }
};

class EngineNotifications : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Listener* l : listeners) {
      // Must come before the release, or the center could still call a listener that has been
      // freed.
      NotificationCenter::instance().removeAllObservers(l);
      l->release();
    }
  }
  Listener* listener(const std::string& tag) {
    listeners.push_back(new Listener(&journal, tag));
    return listeners.back();
  }
  void observe(Listener* l, const std::string& name, engine::Object* obj = nullptr) {
    NotificationCenter::instance().addObserver(l, ENGINE_OBJECT_HANDLER(Listener::onEvent), name, obj);
  }
  // Outlives the listeners' use of it, since they hold only a pointer and are released in
  // TearDown, before the fixture's members are destroyed.
  std::vector<std::string> journal;
  std::vector<Listener*> listeners;
};

TEST_F(EngineNotifications, PostCallsObserversOfTheNameAtOnceInOrderOfAdding) {
  auto* a = listener("a");
  auto* b = listener("b");
  auto* other = listener("other");
  // b is created second but added first, so the expected order tells adding order from creation
  // order.
  observe(b, "SCREENFADER_REMOVED");
  observe(a, "SCREENFADER_REMOVED");
  observe(other, "SomethingElse");
  auto* payload = new engine::String("x");
  NotificationCenter::instance().postNotification("SCREENFADER_REMOVED", payload);
  payload->release();
  EXPECT_EQ(journal, (std::vector<std::string>{"b<x>", "a<x>"}));
  NotificationCenter::instance().postNotification("Nobody");
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(EngineNotifications, ObserversOwnObjectStandsInWhenThePostCarriesNone) {
  auto* a = listener("a");
  auto* b = listener("b");
  auto* own = new engine::String("own");
  // a registers with an object of its own and b with none, so the first post gives "own" and
  // "null". The second post's payload wins over both.
  observe(a, "N", own);
  observe(b, "N");
  NotificationCenter::instance().postNotification("N");
  auto* posted = new engine::String("posted");
  NotificationCenter::instance().postNotification("N", posted);
  EXPECT_EQ(journal, (std::vector<std::string>{"a<own>", "b<null>", "a<posted>", "b<posted>"}));
  own->release();
  posted->release();
}

TEST_F(EngineNotifications, AddingTwiceKeepsOneAndRemovalStopsDelivery) {
  auto* a = listener("a");
  observe(a, "N");
  observe(a, "N");
  observe(a, "M");
  EXPECT_EQ(NotificationCenter::instance().observerCount("N"), 1u);
  NotificationCenter::instance().postNotification("N");
  NotificationCenter::instance().removeObserver(a, "N");
  NotificationCenter::instance().postNotification("N");
  NotificationCenter::instance().postNotification("M");
  NotificationCenter::instance().removeAllObservers(a);
  NotificationCenter::instance().postNotification("M");
  // One entry comes from the first "N" post despite the double add, and one from the first "M"
  // post, which the removal for "N" leaves alone.
  EXPECT_EQ(journal, (std::vector<std::string>{"a<null>", "a<null>"}));
  EXPECT_EQ(NotificationCenter::instance().observerCount("M"), 0u);
}

// What an observer does to the list during a post: a removed observer is not
// called any more in that post, a new one waits for the next post.
TEST_F(EngineNotifications, ChangesDuringAPostAreSafe) {
  auto* first = listener("first");
  auto* second = listener("second");
  auto* late = listener("late");
  observe(first, "N");
  observe(second, "N");
  first->sideEffect = [&] {
    NotificationCenter::instance().removeObserver(second, "N");
    NotificationCenter::instance().removeObserver(first, "N");
    observe(late, "N");
  };
  NotificationCenter::instance().postNotification("N");
  EXPECT_EQ(journal, (std::vector<std::string>{"first<null>"}));
  // By now only late is registered, so this post adds a single entry.
  NotificationCenter::instance().postNotification("N");
  EXPECT_EQ(journal, (std::vector<std::string>{"first<null>", "late<null>"}));
}

TEST_F(EngineNotifications, NullTargetsAndHandlersAreIgnored) {
  NotificationCenter::instance().addObserver(nullptr, ENGINE_OBJECT_HANDLER(Listener::onEvent), "Z");
  NotificationCenter::instance().addObserver(listener("a"), nullptr, "Z");
  EXPECT_EQ(NotificationCenter::instance().observerCount("Z"), 0u);
  NotificationCenter::instance().postNotification("Z");
  EXPECT_TRUE(journal.empty());
}

}  // namespace
