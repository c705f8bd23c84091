/*
 * Routes each report either straight to the installed sink or into a bounded queue, deciding under
 * one lock. Sinks run only after that lock is released, so a sink may itself call Report without
 * deadlocking.
 */
#include "framework/QNDErrorReporter.h"

#include <deque>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"

namespace quandor {

namespace {
using WaitingReport = std::tuple<std::string, std::string, std::string>;

// Reports are queued only while the sink is empty, and installing one empties the queue under the
// same lock.
struct State {
  engine::Mutex mutex;
  QNDErrorReporter::Sink sink GUARDED_BY(mutex);
  std::deque<WaitingReport> waiting GUARDED_BY(mutex);
};

State& state() {
  static auto* s = new State();  // never destroyed: reports may come at exit
  return *s;
}
}  // namespace

void QNDErrorReporter::Report(const std::string& tag, const std::string& message,
                              const std::string& ownerId) {
  engine::log("[ErrorReport] %s: %s (%s)", tag.c_str(), message.c_str(), ownerId.c_str());
  auto& s = state();
  Sink sink;
  {
    engine::MutexLock lock(s.mutex);
    if (!s.sink) {
      if (s.waiting.size() >= kMaxWaiting) {
        s.waiting.pop_front();
        engine::log("[ErrorReport] too many reports before the tracker started; the oldest was dropped");
      }
      s.waiting.emplace_back(tag, message, ownerId);
      return;
    }
    // The copy keeps the function alive for the call below even if SetSink replaces it meanwhile.
    sink = s.sink;
  }
  sink(tag, message, ownerId);
}

void QNDErrorReporter::SetSink(Sink sink) {
  auto& s = state();
  std::vector<WaitingReport> handOver;
  {
    engine::MutexLock lock(s.mutex);
    s.sink = sink;
    if (sink) {
      handOver.assign(s.waiting.begin(), s.waiting.end());
      s.waiting.clear();
    }
  }
  // An empty sink leaves this list empty, so it is not called. A report made by another thread
  // during the loop can reach the sink before older ones.
  for (auto& r : handOver) sink(std::get<0>(r), std::get<1>(r), std::get<2>(r));
}

std::size_t QNDErrorReporter::Waiting() {
  auto& s = state();
  engine::MutexLock lock(s.mutex);
  return s.waiting.size();
}

}  // namespace quandor
