// test-labels: net threading
// The analytics endpoints of the local world: in-house batches kept once per
// event id (a batch sent again after a lost acknowledgement adds nothing),
// refused and scripted faults, and the advanced analytics upload and time.
#include <gtest/gtest.h>

#include <string>

#include "WorldHarness.h"

namespace {

using lwtest::WorldHarness;

// Escapes each byte that is not a letter or digit, high half first: '[' is 0x5B and becomes "%5B".
// Reading the text as unsigned char keeps bytes from 0x80 up from giving a negative index into
// hex. A '%' already in the text becomes "%25", so it survives one decoding.
std::string encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Builds a form body whose one field is a JSON array with an event per id. The ids are pasted in
// without escaping, so they must hold no quotes or backslashes. The escaped quotes in "action"
// check that the text comes through both the form and the JSON layer intact.
std::string batch(const std::vector<std::string>& ids) {
  std::string events;
  for (const std::string& id : ids) {
    if (!events.empty()) events += ",";
    events += R"({"app_id":"a","user_id":"u","action":"x \"q\"","opt_counter":1,"event_id":")" + id + "\"}";
  }
  return "ZephAnalyticsTracker=" + encoded("[" + events + "]");
}

const char* kForm = "application/x-www-form-urlencoded";

TEST(TrackerEndpoint, RepeatsAfterALostAcknowledgementAreDropped) {
  WorldHarness world;
  // The fault has to be set before the post it should hit, and it covers that one post only: the
  // second is answered normally.
  world.control("/control/tracker/fault", lwtest::fromJson(R"({"endpoint":"inhouse","kind":"loseack"})"));
  auto first = world.post("/wvd-tracker.php", batch({"p-1", "p-2"}), kForm);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 500);  // kept, but the client never hears "1"
  auto again = world.post("/wvd-tracker.php", batch({"p-1", "p-2", "p-3"}), kForm);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, "1");
  const Json::Value events = world.get("/control/tracker/events");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["eventId"].asString(), "p-1");
  EXPECT_EQ(events[0]["event"]["action"].asString(), "x \"q\"");
  EXPECT_EQ(events[2]["eventId"].asString(), "p-3");
  const Json::Value posts = world.get("/control/tracker/posts");
  ASSERT_EQ(posts.size(), 2u);
  // The second post carried three events. Only p-3 was new, so one is kept and p-1 and p-2 count
  // as repeats.
  EXPECT_EQ(posts[1]["kept"].asInt(), 1);
  EXPECT_EQ(posts[1]["repeats"].asInt(), 2);
}

TEST(TrackerEndpoint, FaultsAndRefusals) {
  WorldHarness world;
  struct Case {
    const char* fault;  // "" for none
    std::string body;
    int status;
    std::string reply;
    // A running total, as all the cases share one world. r-1 is refused, then dropped, and kept
    // only at the third try; the bad bodies after it leave the total at 1. Changing the order of
    // the cases changes these numbers.
    unsigned keptAfter;
  };
  const std::vector<Case> cases = {
      {R"({"endpoint":"inhouse","kind":"refuse"})", batch({"r-1"}), 200, "0", 0},
      {R"({"endpoint":"inhouse","kind":"drop"})", batch({"r-1"}), 503, "", 0},
      {R"({"endpoint":"inhouse","kind":"delay","delayMs":200})", batch({"r-1"}), 200, "1", 1},
      {"", "ZephAnalyticsTracker=" + encoded("{not an array"), 200, "0", 1},
      {"", "ZephAnalyticsTracker=" + encoded("[1,2]"), 200, "0", 1},
      {"", "nothing=here", 200, "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.body);
    if (*c.fault) world.control("/control/tracker/fault", lwtest::fromJson(c.fault));
    auto res = world.post("/wvd-tracker.php", c.body, kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.reply);
    EXPECT_EQ(world.get("/control/tracker/events").size(), c.keptAfter);
  }
  // A batch over the cap is refused whole.
  std::vector<std::string> many;
  // The bound is inclusive, which makes 501 ids, m-0 to m-500.
  for (int i = 0; i <= 500; ++i) many.push_back("m-" + std::to_string(i));
  auto res = world.post("/wvd-tracker.php", batch(many), kForm);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "0") << res->status;
  // A fault for an unknown endpoint is itself refused with 400.
  auto bad =
      world.post("/control/tracker/fault", R"({"endpoint":"elsewhere","kind":"refuse"})", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

TEST(TrackerEndpoint, AdvancedUploadsAndTime) {
  WorldHarness world;
  auto time = world.post("/time.php", "", kForm);
  ASSERT_TRUE(time);
  EXPECT_GT(std::stoll(time->body), 1600000000LL);
  world.control("/control/tracker/fault", lwtest::fromJson(R"({"endpoint":"time","kind":"garbage"})"));
  EXPECT_EQ(world.post("/time.php", "", kForm)->body, "<html>gateway</html>");
  // The newline separates two event lines. The "%7C" in the second is encoded once more by
  // encoded(), so decoding the form gives back "%7C" and not a bar, which would look like one more
  // field separator.
  auto up = world.post(
      "/eventtracker.php",
      "sessionID=s1&recordCount=2&appID=a&events=" + encoded("1|LEVELUP|1|2|0|1\n2|X|a%7Cb|||1"), kForm);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->body, "1");
  const Json::Value uploads = world.get("/control/tracker/uploads");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["fields"]["recordCount"].asString(), "2");
  ASSERT_EQ(uploads[0]["lines"].size(), 2u);
  EXPECT_EQ(uploads[0]["lines"][1].asString(), "2|X|a%7Cb|||1");
  // Clearing empties the list of uploads while the world keeps running.
  world.control("/control/tracker/clear");
  EXPECT_EQ(world.get("/control/tracker/uploads").size(), 0u);
}

}  // namespace
