// test-labels: threading
// The outbox kept in a journal file: restarts replay what was added, removed
// and refused; a record cut short by a kill or damaged is skipped without
// losing the ones before it; removed items are compacted away; texts with the
// journal's separators round-trip; a queue kept in the settings store by an
// outbox without a journal moves over once, ids and refusals included.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OutboxItems.h"
#include "TestSupport.h"
#include "TimerTestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDOutbox.h"
#include "framework/QNDOutboxJournal.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace {

using quandor::QNDOutbox;
using quandor::QNDUserDefaults;
using Verdict = QNDOutbox::Verdict;

// Checks what an outbox finds again after a restart when its queue is kept in a journal file. A
// test fills an outbox, ends it with close() or make(), and lets make() build a new one on the
// same key and file. It then compares texts, ids and refusal counts with those from before. Some
// tests also read the journal's bytes or replace them, which they do while no outbox is open.
constexpr const char* kKey = "TestJournalQueue";
constexpr const char* kFile = "TestJournalQueue.journal";

engine::Dictionary* item(const std::string& text) { return testsupport::outboxItem(text); }
std::string textOf(engine::Object* o) { return testsupport::outboxItemText(o); }

class OutboxJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    timertest::pauseTimersAtExit();
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    // Puts the documents under this test's own temporary directory. It follows the clearing of the
    // registry, and the path is forgotten next so that one from an earlier test's directory is not
    // used.
    ASSERT_TRUE(shell::registerDesktopFileSaver(dir_.path() + "/files/", "JournalTest/1.0"));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
  }
  void TearDown() override {
    close();
    QNDUserDefaults::discardForTesting();
  }

  // The outbox goes away, as at the end of a run.
  void close() {
    engine::safeRelease(outbox_);
    // Cleared because close() can run again for the same test, from make() or from TearDown.
    outbox_ = nullptr;
  }

  // A new outbox on the stored items, as a restart makes it.
  QNDOutbox* make(bool journal = true, std::size_t maxBatch = 1) {
    // The old outbox ends before the new one starts, so two never work on one journal at a time.
    close();
    QNDUserDefaults::discardForTesting();
    QNDOutbox::Options options;
    options.storeKey = kKey;
    options.logName = "TestJournal";
    options.maxBatch = maxBatch;
    // Far above what waits in these tests, so the cap never removes an item and a missing one
    // points to the journal.
    options.maxItems = 1000;
    if (journal) options.journalFile = kFile;
    // The callback only notes the text and never answers. A batch stays in flight until the test
    // calls FinishCurrent with a verdict.
    outbox_ = new QNDOutbox(
        options, [this](const std::string&, engine::Dictionary* p, int) { posted_.push_back(textOf(p)); });
    return outbox_;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (engine::Object* o : *outbox_->payloads()) out.push_back(textOf(o));
    return out;
  }
  // In queue order like texts(), so the same index means the same item in both.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < outbox_->count(); ++i) out.push_back(outbox_->idAt(i));
    return out;
  }
  std::string path() const { return quandor::QNDFileSaverAdapter::GetFilePathInDocuments(kFile); }
  std::string fileText() const {
    // Binary mode, here and in writeFile, keeps line ends unchanged, so sizes and offsets match
    // the bytes in the file.
    std::ifstream in(path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& text) const {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << text;
  }

  testsupport::TempDir dir_;
  QNDOutbox* outbox_ = nullptr;
  std::vector<std::string> posted_;
};

TEST_F(OutboxJournal, ARestartReplaysAddsRemovalsAndRefusalsWithTheirIds) {
  QNDOutbox* box = make();
  for (const char* t : {"a", "b", "c", "d"}) box->Add(item(t));
  const std::vector<std::string> before = ids();
  box->Start();
  box->FinishCurrent(Verdict::Delivered);  // "a" leaves, "b" goes
  box->FinishCurrent(Verdict::Refused);    // "b" refused once
  // Taken after the removal and the refusal are written, so the comparison below sees the effect
  // of the one add alone.
  const std::string written = fileText();
  box->Add(item("e"));
  const std::string appended = fileText();
  EXPECT_GT(appended.size(), written.size());
  EXPECT_EQ(appended.compare(0, written.size(), written), 0) << "an add appends, the rest stays";
  // The settings store is not used.
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getObject(kKey), nullptr);

  box = make();
  EXPECT_EQ(texts(), (std::vector<std::string>{"b", "c", "d", "e"}));
  const std::vector<std::string> after = ids();
  ASSERT_EQ(after.size(), 4u);
  // The ids before were those of a, b, c and d. Without the first they must equal the first three
  // now, and the fourth belongs to e.
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
            std::vector<std::string>(before.begin() + 1, before.end()));
  EXPECT_EQ(box->refusalsAt(0), 1);
  EXPECT_EQ(box->refusalsAt(1), 0);
}

TEST_F(OutboxJournal, ATornOrDamagedRecordIsSkippedAndTheOthersStay) {
  QNDOutbox* box = make();
  for (const char* t : {"a", "b", "c"}) box->Add(item(t));
  close();
  const std::string whole = fileText();
  // A valid record as long as it is whole. The cases cut it at half its length or just before its
  // line end, and "torn" must not appear in either.
  const std::string lastRecord = quandor::QNDOutboxJournal::AddRecord({"x-9", 0, {{"text", "torn"}}});
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  std::string damaged = whole;
  // The first line end closes a's record, so the offset falls into b's. One flipped bit there must
  // cost b alone, while c after it is still read.
  damaged[whole.find('\n') + 20] ^= 1;  // a byte of the second record's body
  const Case cases[] = {
      {"a kill in the middle of the last record",
       whole + lastRecord.substr(0, lastRecord.size() / 2),
       {"a", "b", "c"}},
      {"a kill before the last line ended",
       whole + lastRecord.substr(0, lastRecord.size() - 1),
       {"a", "b", "c"}},
      {"a changed byte", damaged, {"a", "c"}},
      {"a line of rubbish",
       whole.substr(0, whole.find('\n') + 1) + "rubbish\n" + whole.substr(whole.find('\n') + 1),
       {"a", "b", "c"}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.text);
    box = make();
    EXPECT_EQ(texts(), c.expected);
    // Later records are not joined to the torn one.
    box->Add(item("after"));
    // The second restart shows that "after" was stored as a record of its own. Written onto the
    // end of a torn line, it would be lost with it.
    box = make();
    std::vector<std::string> expected = c.expected;
    expected.push_back("after");
    EXPECT_EQ(texts(), expected);
    // Ends the outbox before the next round overwrites its file.
    close();
  }
}

TEST_F(OutboxJournal, SeparatorsInTextsAndKeysRoundTrip) {
  QNDOutbox* box = make();
  // Holds real tabs and line ends and also a backslash followed by the letter t, which must not
  // come back as a tab.
  const std::string odd = "tab\there\nline\\back\\tslash\r\"quote\"|";
  engine::Dictionary* d = item(odd);
  d->setObject(quandor::QNDString::createWithString("v"), "key\twith\ttabs");
  box->Add(d);
  box = make();
  ASSERT_EQ(box->count(), 1u);
  EXPECT_EQ(texts()[0], odd);
  auto* payload = static_cast<engine::Dictionary*>(box->payloads()->objectAtIndex(0));
  EXPECT_EQ(payload->allKeys(), (std::vector<std::string>{"text", "key\twith\ttabs"}));
}

TEST_F(OutboxJournal, DeliveredItemsAreCompactedAwayAndTheQueueStays) {
  QNDOutbox* box = make(true, 10);
  box->Start();
  int next = 0;
  for (int round = 0; round < 200; ++round) {
    // 200 rounds of 10 add item0 to item1999, and nearly all are delivered, so most records in the
    // journal become useless.
    for (int i = 0; i < 10; ++i) box->Add(item("item" + std::to_string(next++)));
    box->Start();
    box->FinishCurrent(Verdict::Delivered);
  }
  const std::vector<std::string> waiting = texts();
  // Some items can still wait, since those added while a batch is in flight are not part of it.
  ASSERT_LT(waiting.size(), 20u);
  const std::size_t oneRecord =
      quandor::QNDOutboxJournal::AddRecord({"0123456789abcdef-1", 0, {{"text", "item1999"}}}).size();
  // The 2000 adds alone would take about twice this limit, so a smaller file shows that old
  // records were dropped on the way.
  EXPECT_LT(fileText().size(), oneRecord * 1000) << "the journal was never rewritten";
  box = make(true, 10);
  EXPECT_EQ(texts(), waiting);
  EXPECT_EQ(texts().back(), "item1999");
}

TEST_F(OutboxJournal, AQueueInTheSettingsStoreMovesOverOnce) {
  QNDOutbox* box = make(false);
  for (const char* t : {"a", "b", "c"}) box->Add(item(t));
  box->Start();
  // Leaves a refusal count of 1 on the first item, so the move has more than texts and ids to
  // carry over.
  box->FinishCurrent(Verdict::Refused);
  const std::vector<std::string> before = ids();
  close();

  box = make(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ids(), before);
  EXPECT_EQ(box->refusalsAt(0), 1);
  // Both entries must be gone from the settings store, or a later start could find the old queue
  // and move it again.
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getObject(kKey), nullptr);
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getObject(std::string(kKey) + ".outbox"), nullptr);
  box->Add(item("d"));
  box = make(true);
  // Another restart gives four items and not seven, so a, b and c were not brought over a second
  // time.
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ids().front(), before.front());
}

}  // namespace
