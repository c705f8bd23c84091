// JSON-RPC round trips per second through the game's client (request built,
// sent on its own thread, reply posted and dispatched on the main loop)
// against bare libcurl POSTs of the same request to the same loopback server,
// one after the other. Prints both rates and their ratio, and, to show where
// the difference lies, the bare POST made on a fresh thread each time (the
// client's one-thread-per-request design).
//   jsonrpc_bench [round trips]   (default 2000)
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <curl/curl.h>

#include "engine/Engine.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDCurl.h"
#include "framework/QNDNotificationCenter.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kReply = "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"coins\":1250,\"xp\":40}}";

class Counter : public engine::Object {
 public:
  void onSuccess(engine::Object*) { ++successes; }
  void onFailure(engine::Object*) { ++failures; }
  int successes = 0;
  int failures = 0;
};

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// One POST the way a plain libcurl client would send it.
bool barePost(const std::string& url, const std::string& body) {
  CURL* h = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json-rpc");
  headers = curl_slist_append(headers, "Accept: application/json-rpc");
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
  const bool ok = curl_easy_perform(h) == CURLE_OK;
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  return ok;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  engine::markMainThread();
  engine::setLogSink([](const std::string&) {});
  quandor::QNDCurl::GlobalInit();

  httplib::Server server;
  server.Post("/jsonrpc/v1/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kReply, "application/json-rpc");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serverThread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/jsonrpc/v1/";
  const std::string request = quandor::JSONRPCClient::BuildRequest("User.getData", {"abc", "12"});

  // The transport writes diagnostic lines to standard output: keep them out
  // of the figures.
  std::fflush(stdout);
  const int savedStdout = ::dup(STDOUT_FILENO);
  FILE* devNull = std::fopen("/dev/null", "w");
  ::dup2(::fileno(devNull), STDOUT_FILENO);

  auto* counter = new Counter();
  auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  auto oneCall = [&] {
    const int before = counter->successes + counter->failures;
    quandor::JSONRPCClient::CallServerURLWithParams(url, counter, ENGINE_OBJECT_HANDLER(Counter::onSuccess),
                                                    counter, ENGINE_OBJECT_HANDLER(Counter::onFailure),
                                                    "User.getData", "abc", "12", "__null__");
    while (counter->successes + counter->failures == before) {
      centre->ProcessFiredNotifications();
      engine::AutoreleasePool::instance().drain();
      std::this_thread::yield();
    }
  };
  int bareFailures = 0;
  for (int i = 0; i < 50; ++i) {  // warm-up of both paths
    oneCall();
    bareFailures += barePost(url, request) ? 0 : 1;
  }

  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) bareFailures += barePost(url, request) ? 0 : 1;
  const double bareSeconds = seconds(start);

  start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::thread t([&] { bareFailures += barePost(url, request) ? 0 : 1; });
    t.join();
  }
  const double threadSeconds = seconds(start);

  start = Clock::now();
  for (int i = 0; i < rounds; ++i) oneCall();
  const double clientSeconds = seconds(start);
  Json::Rpc::Thread::WaitUntilNoneRunning(10000);

  std::fflush(stdout);
  ::dup2(savedStdout, STDOUT_FILENO);
  std::fclose(devNull);
  server.stop();
  serverThread.join();

  const double bareRate = rounds / bareSeconds;
  const double threadRate = rounds / threadSeconds;
  const double clientRate = rounds / clientSeconds;
  std::printf("round trips: %d each, loopback HTTP server\n", rounds);
  std::printf("bare libcurl POST                 %10.0f /s\n", bareRate);
  std::printf("bare libcurl POST, one thread each %9.0f /s\n", threadRate);
  std::printf("JSONRPCClient call                %10.0f /s  (%d failures)\n", clientRate, counter->failures);
  std::printf("ratio client/bare                 %10.2f\n", clientRate / bareRate);
  std::printf("ratio client/bare on a thread     %10.2f\n", clientRate / threadRate);
  const bool ok = counter->failures == 0 && bareFailures == 0;
  counter->release();
  return ok ? 0 : 1;
}
