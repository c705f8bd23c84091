// What the analytics sinks were given, read back for table tests: the
// seven-field events the Kontagent manager received, the social network's
// app events and purchase logs, and the in-house tracker's queued events as
// their nine fields. Also the fixture a hub needs: a fresh documents folder
// with the file saver and settings store over it, the analytics Java fakes,
// and a new process-wide hub afterwards.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JavaFake.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace testsupport {

using Fields = std::vector<std::string>;

// The texts of each call's arguments (numbers as the bridge describes them).
inline std::vector<Fields> textsOf(const std::vector<shell::JavaArgs>& calls) {
  std::vector<Fields> out;
  for (const shell::JavaArgs& args : calls) {
    Fields f;
    for (const shell::JavaValue& v : args)
      f.push_back(v.kind() == shell::JavaValue::Kind::String ? v.text() : v.describe());
    out.push_back(f);
  }
  return out;
}

// One social-network app event: name, value, then key=value pairs in order.
inline std::vector<Fields> appEvents(const JavaFake& social) {
  std::vector<Fields> out;
  for (const shell::JavaArgs& a : social.callsOf("FbLogEvent")) {
    Fields f{a[2].text(), a[3].describe()};
    for (std::size_t i = 0; i < a[0].list().size(); ++i) f.push_back(a[0].list()[i] + "=" + a[1].list()[i]);
    out.push_back(f);
  }
  return out;
}

inline Json::Value parsed(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value v;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << text << " " << errors;
  return v;
}

// Removes the in-house tracker's stored queue (its journal file), so the next
// tracker starts empty, as on a fresh install.
inline void forgetInHouseQueue() {
  std::remove(quandor::QNDFileSaverAdapter::GetFilePathInDocuments(zephrin::ZPInHouseAnalytics::kJournalFile)
                  .c_str());
}

// The nine fields of each queued in-house event.
inline std::vector<Fields> inHouseEvents(const zephrin::ZPInHouseAnalytics* tracker) {
  static const char* keys[] = {"category",   "action", "opt_label", "opt_value1", "opt_value2",
                               "opt_value3", "coins",  "xp",        "other"};
  std::vector<Fields> out;
  if (!tracker) return out;
  for (const std::string& text : tracker->QueuedEvents()) {
    Json::Value v = parsed(text);
    Fields f;
    for (const char* k : keys) f.push_back(v[k].asString());
    out.push_back(f);
  }
  return out;
}

// A documents folder, the settings store over it and the analytics fakes;
// the process-wide hub is discarded before and after.
class AnalyticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path() + "/", "AnalyticsTest/1.0"));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    zephrin::ZephrinAnalyticsManager::DiscardSharedInstanceForTesting();
    fakes_ = std::make_unique<AnalyticsFake>();
  }
  void TearDown() override {
    zephrin::ZephrinAnalyticsManager::DiscardSharedInstanceForTesting();
    fakes_.reset();
    shell::unregisterDesktopFileSaver();
  }
  AnalyticsFake& fakes() { return *fakes_; }
  std::vector<Fields> kontagent() const { return textsOf(fakes_->kontagent.callsOf("LogEvent")); }
  std::vector<Fields> social() const { return appEvents(fakes_->social); }
  const std::string& docs() const { return docs_.path(); }

  TempDir docs_;
  std::unique_ptr<AnalyticsFake> fakes_;
};

}  // namespace testsupport
