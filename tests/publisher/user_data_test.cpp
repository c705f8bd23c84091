// The player record base: loading and the new-player rule, changed fields per
// type, offsets and their echoes, container members.
#include "publisher/userdata/ZPUserData.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDJSONParser;
using quandor::QNDString;
using quandor::QNDUserDefaults;

// A record with one member of each kind, exposing the typed families.
class Record : public zephrin::ZPUserData {
 public:
  // The record owns one reference to each container member, so both are let go here. A test that
  // puts its own object in such a member must hand over a retained one, as
  // MissingStoredKeysReadAsEmpty does with createRetained.
  ~Record() override {
    ReleaseMember(&dict);
    ReleaseMember(&list);
  }
  // Ignores its argument and reads the stored parameters instead, so seenVersion shows what the
  // store held at the moment loading called this hook.
  void SetDefaultVariables(engine::Dictionary* d) override { seenVersion = StoredText("blobVersion"); }
  void SetUserDataVariables(engine::Dictionary* d) override {
    SetUserDataVariable(&flag, "flag", d);
    SetUserDataVariable(&count, "count", d);
    SetUserDataVariable(&ratio, "ratio", d);
    SetUserDataVariable(&coins, "coins", d);
    SetUserDataVariable(&big, "big", d);
    SetUserDataVariable(&name, "name", d);
    SetUserDataVariable(&dict, "dict", d);
    SetUserDataVariable(&list, "list", d);
  }
  void SetUserDataDictionary(engine::Dictionary* d) override {}
  // Takes back coins and count only, although GetOffsetUserDataDictionary also sends ratio and
  // big. An echo of those two would leave their stored values alone.
  void UpdateOffsetUserDataDictionary(engine::Dictionary* echo) override {
    UpdateOffsetUserDataDict(&coins, "coins", echo);
    UpdateOffsetUserDataDict(&count, "count", echo);
  }
  engine::Dictionary* GetModifiedUserDataDictionary() override {
    // The base hands out the same dictionary on each call, so keys from the last comparison must
    // go first or a field that is equal again would still look changed. It also means a result
    // kept by a caller is overwritten by the next call.
    getModifiedDict()->removeAllObjects();
    CheckAndSetModifiedDictionary(flag, "flag");
    CheckAndSetModifiedDictionary(count, "count");
    CheckAndSetModifiedDictionary(ratio, "ratio");
    CheckAndSetModifiedDictionary(coins, "coins");
    CheckAndSetModifiedDictionary(big, "big");
    CheckAndSetModifiedDictionary(name, "name");
    CheckAndSetModifiedDictionary(dict, "dict");
    CheckAndSetModifiedDictionary(list, "list");
    return getModifiedDict();
  }
  engine::Dictionary* GetOffsetUserDataDictionary() override {
    // Cleared for the same reason as the modified dictionary. Unlike there, a field without a
    // difference still gets an entry: an unchanged big yields "0".
    getOffsetDict()->removeAllObjects();
    SetOffsetUserDataDict(coins, "coins", getOffsetDict());
    SetOffsetUserDataDict(count, "count", getOffsetDict());
    SetOffsetUserDataDict(ratio, "ratio", getOffsetDict());
    SetOffsetUserDataDict(big, "big", getOffsetDict());
    return getOffsetDict();
  }
  int64_t GetPrimaryCurrency() override { return static_cast<int64_t>(coins); }
  int64_t GetSecondaryCurrency() override { return count; }
  int64_t GetXp() override { return 0; }

  bool flag = false;
  int count = 0;
  float ratio = 0;
  double coins = 0;
  long long big = 0;
  std::string name;
  engine::Dictionary* dict = nullptr;
  engine::Array* list = nullptr;
  // A start value that loading does not produce, so a hook that was not called can be told from
  // one that found an empty text.
  std::string seenVersion = "<unset>";
};

class UserData : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/"));
    // The documents path and the settings store are held process-wide. Both are dropped after the
    // new file saver is registered, so that the next use looks them up in this test's own
    // temporary folder and not in that of the test before.
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
    record_ = new Record();
  }
  void TearDown() override {
    record_->release();
    QNDUserDefaults::discardForTesting();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
    // Drained last, once the record has given up its references, so that objects the test left in
    // the pool do not live on into the next test.
    engine::AutoreleasePool::instance().drain();
  }
  static engine::Dictionary* parse(const std::string& json) {
    // The cast is unchecked, so the text must be a JSON object; an array here would be undefined
    // behaviour.
    return static_cast<engine::Dictionary*>(QNDJSONParser::ParseData(json));
  }
  static std::string json(engine::Object* o) { return QNDJSONParser::GetJsonString(o); }
  static QNDString* stringIn(engine::Dictionary* d, const std::string& key) {
    // Gives null when the value is of another class. Callers use the result at once, so ask only
    // for keys that hold a scalar.
    return dynamic_cast<QNDString*>(d->objectForKey(key));
  }

  testsupport::TempDir dir_;
  Record* record_ = nullptr;
};

TEST_F(UserData, LoadingDecidesNewPlayersByAnEmptyRecordOnly) {
  struct Case {
    const char* data;
    bool isNew;
    const char* versionSeen;
  };
  // Either firstName or blobVersion makes a record an existing one. Other fields do not count:
  // {"coins":"5"} still loads as new. A new player's blobVersion already reads "0" when the
  // defaults hook runs, while an existing record without one reads as empty text.
  const Case cases[] = {
      {"{}", true, "0"},
      {R"({"firstName":"Ann"})", false, ""},
      {R"({"blobVersion":"20"})", false, "20"},
      {R"({"coins":"5"})", true, "0"},
  };
  for (const Case& c : cases) {
    // Without this, the "1" written for the first row would still be there in the second, which
    // expects an empty text.
    QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey("isFreshUser");
    auto* r = new Record();
    r->InitWithDictionary(parse(c.data));
    EXPECT_EQ(r->getLoadedAsNew(), c.isNew) << c.data;
    EXPECT_EQ(r->seenVersion, c.versionSeen) << c.data;
    EXPECT_TRUE(r->getInitialised());
    EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), c.isNew ? "1" : "")
        << c.data;
    r->release();
  }
  // The flag of a new player is on disk at once.
  QNDUserDefaults::discardForTesting();
  // Relies on the last row being a new player, since each round removes the flag first. With an
  // existing player last, this would read an empty text.
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString("isFreshUser"), "1");
}

TEST_F(UserData, ChangedFieldsComparePerTypeAndKeepTheKind) {
  // The value of big is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992.
  // A detour through double while loading or comparing would therefore show up as a change. The
  // ratio and coins values are exact in binary, so they compare without rounding.
  record_->InitWithDictionary(
      parse(R"({"firstName":"A","flag":true,"count":3,"ratio":0.5,"coins":1250.0,"big":"9007199254740993",)"
            R"("name":"Ann","dict":{"b":1,"a":2},"list":["1","2"]})"));
  // Fills the members from the very parameters they are compared with, so the comparison that
  // follows must come out empty.
  record_->SetUserDataVariables(record_->getParameters());
  EXPECT_EQ(record_->GetModifiedUserDataDictionary()->count(), 0u) << json(record_->getModifiedDict());

  record_->flag = false;
  record_->count = 4;
  record_->ratio = 0.25f;
  record_->coins = 1250.5;
  record_->big = 9007199254740994LL;
  record_->name = "Bo";
  record_->dict->setObject(QNDString::createWithInt(3), "c");
  record_->list->removeObjectAtIndex(1);
  engine::Dictionary* changed = record_->GetModifiedUserDataDictionary();
  // The text depends on key order. The outer keys follow the order of the checks in
  // GetModifiedUserDataDictionary, while the parsed dict comes out as a, b although its source
  // gives b first; c was added last.
  EXPECT_EQ(json(changed),
            R"({"flag":false,"count":4,"ratio":0.250000,"coins":1250.500000,"big":9007199254740994,)"
            R"("name":"Bo","dict":{"a":2,"b":1,"c":3},"list":["1"]})");
  // The kind matters beyond the text, because ZPDynamoDBParser::encode chooses the wire type by
  // it: a bool goes out as S under a key with an added underscore, an int as N.
  EXPECT_TRUE(stringIn(changed, "flag")->isBool());
  EXPECT_TRUE(stringIn(changed, "count")->isInt());
  EXPECT_TRUE(stringIn(changed, "ratio")->isFloat());
  EXPECT_TRUE(stringIn(changed, "coins")->isDouble());
  EXPECT_TRUE(stringIn(changed, "big")->isLongLong());
  EXPECT_TRUE(stringIn(changed, "name")->isString());

  // After the backend confirms, the same members compare equal again.
  record_->UpdateParameterDict(parse(json(changed)));
  EXPECT_EQ(record_->GetModifiedUserDataDictionary()->count(), 0u) << json(record_->getModifiedDict());
}

TEST_F(UserData, MissingStoredKeysReadAsEmpty) {
  record_->InitWithDictionary(parse(R"({"firstName":"A"})"));
  // Members equal to the empty readings add nothing; containers always differ
  // from an absent stored value.
  record_->dict = engine::Dictionary::createRetained();
  EXPECT_EQ(json(record_->GetModifiedUserDataDictionary()), R"({"dict":{}})");
}

TEST_F(UserData, OffsetsAndTheirEchoes) {
  record_->InitWithDictionary(parse(R"({"firstName":"A","coins":"1200.000000","count":"7","big":"5"})"));
  record_->coins = 1500;
  record_->count = 4;
  record_->ratio = 1.5f;
  record_->big = 5;
  engine::Dictionary* offsets = record_->GetOffsetUserDataDictionary();
  // Each offset is the member minus the stored value: 1500 - 1200 = 300 and 4 - 7 = -3. No ratio
  // is stored, so it counts from 0 and gives 1.5.
  EXPECT_EQ(stringIn(offsets, "coins")->text(), "300.000000");
  EXPECT_TRUE(stringIn(offsets, "coins")->isDouble());
  EXPECT_EQ(stringIn(offsets, "count")->text(), "-3");
  EXPECT_EQ(stringIn(offsets, "ratio")->text(), "1.500000");
  EXPECT_EQ(stringIn(offsets, "big")->text(), "0");

  // The echo holds coins only: the missing count adds 0.
  record_->UpdateOffsetUserDataDictionary(parse(R"({"coins":"300.000000"})"));
  // The echo is added to the stored value, 1200 + 300 = 1500. That equals the member, so the next
  // offset is 0 and the same gain is not sent twice.
  EXPECT_EQ(record_->StoredText("coins"), "1500.000000");
  EXPECT_EQ(record_->StoredText("count"), "7");
  EXPECT_EQ(stringIn(record_->GetOffsetUserDataDictionary(), "coins")->text(), "0.000000");
}

TEST_F(UserData, DictionaryMembersMergeAndArrayMembersAreReplaced) {
  record_->SetUserDataVariables(parse(R"({"dict":{"a":1,"b":2},"list":["x","y"]})"));
  record_->SetUserDataVariables(parse(R"({"dict":{"b":3},"list":["z"]})"));
  EXPECT_EQ(json(record_->dict), R"({"a":1,"b":3})");
  EXPECT_EQ(json(record_->list), R"(["z"])");
  // An absent array empties the member; an absent dictionary keeps it.
  record_->SetUserDataVariables(parse("{}"));
  EXPECT_EQ(json(record_->dict), R"({"a":1,"b":3})");
  EXPECT_EQ(json(record_->list), "[]");
  EXPECT_EQ(record_->name, "");
  EXPECT_FALSE(record_->flag);
}

TEST_F(UserData, ParameterMergeKeepsOtherKeysAndIgnoresNull) {
  record_->UpdateParameterDict(parse(R"({"a":"1","b":"2"})"));
  record_->UpdateParameterDict(parse(R"({"b":"3"})"));
  record_->UpdateParameterDict(nullptr);
  EXPECT_EQ(json(record_->getParameters()), R"({"a":"1","b":"3"})");
}

TEST_F(UserData, UpdateArrayCopiesAndMayReadItsOwnTarget) {
  engine::Array* source = static_cast<engine::Array*>(QNDJSONParser::ParseData(R"(["a",{"k":1}])"));
  engine::Array* target = engine::Array::create();
  target->addObject(QNDString::createWithString("old"));
  zephrin::ZPUserData::UpdateArray(source, target);
  EXPECT_EQ(json(target), R"(["a",{"k":1}])");
  // Same text but different objects: the elements are copied, so a later change to one array's
  // element does not reach the other.
  EXPECT_NE(target->objectAtIndex(0), source->objectAtIndex(0));
  // Emptying the target before reading the source would lose everything here, so the elements have
  // to be taken first.
  zephrin::ZPUserData::UpdateArray(target, target);
  EXPECT_EQ(json(target), R"(["a",{"k":1}])");
  // A null source empties the target, whereas UpdateParameterDict leaves its parameters alone on
  // null.
  zephrin::ZPUserData::UpdateArray(nullptr, target);
  EXPECT_EQ(target->count(), 0u);
}

}  // namespace
