/*
 * Checks how a value object is filled from a dictionary and written back, and who holds references
 * along the way. InitWithDictionary leads to the SetVOVariables override, which pulls members out
 * by key, and GetAsDictionary leads to SetVODictionary, which puts them into the object's
 * parameters. A new object starts with one reference that belongs to the autorelease pool, so the
 * tests retain what they keep, release it when done, and leave the last reference to a drain.
 */
#include "framework/QNDBasicVO.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "framework/QNDString.h"

namespace {

using quandor::QNDString;

// A record with one member of every kind the base reads.
class PackVO : public quandor::QNDBasicVO {
 public:
  // gone is a flag outside the object that the destructor sets, so a test can see the deletion
  // without touching freed memory. The flag must outlive the object; null means nobody is
  // watching.
  explicit PackVO(bool* gone = nullptr) : gone_(gone) {}
  ~PackVO() override {
    if (gone_) *gone_ = true;
  }
  void SetVOVariables() override {
    ++reads;
    SetVOVariable(&enabled, "enabled");
    SetVOVariable(&level, "level");
    SetVOVariable(&price, "price");
    SetVOVariable(&ratio, "ratio");
    SetVOVariable(&coins, "coins");
    SetVOVariable(&name, "name");
    // The container form checks the type: a value of another kind under the key leaves the pointer
    // null.
    SetVOCCObject(&extra, "extra");
    SetVOCCObject(&items, "items");
  }
  void SetVODictionary() override {
    ++writes;
    // Only level is written back, as a framework string, so a reader finds its text and not a
    // number object.
    getParameters()->setObject(QNDString::createWithInt(level), "level");
  }
  // The starting values differ from what an absent key gives (false, 0, ""), so a member that the
  // read skipped would show up.
  bool enabled = true;
  int level = -1;
  float price = -1;
  double ratio = -1;
  long coins = -1;
  std::string name = "unset";
  // Borrowed pointers: the read takes no reference, and the destructor releases none.
  engine::Dictionary* extra = nullptr;
  engine::Array* items = nullptr;
  int reads = 0, writes = 0;

 private:
  bool* gone_;
};

class ValueObject : public ::testing::Test {
 protected:
  // Frees what the test left in the pool, including the last reference to each retained and
  // released object.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
  // A retained VO read from key/value texts.
  PackVO* Read(std::initializer_list<std::pair<const char*, const char*>> values) {
    auto* d = engine::Dictionary::create();
    for (auto& kv : values) d->setObject(engine::String::create(kv.second), kv.first);
    auto* vo = new PackVO();
    // On top of the pool's reference, so the caller must release the result once.
    vo->retain();
    vo->InitWithDictionary(d);
    return vo;
  }
};

TEST_F(ValueObject, MissingKeysReadAsEmpty) {
  PackVO* vo = Read({});
  EXPECT_FALSE(vo->enabled);
  EXPECT_EQ(vo->level, 0);
  EXPECT_EQ(vo->price, 0);
  EXPECT_EQ(vo->ratio, 0);
  EXPECT_EQ(vo->coins, 0);
  EXPECT_EQ(vo->name, "");
  EXPECT_EQ(vo->extra, nullptr);
  EXPECT_EQ(vo->items, nullptr);
  vo->release();
}

TEST_F(ValueObject, TypedReadsTable) {
  struct Case {
    const char* text;
    bool b;
    int i;
    float f;
    double d;
    long l;
  };
  // The rows pin down the parsing. A bool is false for "0" and "false" and true for the other
  // texts here, even "abc". Numbers take the leading part that parses, so "12abc" gives 12. The
  // int read stops at the exponent while the long read goes by the floating value: "1e3" is 1 as
  // int but 1000 as long.
  const Case cases[] = {
      {"2.9", true, 2, 2.9f, 2.9, 2},
      {"-2.9", true, -2, -2.9f, -2.9, -2},
      {"0", false, 0, 0, 0, 0},
      {"false", false, 0, 0, 0, 0},
      {"true", true, 0, 0, 0, 0},
      {"1", true, 1, 1, 1, 1},
      {"12abc", true, 12, 12, 12, 12},
      {" 7", true, 7, 7, 7, 7},
      {"abc", true, 0, 0, 0, 0},
      {"2147483647", true, INT_MAX, 2147483647.f, 2147483647.0, 2147483647L},
      {"1e3", true, 1, 1000, 1000, 1000},
      // Out of long's range, or not a number: clamped, never undefined.
      {"1e400", true, 1, HUGE_VALF, HUGE_VAL, LONG_MAX},
      {"-1e30", true, -1, -1e30f, -1e30, LONG_MIN},
      {"nan", true, 0, NAN, NAN, 0},
  };
  for (const Case& c : cases) {
    PackVO* vo = Read({{"enabled", c.text},
                       {"level", c.text},
                       {"price", c.text},
                       {"ratio", c.text},
                       {"coins", c.text},
                       {"name", c.text}});
    EXPECT_EQ(vo->enabled, c.b) << c.text;
    EXPECT_EQ(vo->level, c.i) << c.text;
    // NaN compares unequal even to itself, so the equality checks below could not pass for that
    // row.
    if (std::isnan(c.f)) {
      EXPECT_TRUE(std::isnan(vo->price)) << c.text;
      EXPECT_TRUE(std::isnan(vo->ratio)) << c.text;
    } else {
      EXPECT_FLOAT_EQ(vo->price, c.f) << c.text;
      EXPECT_DOUBLE_EQ(vo->ratio, c.d) << c.text;
    }
    EXPECT_EQ(vo->coins, c.l) << c.text;
    EXPECT_EQ(vo->name, c.text);
    vo->release();
  }
}

TEST_F(ValueObject, FrameworkStringsAndOtherKinds) {
  auto* d = engine::Dictionary::create();
  d->setObject(QNDString::createWithInt(42), "level");       // a framework string reads by its text
  d->setObject(QNDString::createWithBool(true), "enabled");  // "1"
  d->setObject(engine::Integer::create(9), "coins");         // not a string: reads as ""
  d->setObject(engine::String::create("x"), "extra");        // not a dictionary
  auto* items = engine::Array::create();
  d->setObject(items, "items");
  auto* vo = new PackVO();
  vo->retain();
  vo->InitWithDictionary(d);
  EXPECT_EQ(vo->level, 42);
  EXPECT_TRUE(vo->enabled);
  EXPECT_EQ(vo->coins, 0);
  EXPECT_EQ(vo->extra, nullptr);
  EXPECT_EQ(vo->items, items);
  EXPECT_EQ(items->retainCount(), 2u);  // the pool's and the dictionary's, none for the VO
  vo->release();
}

TEST_F(ValueObject, ContainersAreStoredWithoutRetain) {
  auto* d = engine::Dictionary::create();
  auto* extra = engine::Dictionary::create();
  d->setObject(extra, "extra");
  // Taken after the insertion, so it already includes the dictionary's reference and any later
  // rise would come from the VO.
  unsigned before = extra->retainCount();
  auto* vo = new PackVO();
  vo->retain();
  vo->InitWithDictionary(d);
  EXPECT_EQ(vo->extra, extra);
  EXPECT_EQ(extra->retainCount(), before);
  vo->release();
}

TEST_F(ValueObject, SetParametersRetainsTheNewAndReleasesTheOld) {
  // Retained creation gives the test the single reference and leaves the pool out, so the counts
  // below are exact: 1 for the test, 2 while the VO holds the dictionary too.
  auto* first = engine::Dictionary::createRetained();
  auto* second = engine::Dictionary::createRetained();
  auto* vo = new PackVO();
  vo->retain();
  vo->setParameters(first);
  EXPECT_EQ(first->retainCount(), 2u);
  vo->setParameters(first);  // the same object: nothing changes
  EXPECT_EQ(first->retainCount(), 2u);
  vo->setParameters(second);
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_EQ(second->retainCount(), 2u);
  EXPECT_EQ(vo->getParameters(), second);
  vo->setParameters(nullptr);
  EXPECT_EQ(second->retainCount(), 1u);
  vo->setParameters(second);
  vo->release();  // the VO's own reference; the pool still holds one
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(second->retainCount(), 1u);  // released with the VO
  first->release();
  second->release();
}

TEST_F(ValueObject, InitReadsAndGetAsDictionaryWritesBack) {
  PackVO* vo = Read({{"level", "3"}, {"name", "gold"}});
  EXPECT_EQ(vo->reads, 1);
  // Changed after the read, so the "8" expected below can only come from the member and not from
  // the "3" read in.
  vo->level = 8;
  engine::Dictionary* out = vo->GetAsDictionary();
  EXPECT_EQ(vo->writes, 1);
  EXPECT_EQ(out, vo->getParameters());
  auto* level = dynamic_cast<engine::String*>(out->objectForKey("level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->text(), "8");
  vo->release();
}

TEST_F(ValueObject, NewObjectIsAutoreleased) {
  // Clears leftovers first, so that the pending count below covers just the two objects made here.
  engine::AutoreleasePool::instance().drain();
  bool kept = false, dropped = false;
  auto* keep = new PackVO(&kept);
  keep->retain();
  new PackVO(&dropped);
  EXPECT_EQ(engine::AutoreleasePool::instance().pending(), 2u);
  // The drain takes one reference from each: keep goes from 2 to 1 and lives, the other from 1 to
  // 0 and is deleted.
  engine::AutoreleasePool::instance().drain();
  EXPECT_TRUE(dropped);  // nobody retained it
  EXPECT_FALSE(kept);
  EXPECT_EQ(keep->retainCount(), 1u);
  keep->release();
  EXPECT_TRUE(kept);
}

}  // namespace
