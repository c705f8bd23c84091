// Helper for the settings-store crash test: loads the store from the documents
// folder given as its argument, checks that what it loaded is one whole state,
// then writes and synchronises new states in a loop until it is killed.
//
// Each state i is: "text" = writerText(i), "nested" = {"i": i, "name":
// writerText(i)}, "odd" = i is odd, "counter" = i. Four counted changes per
// state, so a 20th-change write always falls on a whole state too.
//
// Output, one line each: "start <counter loaded, -1 for none>", then "<i>"
// after state i was synchronised. Exit codes: 2 a synchronise failed, 3 the
// loaded state was not whole, 64 usage.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/AutoreleasePool.h"
#include "engine/Dictionary.h"
#include "engine/Thread.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/DesktopFileSaver.h"
#include "user_defaults_writer.h"

using quandor::QNDString;
using quandor::QNDUserDefaults;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <documents folder>\n", argv[0]);
    return 64;
  }
  engine::markMainThread();
  if (!shell::registerDesktopFileSaver(argv[1])) return 64;
  QNDUserDefaults* store = QNDUserDefaults::standardUserDefaults();
  int counter = -1;
  if (!store->getString("counter").empty()) {
    counter = std::atoi(store->getString("counter").c_str());
    std::string problem = writerStateProblem(store, counter);
    if (!problem.empty()) {
      std::fprintf(stderr, "loaded state %d is not whole: %s\n", counter, problem.c_str());
      return 3;
    }
  }
  std::printf("start %d\n", counter);
  std::fflush(stdout);
  for (int i = counter + 1;; ++i) {
    store->setString(writerText(i), "text");
    auto* nested = engine::Dictionary::create();
    nested->setObject(QNDString::createWithInt(i), "i");
    nested->setObject(QNDString::createWithString(writerText(i)), "name");
    store->setObject(nested, "nested");
    store->setBool(i % 2 == 1, "odd");
    store->setInt(i, "counter");
    if (!store->synchronize()) return 2;
    std::printf("%d\n", i);
    std::fflush(stdout);
    engine::AutoreleasePool::instance().drain();
  }
}
