// test-labels: threading
#include "framework/QNDErrorReporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "TestSupport.h"

using quandor::QNDErrorReporter;

namespace {

// Exercises the error reporter through its static interface. Reports made while no sink is
// installed wait in a bounded queue and are also logged; installing a sink hands the waiting ones
// over in order, and later reports then go straight to it. Collected supplies such a sink and
// stores each report as one line. The sink and queue are shared by the whole process, so each test
// first removes the sink, and removes it again before its local Collected goes away.
struct Collected {
  std::mutex mutex;
  std::vector<std::string> lines;
  QNDErrorReporter::Sink sink() {
    // The lambda captures the Collected object by pointer, so the sink must be removed before that
    // object leaves scope.
    return [this](const std::string& tag, const std::string& message, const std::string& owner) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(tag + "|" + message + "|" + owner);
    };
  }
};

TEST(ErrorReporter, ReportsBeforeTheSinkWaitAndArriveInOrder) {
  QNDErrorReporter::SetSink(nullptr);
  testsupport::LogCapture log;
  QNDErrorReporter::Report("Texture_Loading_Error", "a.png is Currepted", "a");
  QNDErrorReporter::Report("GameData", "{\"x\":1}", "p1");
  EXPECT_EQ(QNDErrorReporter::Waiting(), 2u);
  EXPECT_TRUE(log.contains("Texture_Loading_Error: a.png is Currepted (a)"));

  Collected c;
  QNDErrorReporter::SetSink(c.sink());
  EXPECT_EQ(QNDErrorReporter::Waiting(), 0u);
  QNDErrorReporter::Report("Late", "m", "o");
  EXPECT_EQ(c.lines, (std::vector<std::string>{"Texture_Loading_Error|a.png is Currepted|a",
                                               "GameData|{\"x\":1}|p1", "Late|m|o"}));
  QNDErrorReporter::SetSink(nullptr);
}

TEST(ErrorReporter, WaitingReportsAreBounded) {
  QNDErrorReporter::SetSink(nullptr);
  testsupport::LogCapture log;
  for (std::size_t i = 0; i < QNDErrorReporter::kMaxWaiting + 5; ++i)
    QNDErrorReporter::Report("T", std::to_string(i), "");
  EXPECT_EQ(QNDErrorReporter::Waiting(), QNDErrorReporter::kMaxWaiting);
  EXPECT_TRUE(log.contains("the oldest was dropped"));
  Collected c;
  QNDErrorReporter::SetSink(c.sink());
  ASSERT_EQ(c.lines.size(), QNDErrorReporter::kMaxWaiting);
  EXPECT_EQ(c.lines.front(), "T|5|");  // the five oldest went first
  QNDErrorReporter::SetSink(nullptr);
}

TEST(ErrorReporter, ReportsFromManyThreadsAllArrive) {
  Collected c;
  QNDErrorReporter::SetSink(nullptr);
  testsupport::LogCapture quiet;
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&go, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 40; ++i) QNDErrorReporter::Report("T", std::to_string(t), "");
    });
  go = true;
  QNDErrorReporter::SetSink(c.sink());  // installed while threads report
  // Joining first matters: the check below reads the lines without the mutex, and its 160 is 4
  // threads times 40 reports, whether queued or delivered directly.
  for (auto& th : threads) th.join();
  EXPECT_EQ(c.lines.size(), 160u);
  QNDErrorReporter::SetSink(nullptr);
}

}  // namespace
