// The settings store over a temporary documents folder. A "restart" drops the
// store from memory and loads it from the file again, as a new start would.
#include "framework/QNDUserDefaults.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "TestSupport.h"
#include "engine/Array.h"
#include "engine/AutoreleasePool.h"
#include "engine/Dictionary.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDString.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"
#include "user_defaults_writer.h"

namespace fs = std::filesystem;
using quandor::QNDFileSaverAdapter;
using quandor::QNDString;
using quandor::QNDUserDefaults;
using testsupport::readFile;

namespace {

class UserDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::useJavaRegistry();
    shell::JavaRegistry::clear();
    docs_ = dir_.path() + "/files/";
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
    QNDFileSaverAdapter::ForgetDocumentsPath();
    QNDUserDefaults::discardForTesting();
  }
  void TearDown() override {
    QNDUserDefaults::discardForTesting();
    QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::JavaRegistry::clear();
    engine::AutoreleasePool::instance().drain();
  }
  static QNDUserDefaults* store() { return QNDUserDefaults::standardUserDefaults(); }
  static QNDUserDefaults* restart() {
    QNDUserDefaults::discardForTesting();
    engine::AutoreleasePool::instance().drain();
    return store();
  }
  std::string file() const { return readFile(docs_ + "standardUserDefaults.json"); }
  std::vector<std::string> keptAside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(docs_)) {
      std::string name = e.path().filename().string();
      if (name.find(".unreadable-") != std::string::npos) names.push_back(e.path().string());
    }
    return names;
  }

  testsupport::TempDir dir_;
  std::string docs_;
};

TEST_F(UserDefaults, EveryTwentiethCountedChangeWrites) {
  for (int i = 1; i <= 19; ++i) store()->setInt(i, "n" + std::to_string(i));
  EXPECT_FALSE(fs::exists(docs_ + "standardUserDefaults.json"));
  store()->setInt(20, "n20");  // stored first, then counted: the write includes it
  EXPECT_NE(file().find("\"n20\":20"), std::string::npos) << file();

  // 19 more, then setObject as the 40th: counted first, so the write lacks it.
  for (int i = 1; i <= 19; ++i) store()->setBool(i % 2, "b" + std::to_string(i));
  auto* dict = engine::Dictionary::create();
  dict->setObject(QNDString::createWithString("v"), "inner");
  store()->setObject(dict, "K");
  EXPECT_NE(file().find("\"b19\":true"), std::string::npos);
  EXPECT_EQ(file().find("\"K\""), std::string::npos);
  EXPECT_TRUE(store()->synchronize());
  EXPECT_NE(file().find("\"K\":{\"inner\":\"v\"}"), std::string::npos) << file();
}

TEST_F(UserDefaults, SynchronizeWritesAtOnceWithoutResettingTheCount) {
  for (int i = 1; i <= 19; ++i) {
    store()->setInt(i, "latest");
    EXPECT_TRUE(store()->synchronize());
    EXPECT_EQ(file(), "{\"latest\":" + std::to_string(i) + "}");
  }
  // The 20th counted change still writes on its own.
  fs::remove(docs_ + "standardUserDefaults.json");
  store()->setInt(20, "latest");
  EXPECT_EQ(file(), "{\"latest\":20}");
}

TEST_F(UserDefaults, ValuesComeBackAfterARestartAsTheFileHoldsThem) {
  auto* dict = engine::Dictionary::create();
  dict->setObject(QNDString::createWithInt(3), "level");
  auto* list = engine::Array::create();
  list->addObject(QNDString::createWithString("a"));
  list->addObject(QNDString::createWithBool(false));
  dict->setObject(list, "list");
  store()->setBool(true, "Flag");
  store()->setBool(false, "Off");
  store()->setInt(-42, "Int");
  store()->setString("plain", "Text");
  store()->setString("say \"hi\"\\ now\n", "Quoted");
  store()->setString("", "Empty");
  store()->setObject(dict, "Dict");
  store()->setObject(QNDString::createWithUInt(3000000000u), "Big");
  ASSERT_TRUE(store()->synchronize());
  EXPECT_NE(file().find("\"Flag\":true"), std::string::npos) << file();

  QNDUserDefaults* s = restart();
  struct Case {
    const char* key;
    std::string text;
    QNDString::Kind kind;
  };
  const Case cases[] = {
      {"Flag", "1", QNDString::Kind::Bool},
      {"Off", "0", QNDString::Kind::Bool},
      {"Int", "-42", QNDString::Kind::Int},
      {"Text", "plain", QNDString::Kind::String},
      {"Quoted", "say \\\"hi\\\"\\\\ now\\n", QNDString::Kind::String},  // in its escaped form
      {"Empty", "", QNDString::Kind::String},
      {"Big", "3000000000", QNDString::Kind::Unsigned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* value = dynamic_cast<QNDString*>(s->getObject(c.key));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), c.text);
    EXPECT_EQ(value->kind(), c.kind);
  }
  auto* back = dynamic_cast<engine::Dictionary*>(s->getObject("Dict"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(dynamic_cast<engine::String*>(back->objectForKey("level"))->text(), "3");
  auto* backList = dynamic_cast<engine::Array*>(back->objectForKey("list"));
  ASSERT_NE(backList, nullptr);
  ASSERT_EQ(backList->count(), 2u);
  EXPECT_EQ(dynamic_cast<engine::String*>(backList->objectAtIndex(1))->text(), "0");
  // Once read back (keys now in the parser's order), the file no longer
  // changes across restarts: escapes are written back as they were read.
  ASSERT_TRUE(s->synchronize());
  const std::string settled = file();
  ASSERT_TRUE(restart()->synchronize());
  EXPECT_EQ(file(), settled);
}

TEST_F(UserDefaults, GettersFallBackForAbsentKeysAndNonTexts) {
  auto* dict = engine::Dictionary::create();
  store()->setObject(dict, "Dict");
  store()->setString("t", "Text");
  auto* fallback = QNDString::createWithString("fallback");
  EXPECT_EQ(store()->getString("Never"), "");
  EXPECT_EQ(store()->getString("Never", "x"), "x");
  EXPECT_EQ(store()->getString("Dict"), "");  // a dictionary is not a text
  EXPECT_EQ(store()->getString("Dict", "x"), "x");
  EXPECT_EQ(store()->getString("Text", "x"), "t");
  EXPECT_EQ(store()->getObject("Never"), nullptr);
  EXPECT_EQ(store()->getObject("Never", fallback), fallback);
  EXPECT_EQ(store()->getObject("Dict", fallback), dict);
  store()->setObject(nullptr, "Dict");
  EXPECT_EQ(store()->getObject("Dict"), nullptr);
}

TEST_F(UserDefaults, RemovalWritesNothingAndResetWritesAnEmptyObject) {
  store()->setString("kept", "Key");
  ASSERT_TRUE(store()->synchronize());
  store()->RemoveObjectForKey("Key");
  EXPECT_EQ(store()->getString("Key"), "");
  EXPECT_EQ(restart()->getString("Key"), "kept");  // the file still had it

  store()->resetDefaults();
  EXPECT_EQ(file(), "{}");
  QNDUserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(file(), "{}");
  EXPECT_EQ(restart()->getString("Key"), "");
}

TEST_F(UserDefaults, UnreadableFilesAreKeptAsideAndTheLastGoodCopyIsUsed) {
  const std::string cases[] = {
      "{\"Name\":\"cut short",       // torn write
      "[1,2,3]",                     // JSON, but not an object
      "5",                           // a scalar
      "",                            // empty file
      std::string("\x00\xFF{}", 4),  // bytes that are no JSON
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(bad);
    fs::remove_all(docs_);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
    // A good start keeps a copy; then the file is spoilt.
    store()->setString("Ann", "Name");
    store()->setBool(true, "FBLoggedIn");
    ASSERT_TRUE(store()->synchronize());
    restart();
    testsupport::writeFile(docs_ + "standardUserDefaults.json", bad);

    testsupport::LogCapture log;
    QNDUserDefaults* s = restart();
    EXPECT_EQ(s->getString("Name"), "Ann");
    EXPECT_EQ(s->getString("FBLoggedIn"), "1");
    auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), bad);  // kept byte for byte
    EXPECT_TRUE(log.contains("cannot be read as a settings dictionary"));
    EXPECT_TRUE(log.contains("kept as " + aside[0]));
    EXPECT_TRUE(log.contains("settings restored from"));
    // The restored state is the file again.
    EXPECT_EQ(restart()->getString("Name"), "Ann");
    QNDUserDefaults::discardForTesting();
  }
}

TEST_F(UserDefaults, UnreadableFileWithoutACopyStartsEmptyButStaysOnDisk) {
  testsupport::writeFile(docs_ + "standardUserDefaults.json", "[\"not\",\"settings\"]");
  testsupport::LogCapture log;
  EXPECT_EQ(store()->getString("anything"), "");
  EXPECT_TRUE(log.contains("starting with empty settings"));
  auto aside = keptAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), "[\"not\",\"settings\"]");
  // The next write makes the file an object again; the kept file stays.
  store()->setInt(1, "n");
  ASSERT_TRUE(store()->synchronize());
  EXPECT_EQ(file(), "{\"n\":1}");
  EXPECT_EQ(keptAside().size(), 1u);
}

TEST_F(UserDefaults, MissingFileAfterAGoodStartComesBackFromTheCopy) {
  store()->setString("v", "USER_ID_KEY");
  ASSERT_TRUE(store()->synchronize());
  restart();
  fs::remove(docs_ + "standardUserDefaults.json");
  EXPECT_EQ(restart()->getString("USER_ID_KEY"), "v");
  EXPECT_EQ(file(), "{\"USER_ID_KEY\":\"v\"}");
}

TEST_F(UserDefaults, FailedWritesReportFalseAndLeaveTheFile) {
  store()->setString("old", "k");
  ASSERT_TRUE(store()->synchronize());
  const std::string before = file();
  store()->setString("new", "k");

  // A Java side that loses the text.
  shell::JavaRegistry::add(QNDFileSaverAdapter::kJavaClass, "SaveFileContentToDocuments",
                           "(Ljava/lang/String;Ljava/lang/String;)V",
                           [](const shell::JavaArgs&) { return shell::JavaValue(); });
  EXPECT_FALSE(store()->synchronize());
  EXPECT_EQ(file(), before);

  // No Java side at all: the documents folder is unknown.
  shell::JavaRegistry::clear();
  QNDFileSaverAdapter::ForgetDocumentsPath();
  testsupport::LogCapture log;
  EXPECT_FALSE(store()->synchronize());
  EXPECT_TRUE(log.contains("the documents folder is unknown"));
  EXPECT_EQ(file(), before);
  EXPECT_EQ(restart()->getString("k"), "");  // starts empty, writes nothing
  EXPECT_EQ(file(), before);
}

// The crash test: a writer process that stores and synchronises in a loop is
// killed at random moments; after each kill the file must read back whole and
// hold at least the last state the writer had synchronised.
TEST_F(UserDefaults, SurvivesAWriterKilledAtRandomMoments) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  int known = -1;  // the state the file held after the previous kill
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(QND_USER_DEFAULTS_WRITER, QND_USER_DEFAULTS_WRITER, docs_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string output;
    char buf[4096];
    ssize_t n;
    // Most kills land in the write loop: wait (bounded) until the writer has
    // loaded and synchronised at least once, however slow this build runs.
    // Every fifth kill lands at start-up.
    auto lines = [&output] { return std::count(output.begin(), output.end(), '\n'); };
    if (run % 5 != 0) {
      for (int waited = 0; lines() < 2 && waited < 10000; waited += 10) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && (n = read(out[0], buf, sizeof buf)) > 0) {
          output.append(buf, static_cast<std::size_t>(n));
        }
      }
    }
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while ((n = read(out[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, code " << WEXITSTATUS(status) << "\n"
                                     << output;

    // The last state the writer reported synchronised (or what it started from).
    int acknowledged = known;
    std::size_t pos = 0;
    while (pos < output.size()) {
      std::size_t end = output.find('\n', pos);
      if (end == std::string::npos) break;  // a line cut by the kill
      std::string line = output.substr(pos, end - pos);
      if (line.rfind("start ", 0) == 0) {
        EXPECT_EQ(std::stoi(line.substr(6)), known) << "the writer loaded another state";
      } else {
        acknowledged = std::stoi(line);
      }
      pos = end + 1;
    }

    QNDUserDefaults* s = restart();
    int loaded = s->getString("counter").empty() ? -1 : std::stoi(s->getString("counter"));
    // At most one state past the acknowledged one: the one being written.
    EXPECT_GE(loaded, acknowledged);
    EXPECT_LE(loaded, acknowledged + 1);
    if (loaded >= 0) {
      EXPECT_EQ(writerStateProblem(s, loaded), "");
    }
    QNDUserDefaults::discardForTesting();
    engine::AutoreleasePool::instance().drain();
    known = loaded;
  }
  EXPECT_TRUE(keptAside().empty());
  RecordProperty("states_written", known + 1);
  // Every run that waited for a synchronised state made progress, so the
  // kills landed among real writes.
  EXPECT_GE(known, 40);
}

// A store first used before the documents folder is known (a component made
// ahead of the launch) reads its file once the folder is known, and what was
// changed meanwhile goes over the file's values, also in what it writes.
TEST_F(UserDefaults, UseBeforeTheDocumentsFolderIsKnownReadsTheFileLater) {
  struct Case {
    const char* name;
    std::function<void(QNDUserDefaults*)> meanwhile;
    std::string expected;  // the file once the folder is known
  };
  const std::vector<Case> cases = {
      {"only reads", [](QNDUserDefaults* s) { EXPECT_EQ(s->getString("ZP_ID_KEY"), ""); },
       "{\"ZP_ID_KEY\":\"ZP_00000001\",\"keep\":\"1\",\"gone\":\"x\"}"},
      {"sets and a synchronize that cannot write",
       [](QNDUserDefaults* s) {
         s->setString("2", "keep");
         s->setBool(true, "new");
         EXPECT_FALSE(s->synchronize());
       },
       "{\"ZP_ID_KEY\":\"ZP_00000001\",\"gone\":\"x\",\"keep\":\"2\",\"new\":true}"},
      {"a removal, and a key removed then set again",
       [](QNDUserDefaults* s) {
         s->RemoveObjectForKey("gone");
         s->RemoveObjectForKey("keep");
         s->setString("3", "keep");
       },
       "{\"ZP_ID_KEY\":\"ZP_00000001\",\"keep\":\"3\"}"},
      {"a reset, then a set",
       [](QNDUserDefaults* s) {
         s->resetDefaults();
         s->setInt(7, "after");
       },
       "{\"after\":7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store()->resetDefaults();
    store()->setString("ZP_00000001", "ZP_ID_KEY");
    store()->setString("1", "keep");
    store()->setString("x", "gone");
    ASSERT_TRUE(store()->synchronize());
    const std::string before = file();

    // A new start whose first use comes before the folder is known.
    shell::JavaRegistry::clear();
    QNDFileSaverAdapter::ForgetDocumentsPath();
    testsupport::LogCapture log;
    QNDUserDefaults* early = restart();
    c.meanwhile(early);
    EXPECT_EQ(file(), before) << "nothing written while the folder is unknown";
    EXPECT_FALSE(log.contains("starting empty"));

    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
    EXPECT_EQ(store(), early);
    EXPECT_EQ(file(), c.expected);
    // What the store answers is what a new start reads back.
    const std::string keep = store()->getString("keep");
    EXPECT_EQ(restart()->getString("keep"), keep);
    EXPECT_EQ(file(), c.expected);
  }
}

}  // namespace
