// The road by which every layer reports an error to the error tracker.
//
// The error-report queue lives in the top layer; the framework and the data
// layer report through this small seam instead of naming it. The queue
// installs itself as the sink at launch; until then reports wait here (at
// most kMaxWaiting, the oldest dropped first with a log line) and are handed
// over, in order, when the sink is installed. Every report is also written to
// the engine log.
//
// Threads: Report may be called from any thread; the sink is called on the
// reporting thread, outside the reporter's lock (the queue's own entry point
// is safe from any thread). SetSink belongs to the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quandor {

class QNDErrorReporter {
 public:
  // tag: the fixed text naming the kind of error; message: the details
  // (already a text: callers turn dictionaries into compact JSON first);
  // ownerId: who reports (a player id, a texture name, ...).
  using Sink =
      std::function<void(const std::string& tag, const std::string& message, const std::string& ownerId)>;

  static constexpr std::size_t kMaxWaiting = 200;

  static void Report(const std::string& tag, const std::string& message, const std::string& ownerId = "");
  // Installs the sink (an empty one removes it) and hands it every waiting report.
  static void SetSink(Sink sink);
  // How many reports wait for a sink.
  static std::size_t Waiting();
};

}  // namespace quandor
