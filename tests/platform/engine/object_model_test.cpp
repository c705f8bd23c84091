/*
 * Checks the engine's basic object types: reference counting, containers, strings and the
 * replaceable clock. Lifetimes are made visible by a probe that bumps a counter when it is
 * destroyed, and retainCount shows who holds references in between. Autoreleased objects stay
 * alive until the pool is drained, so tests that create them drain it before they end.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"

namespace {

// Counts destructions so tests can see when an object is freed.
struct Probe : engine::Object {
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  // Points at a counter in the test body, which must outlive the probe.
  int* deaths_;
};

TEST(ObjectModel, RetainReleaseAndAutorelease) {
  int deaths = 0;
  auto* p = new Probe(&deaths);
  EXPECT_EQ(p->retainCount(), 1u);
  p->retain();
  EXPECT_EQ(p->retainCount(), 2u);
  p->release();
  // The earlier release brought the count back to 1. This hands that last reference to the pool,
  // so the probe lives until drain.
  p->autorelease();
  EXPECT_EQ(deaths, 0);
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, AtomicCountAcrossThreads) {
  int deaths = 0;
  auto* p = new Probe(&deaths);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([p] {
      for (int i = 0; i < 10000; ++i) {
        p->retain();
        p->release();
      }
    });
  for (auto& t : threads) t.join();
  // Eight threads each did 10000 balanced pairs, so a lost update would leave a count other than 1
  // or free the probe early.
  EXPECT_EQ(p->retainCount(), 1u);
  p->release();
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, ArrayRetainsAndReleases) {
  int deaths = 0;
  auto* a = engine::Array::createRetained();
  auto* p = new Probe(&deaths);
  a->addObject(p);
  a->insertObject(p, 0);
  // One reference from new and one for each of the two slots the probe fills.
  EXPECT_EQ(p->retainCount(), 3u);
  EXPECT_EQ(a->indexOfObject(p), 0u);
  EXPECT_EQ(a->removeAllOccurrences(p), 2u);
  EXPECT_EQ(a->indexOfObject(p), engine::Array::npos);
  a->addObject(p);
  // Gives up the test's own reference, leaving the array as sole owner, so releasing the array
  // destroys the probe.
  p->release();
  EXPECT_EQ(deaths, 0);
  a->release();
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, DictionaryKeepsInsertionOrder) {
  auto* d = engine::Dictionary::createRetained();
  for (const char* k : {"zeta", "alpha", "mid"}) d->setObject(engine::String::create(k), k);
  d->setObject(engine::String::create("again"), "alpha");  // keeps its place
  std::vector<std::string> keys = d->allKeys();
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(static_cast<engine::String*>(d->objectForKey("alpha"))->text(), "again");
  EXPECT_TRUE(d->removeObjectForKey("zeta"));
  EXPECT_FALSE(d->removeObjectForKey("zeta"));
  EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"alpha", "mid"}));
  d->release();
  engine::AutoreleasePool::instance().drain();
}

TEST(ObjectModel, StringValues) {
  // Numbers are read from the start up to the first character that does not fit: "-3.5x" gives
  // -3.5, cut towards zero to -3. "true" is true although its number is 0, while "0" and "false"
  // are false.
  struct Case {
    const char* text;
    int i;
    double d;
    bool b;
  } cases[] = {{"", 0, 0, false},       {"0", 0, 0, false},      {"false", 0, 0, false},
               {"12", 12, 12, true},    {"-3.5x", -3, -3.5, true}, {"true", 0, 0, true}};
  for (auto& c : cases) {
    engine::String s(c.text);
    EXPECT_EQ(s.intValue(), c.i) << c.text;
    EXPECT_DOUBLE_EQ(s.doubleValue(), c.d) << c.text;
    EXPECT_EQ(s.boolValue(), c.b) << c.text;
  }
  std::string longText(5000, 'x');
  auto* f = engine::String::createWithFormat("%s!", longText.c_str());
  EXPECT_EQ(f->length(), 5001u);  // never cut
  engine::AutoreleasePool::instance().drain();
}

TEST(ObjectModel, ManualClockMovesOnlyWhenTold) {
  testsupport::ClockScope scope(1000);
  int64_t s0 = engine::clock().wholeSeconds();
  scope.clock().advanceMs(1500);
  // 1500 ms count as one whole second, because the fraction is dropped.
  EXPECT_EQ(engine::clock().wholeSeconds() - s0, 1);
  scope.clock().setUnixTime(10);  // wall clock set back
  EXPECT_EQ(engine::clock().unixTime(), 10);
  // wholeSeconds measures elapsed time and ignores the wall clock, so setting that back to 10 must
  // not disturb it.
  EXPECT_EQ(engine::clock().wholeSeconds() - s0, 1);
}

}  // namespace
