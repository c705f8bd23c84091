// test-labels: threading
// The persistent outbox's batches: a delivery removes the whole batch, a
// refused batch is split at once until the refused item stands alone (and is
// set aside after its refusals), the cap spares a batch in flight, and with
// postOnAdd off only Start posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutboxItems.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDOutbox.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDOutbox;
using Verdict = QNDOutbox::Verdict;

engine::Dictionary* item(const std::string& text) { return testsupport::outboxItem(text); }
std::string textOf(engine::Object* o) { return testsupport::outboxItemText(o); }

class OutboxBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/", "OutboxTest/1.0"));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
  }
  void TearDown() override {
    engine::safeRelease(outbox_);
    quandor::QNDUserDefaults::discardForTesting();
  }
  QNDOutbox* make(std::size_t maxBatch, std::size_t maxItems = 200, bool postOnAdd = true) {
    QNDOutbox::Options options;
    options.storeKey = "BatchOutbox";
    options.maxBatch = maxBatch;
    options.maxItems = maxItems;
    options.postOnAdd = postOnAdd;
    outbox_ = new QNDOutbox(options, [this](const std::string&, engine::Dictionary*, int) {
      std::string batch;
      for (std::size_t i = 0; i < outbox_->batchCount(); ++i)
        batch += (i ? "," : "") + textOf(outbox_->payloads()->objectAtIndex(i));
      posts_.push_back(batch);
    });
    return outbox_;
  }
  testsupport::TempDir dir_;
  QNDOutbox* outbox_ = nullptr;
  std::vector<std::string> posts_;
};

TEST_F(OutboxBatch, ADeliveryRemovesTheWholeBatch) {
  QNDOutbox* box = make(3, 200, false);
  for (const char* t : {"a", "b", "c", "d"}) box->Add(item(t));
  EXPECT_TRUE(posts_.empty());  // postOnAdd off: nothing until Start
  box->Start();
  box->Add(item("e"));  // nor while started
  ASSERT_EQ(posts_, (std::vector<std::string>{"a,b,c"}));
  box->FinishCurrent(Verdict::Delivered);
  EXPECT_EQ(posts_.back(), "d,e");
  box->FinishCurrent(Verdict::Delivered);
  EXPECT_EQ(box->count(), 0u);
}

TEST_F(OutboxBatch, ARefusedBatchIsSplitUntilTheRefusedItemIsAlone) {
  QNDOutbox* box = make(4);
  for (const char* t : {"a", "bad", "c", "d"}) box->Add(item(t));
  box->Start();
  // The receiver refuses any batch that holds "bad".
  for (int guard = 0; guard < 20 && box->count() > 0; ++guard) {
    if (!box->inFlight()) box->Start();  // the retry tick
    const bool bad = posts_.back().find("bad") != std::string::npos;
    box->FinishCurrent(bad ? Verdict::Refused : Verdict::Delivered);
  }
  EXPECT_EQ(box->count(), 0u);
  EXPECT_EQ(posts_,
            (std::vector<std::string>{"a,bad,c,d", "a,bad", "a", "bad,c,d", "bad", "bad", "bad", "c,d"}));
}

TEST_F(OutboxBatch, TheCapSparesTheBatchInFlight) {
  QNDOutbox* box = make(2, 3);
  for (const char* t : {"a", "b", "c"}) box->Add(item(t));
  box->Start();         // "a,b" in flight
  box->Add(item("d"));  // the oldest waiting ("c") makes room
  EXPECT_EQ(textOf(box->payloads()->objectAtIndex(2)), "d");
  box->FinishCurrent(Verdict::Delivered);
  EXPECT_EQ(posts_.back(), "d");
}

}  // namespace
