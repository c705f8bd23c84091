// A scripted raw-socket peer on 127.0.0.1 for network tests.
//
// The peer listens on a free loopback port. For every connection it accepts it
// reads one HTTP request (head, then a Content-Length body; it answers
// "Expect: 100-continue"), records it, and plays a script: bytes to send,
// pauses, and how the connection ends (orderly close, reset, or held open and
// silent until the client gives up). Scripts come from a fixed script or from
// a responder called with each request, so a test can show a fault that a
// well-behaved server never produces: silence, a trickle, a reset, garbage, a
// wrong status.
//
// Every wait is bounded: reading a request gives up after readTimeoutMs, and a
// held connection ends when the client closes it or the peer is destroyed.
// The destructor stops accepting, cuts every open connection and joins all of
// the peer's threads. requests() and waitForRequests() are safe from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// One request as the peer read it.
struct PeerRequest {
  std::string raw;     // every byte read: head and body
  std::string method;  // "POST", "GET", ...
  std::string target;  // the request target, e.g. "/jsonrpc/v1/"
  std::string head;    // request line and header lines, without the blank line
  std::string body;
  bool complete = false;  // false when the client stopped before the whole request

  // The first header of that name (case-insensitive), without surrounding
  // spaces; "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

// What the peer does on one connection once the request is read.
class PeerScript {
 public:
  PeerScript() = default;
  // Sends bytes (all of them, or until the client has gone).
  PeerScript& send(std::string bytes);
  // Waits; cut short when the peer is destroyed.
  PeerScript& delayMs(int ms);
  // Ends with an orderly close (FIN). Also the end of a script without one.
  PeerScript& close();
  // Ends with a reset (RST): SO_LINGER 0, then close.
  PeerScript& reset();
  // Ends by keeping the connection open and silent until the client closes it
  // or the peer is destroyed.
  PeerScript& hold();
  // Plays the steps without reading the request first (for a peer that talks
  // before it listens). Give this first.
  PeerScript& withoutReading();

  // A whole reply: status line, Content-Length, "Connection: close", the
  // extra header lines ("Name: value"), the body; then an orderly close.
  static PeerScript http(int status, const std::string& body, const std::vector<std::string>& headers = {});

  struct Step {
    enum Kind { Send, Delay, Close, Reset, Hold } kind;
    std::string bytes;
    int ms = 0;
  };
  const std::vector<Step>& steps() const { return steps_; }
  bool readsRequest() const { return readsRequest_; }

 private:
  std::vector<Step> steps_;
  bool readsRequest_ = true;
};

// Byte builders for scripts.
namespace http {
// "HTTP/1.1 <status> <reason>\r\n" + headers; contentLength < 0 leaves out
// Content-Length (a close-delimited or chunked body follows). Ends with the
// blank line.
std::string head(int status, long long contentLength, const std::vector<std::string>& headers = {});
// head() with Content-Length and "Connection: close", then the body.
std::string response(int status, const std::string& body, const std::vector<std::string>& headers = {});
// One chunk of a chunked body, and the last chunk.
std::string chunk(const std::string& bytes);
std::string lastChunk();
}  // namespace http

// "http://127.0.0.1:<port>" + path for a loopback port that nobody listens on
// (it was free a moment ago): connections to it are refused.
std::string refusedLoopbackUrl(const std::string& path = "/");

class LoopbackPeer {
 public:
  // Called for each request with its index (0, 1, ...) among the connections.
  // It runs on a connection thread.
  using Responder = std::function<PeerScript(const PeerRequest& request, int index)>;

  // Plays the same script on every connection.
  explicit LoopbackPeer(PeerScript script, int readTimeoutMs = 10000);
  explicit LoopbackPeer(Responder responder, int readTimeoutMs = 10000);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path = "/") const;

  // Requests read so far, in the order they were read.
  std::vector<PeerRequest> requests() const;
  std::size_t requestCount() const;
  // Connections accepted so far.
  int connectionCount() const { return connections_.load(); }
  // Waits until at least n requests were read; false after timeoutMs.
  bool waitForRequests(std::size_t n, int timeoutMs) const;

 private:
  void start();
  void acceptLoop();
  void serve(int fd, int index);
  bool readRequest(int fd, PeerRequest& request);
  void play(int fd, const PeerScript& script);
  bool pause(int ms);
  void forget(int fd);

  Responder responder_;
  bool readFirst_ = true;
  int readTimeoutMs_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<PeerRequest> requests_;
  std::vector<int> openFds_;
  std::vector<std::thread> workers_;
};

}  // namespace testsupport
