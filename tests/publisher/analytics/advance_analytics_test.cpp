// test-labels: net threading
// The advanced analytics manager: event lines that keep "|", line breaks and
// quotes, the stored form across a restart, the currency summary, and
// uploads against a scripted loopback server (only "1" removes what was
// sent; a time reply that does not parse gives offset 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyticsRecorder.h"
#include "FramePump.h"
#include "LoopbackPeer.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPAdvanceAnalyticsManager.h"

namespace {

using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using zephrin::ZPAdvanceAnalyticsManager;
using zephrin::ZPAnalyticsEvent;

// Turns each "%XX" into its byte, so "p%7Cx" becomes "p|x". A "+" stays a plus, and a "%" with
// fewer than two characters after it is copied as it is. The two characters must start with a hex
// digit, because std::stoi throws otherwise.
std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      // Skips the two hex digits; the loop's own increment then moves past the percent sign.
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Reads one field of a form body such as "recordCount=4&appID=app". The body is split at "&"
// before decoding, so an encoded "&" inside a value cannot end it early. A missing field gives
// "<absent>", which keeps it apart from a field that is present but empty.
std::string formField(const std::string& body, const std::string& key) {
  std::size_t start = 0;
  // Equality is allowed so that an empty last pair is still looked at. After the last pair start
  // becomes size + 1, which ends the loop.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    // The "=" is part of the comparison, so asking for "app" does not match "appID=app".
    if (pair.compare(0, key.size() + 1, key + "=") == 0) return percentDecode(pair.substr(key.size() + 1));
    start = end + 1;
  }
  return "<absent>";
}

// Holds one manager and the loopback server it talks to. A test calls started() once and works
// with the returned pointer, which the fixture keeps and releases in TearDown.
class AdvanceAnalytics : public testsupport::AnalyticsFixture {
 protected:
  // A started manager whose server answers the time with timeReply and each
  // upload with the next of replies ("1" once they run out).
  ZPAdvanceAnalyticsManager* started(const std::string& timeReply, std::vector<std::string> replies = {}) {
    peer_ = std::make_unique<LoopbackPeer>([timeReply, replies](const PeerRequest& r, int) {
      if (r.target == "/time.php") return PeerScript::http(200, timeReply);
      static std::size_t next = 0;
      return PeerScript::http(200, next < replies.size() ? replies[next++] : "1");
    });
    aam_ = new ZPAdvanceAnalyticsManager();
    // Both addresses are set before Initialize and StartSession, so that the requests that follow
    // go to the loopback server.
    aam_->SetServerTimeURL(peer_->url("/time.php"));
    aam_->SetServerURL(peer_->url("/eventtracker.php"));
    aam_->Initialize("app", zephrin::ZPAppPlatform::PLATFORM_ANDROID, "u1", "3.0", 3600);
    aam_->StartSession();
    // Network replies are handled while the test pumps, so the time reply has to be waited for.
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return aam_->getOffsetKnown(); }));
    return aam_;
  }
  // Leaves out the time request, so the size of the result is the number of uploads the server has
  // received so far.
  std::vector<PeerRequest> uploads() const {
    std::vector<PeerRequest> out;
    for (const PeerRequest& r : peer_->requests())
      if (r.target == "/eventtracker.php") out.push_back(r);
    return out;
  }
  // The manager is released before the server it sends to is destroyed, and the base fixture
  // cleans up last.
  void TearDown() override {
    if (aam_) aam_->release();
    aam_ = nullptr;
    peer_.reset();
    AnalyticsFixture::TearDown();
  }
  std::unique_ptr<LoopbackPeer> peer_;
  ZPAdvanceAnalyticsManager* aam_ = nullptr;
};

// Uses no fixture, so it marks the main thread and drains the autorelease pool itself.
TEST(AnalyticsEventLine, RoundTripsFreeTextAndRejectsOtherLines) {
  engine::markMainThread();
  // The second detail holds a real line break and also the literal text "%7C". That text must come
  // back as it was and not as "|", so the escaping has to cover the percent sign too.
  ZPAnalyticsEvent event("PURCHASE", "a|b", "line\nbreak %7C", "\"q\"", 3, 1700000123);
  // Events are joined with line breaks in an upload, so a raw one inside an event would cut it in
  // two.
  EXPECT_EQ(event.ToString().find('\n'), std::string::npos);
  ZPAnalyticsEvent* back = ZPAnalyticsEvent::ParseFromString(event.ToString());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->time, 1700000123);
  EXPECT_EQ(back->type, "PURCHASE");
  EXPECT_EQ(back->detail1, "a|b");
  EXPECT_EQ(back->detail2, "line\nbreak %7C");
  EXPECT_EQ(back->detail3, "\"q\"");
  EXPECT_EQ(back->count, 3);
  // 1700000123 plus 7 is 1700000130; the 11 characters are those ten digits and the bar after
  // them.
  EXPECT_EQ(event.ToStringWithTimeOffset(7).substr(0, 11), "1700000130|");
  // A line needs exactly six fields, with numbers for the time and the count. These have five
  // fields, seven fields, a time of "x", a count of "n", and nothing at all.
  for (const char* bad : {"1|T|a|b|c", "1|T|a|b|c|d|e", "x|T|a|b|c|1", "1|T|a|b|c|n", ""})
    EXPECT_EQ(ZPAnalyticsEvent::ParseFromString(bad), nullptr) << bad;
  engine::AutoreleasePool::instance().drain();
}

TEST_F(AdvanceAnalytics, OnlyAnAcknowledgementRemovesWhatWasSent) {
  ZPAdvanceAnalyticsManager* aam = started("garbage", {"<html>500</html>", "1"});
  EXPECT_EQ(aam->getTimeOffset(), 0);  // a time reply that does not parse
  aam->TrackPurchase("p|x", "4.99");
  aam->TrackLevelUp(1, 2, 0);
  aam->ReportEventsToBackEnd();
  // Both conditions are needed: the server sees the request before the manager has dealt with the
  // reply, and the queue is settled only after that.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return uploads().size() == 1 && !aam->getRequestInFlight(); }));
  // The three are the session start, the purchase and the level-up.
  EXPECT_EQ(aam->getEventQueue()->count(), 3u);  // not acknowledged: kept
  aam->TrackActivityStart("late", "", "");       // queued after the next upload's snapshot
  aam->ReportEventsToBackEnd();
  aam->TrackActivityEnd("later", 5, "");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return uploads().size() == 2 && !aam->getRequestInFlight(); }));
  // Four events were sent and acknowledged: the three kept from the first attempt and "late".
  // "later" was queued after that upload had begun, so it must stay although the reply was "1".
  ASSERT_EQ(aam->getEventQueue()->count(), 1u);
  EXPECT_EQ(static_cast<ZPAnalyticsEvent*>(aam->getEventQueue()->objectAtIndex(0))->detail1, "later");
  const std::string body = uploads()[1].body;
  EXPECT_EQ(formField(body, "recordCount"), "4");
  EXPECT_EQ(formField(body, "appID"), "app");
  EXPECT_EQ(formField(body, "appPlatform"), "P_ANDROID");
  EXPECT_EQ(formField(body, "appVersion"), "3.0");
  const std::string events = formField(body, "events");
  // Decoding the form field removes only the outer escaping. The line's own escaping is still
  // there, so the bar in "p|x" reads "%7C" and cannot be taken for a field separator. The price
  // comes first, then the product, an empty third detail and the count.
  EXPECT_NE(events.find("|PURCHASE|4.99|p%7Cx||1"), std::string::npos) << events;
  // Four events with three line breaks: the break stands between events, with none after the last.
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 3);
}

// Single sinks only add to running totals; SummarizeSourcesAndSinks turns them into one event. 10
// + 20 + 5 gives the amount 35 in detail1, and the count 3 is the number of sinks.
TEST_F(AdvanceAnalytics, SinksAreSummedIntoOneEvent) {
  ZPAdvanceAnalyticsManager* aam = started("1700000000");
  aam->TrackCoinSink(10);
  aam->TrackCoinSink(20);
  aam->TrackCoinSink(5);
  aam->SummarizeSourcesAndSinks();
  engine::Array* queue = aam->getEventQueue();
  ZPAnalyticsEvent* last = static_cast<ZPAnalyticsEvent*>(queue->objectAtIndex(queue->count() - 1));
  EXPECT_EQ(last->type, "CURRENCYSINK");
  EXPECT_EQ(last->detail1, "35");
  EXPECT_EQ(last->count, 3);
  // The totals start again from zero, otherwise the next summary would count the same coins twice.
  EXPECT_EQ(aam->coinSinkCount(), 0);
  EXPECT_EQ(aam->coinSinkAmount(), 0);
}

// A second manager with the same identity must find the first one's events through the settings
// file. The time reply does not parse here, and the events are still queued when they are read
// back.
TEST_F(AdvanceAnalytics, TheStoredLinesSurviveARestartAndKeepTheSettingsReadable) {
  ZPAdvanceAnalyticsManager* aam = started("ERROR", {"0"});
  aam->TrackActivityStart("say \"hi\" \\ |", "b", "c");
  aam->TrackCoinSource(7);
  const std::string key = aam->StorageKey();
  quandor::QNDUserDefaults::discardForTesting();  // a new start reads the file
  // The cast gives null both for a missing key and for a value of another type, so one assertion
  // covers both.
  auto* stored =
      dynamic_cast<engine::Dictionary*>(quandor::QNDUserDefaults::standardUserDefaults()->getObject(key));
  ASSERT_NE(stored, nullptr) << "the settings file no longer reads";
  auto* next = new ZPAdvanceAnalyticsManager();
  next->Initialize("app", "P_ANDROID", "u1", "3.0", 3600);
  // No session is started on this manager, so its queue holds only what was stored. The activity
  // is at index 1, behind the session start; the coin source adds no event of its own.
  next->ReadFromLocalStorage();
  ASSERT_EQ(next->getEventQueue()->count(), 2u);
  EXPECT_EQ(static_cast<ZPAnalyticsEvent*>(next->getEventQueue()->objectAtIndex(1))->detail1,
            "say \"hi\" \\ |");
  next->release();
}

TEST_F(AdvanceAnalytics, UploadsWaitForTheServerTimeAndAnEmptyQueueStillPings) {
  ZPAdvanceAnalyticsManager* aam = started("1800000000");
  EXPECT_NE(aam->getTimeOffset(), 0);
  // The time reply ran the first upload at once: it sent the start event.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return uploads().size() == 1 && !aam->getRequestInFlight(); }));
  EXPECT_EQ(aam->getEventQueue()->count(), 0u);
  // Nothing is queued any more, yet the report still goes out, with a record count of 0.
  aam->ReportEventsToBackEnd();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return uploads().size() == 2 && !aam->getRequestInFlight(); }));
  EXPECT_EQ(formField(uploads()[1].body, "recordCount"), "0");
  // The expected "" means that the field was sent without content; a field left out would read
  // "<absent>".
  EXPECT_EQ(formField(uploads()[1].body, "events"), "");
}

}  // namespace
