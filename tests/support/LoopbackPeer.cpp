/*
 * Accepts loopback connections and answers them from scripts, using one accept thread and one more
 * thread per connection. acceptLoop() hands a socket to serve(), which normally reads and records
 * a request, asks responder_ for a script and lets play() carry it out. mutex_ guards the recorded
 * requests, the open descriptors and the worker list; stopping_ is an atomic flag that the loops
 * look at about every 50 ms. The destructor depends on that flag and on a fixed order: accept
 * thread first, then the connections, then their workers.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string lower(std::string s) {
  // The cast matters because tolower() is undefined for negative values, which a plain char above
  // 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Sends every byte unless the other side has gone; no SIGPIPE.
void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send() may take only part of the bytes, so the loop carries on from the first unsent one.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Waits up to ms for fd to become readable; true when it is.
bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up or socket error counts as readable too; the recv() that follows then reports it to
  // the caller.
  return ::poll(&p, 1, ms) > 0;
}

}  // namespace

std::string PeerRequest::header(const std::string& name) const {
  const std::string want = lower(name);
  // Starting at the first line break skips the request line. The last header has no line break
  // after it, so end is npos there and the loop stops after that line.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos) {
    std::size_t start = pos + 2;
    std::size_t end = head.find("\r\n", start);
    std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos && lower(trim(line.substr(0, colon))) == want)
      return trim(line.substr(colon + 1));
    pos = end;
  }
  return "";
}

bool PeerRequest::hasHeader(const std::string& name) const {
  const std::string want = lower(name) + ":";
  // The line break before the name and the colon after it force a whole-name match: "Range" is not
  // found in "Content-Range: x". Unlike header(), this tells an empty header from an absent one.
  return lower(head).find("\r\n" + want) != std::string::npos;
}

PeerScript& PeerScript::send(std::string bytes) {
  steps_.push_back({Step::Send, std::move(bytes), 0});
  return *this;
}

PeerScript& PeerScript::delayMs(int ms) {
  steps_.push_back({Step::Delay, "", ms});
  return *this;
}

// Playing stops at the first close, reset or hold, so steps added after one of them are not
// played.
PeerScript& PeerScript::close() {
  steps_.push_back({Step::Close, "", 0});
  return *this;
}

PeerScript& PeerScript::reset() {
  steps_.push_back({Step::Reset, "", 0});
  return *this;
}

PeerScript& PeerScript::hold() {
  steps_.push_back({Step::Hold, "", 0});
  return *this;
}

PeerScript& PeerScript::withoutReading() {
  readsRequest_ = false;
  return *this;
}

PeerScript PeerScript::http(int status, const std::string& body, const std::vector<std::string>& headers) {
  // Before "::" the lookup ignores functions, so http means the namespace here and not this
  // method.
  return PeerScript().send(http::response(status, body, headers)).close();
}

namespace http {

// head(200, 5) gives "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n". Extra headers are given
// without their line break.
std::string head(int status, long long contentLength, const std::vector<std::string>& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  if (contentLength >= 0) out += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  return out + "\r\n";
}

std::string response(int status, const std::string& body, const std::vector<std::string>& headers) {
  std::vector<std::string> all = headers;
  all.push_back("Connection: close");
  return head(status, static_cast<long long>(body.size()), all) + body;
}

std::string chunk(const std::string& bytes) {
  char size[32];
  // The size line is hexadecimal: 26 bytes are announced as "1a".
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

std::string lastChunk() { return "0\r\n\r\n"; }

}  // namespace http

std::string refusedLoopbackUrl(const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port field is still zero, so bind() picks a free port and getsockname() reads back which
  // one.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("refusedLoopbackUrl: no port");
  ::close(fd);  // bound but never listening, and now closed: connections are refused
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

LoopbackPeer::LoopbackPeer(PeerScript script, int readTimeoutMs)
    : responder_([script](const PeerRequest&, int) { return script; }), readTimeoutMs_(readTimeoutMs) {
  // Must be set before start(), since connection threads read it. The responder constructor leaves
  // it true, because its script is chosen only after the request is read.
  readFirst_ = script.readsRequest();
  start();
}

LoopbackPeer::LoopbackPeer(Responder responder, int readTimeoutMs)
    : responder_(std::move(responder)), readTimeoutMs_(readTimeoutMs) {
  start();
}

void LoopbackPeer::start() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("LoopbackPeer: socket failed");
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("LoopbackPeer: bind or listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket listens and port_ is set; a throw earlier in start() leaves no
  // thread behind to join.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackPeer::~LoopbackPeer() {
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  // Joined before the lists are touched, so no connection or worker can be added after they are
  // emptied.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only shut down, not closed: each worker still uses its descriptor and closes it in forget().
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    // The workers are moved out so they can be joined without the lock, which they need themselves
    // in forget() and pause().
    workers.swap(workers_);
  }
  changed_.notify_all();
  for (auto& w : workers) w.join();
  ::close(listenFd_);
}

std::string LoopbackPeer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<PeerRequest> LoopbackPeer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::size_t LoopbackPeer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool LoopbackPeer::waitForRequests(std::size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before waiting, so requests that have already arrived return true at
  // once.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

void LoopbackPeer::acceptLoop() {
  while (!stopping_) {
    if (!readable(listenFd_, 50)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection accepted just as the peer stops is closed here and gets no worker.
    if (stopping_) {
      ::close(fd);
      break;
    }
    openFds_.push_back(fd);
    int index = connections_++;
    workers_.emplace_back([this, fd, index] { serve(fd, index); });
  }
}

void LoopbackPeer::serve(int fd, int index) {
  PeerRequest request;
  if (readFirst_) {
    // The result is not used: a request cut short is still recorded and answered, with complete
    // left false.
    readRequest(fd, request);
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests are listed as their reading ends, so with parallel connections a position here can
    // differ from the connection's index.
    requests_.push_back(request);
    changed_.notify_all();
  }
  // The lock is released by now, so a responder may call requests() without deadlock.
  play(fd, responder_(request, index));
}

bool LoopbackPeer::readRequest(int fd, PeerRequest& request) {
  // One deadline covers head and body together.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
  auto readSome = [&]() -> bool {
    while (!stopping_) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count());
      if (left <= 0) return false;
      if (!readable(fd, std::min(left, 50))) continue;
      char buf[65536];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      request.raw.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    return false;
  };
  std::size_t headEnd;
  while ((headEnd = request.raw.find("\r\n\r\n")) == std::string::npos) {
    if (!readSome()) return false;
  }
  request.head = request.raw.substr(0, headEnd);
  std::size_t sp1 = request.head.find(' ');
  // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the method is the first 4 characters and
  // the target the 2 from position 5, "/a".
  std::size_t sp2 = request.head.find(' ', sp1 + 1);
  if (sp1 != std::string::npos) request.method = request.head.substr(0, sp1);
  if (sp2 != std::string::npos) request.target = request.head.substr(sp1 + 1, sp2 - sp1 - 1);
  // A missing header reads as "", which converts to 0, meaning no body.
  const std::size_t length = std::strtoull(request.header("Content-Length").c_str(), nullptr, 10);
  // The interim reply goes out only while no body byte has arrived; a client that already sends
  // its body is not waiting for it.
  if (length > 0 && lower(request.header("Expect")) == "100-continue" && request.raw.size() == headEnd + 4)
    sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  while (request.raw.size() < headEnd + 4 + length) {
    if (!readSome()) break;
  }
  // The body starts after the 4-byte blank-line mark. With a length of 10 and 6 bytes received,
  // body holds 6 and complete is false; bytes beyond the length stay in raw only.
  request.body = request.raw.substr(headEnd + 4, length);
  request.complete = request.body.size() == length;
  return request.complete;
}

bool LoopbackPeer::pause(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // True when the full time passed, false when the peer is stopping. New requests notify changed_
  // too, and the condition keeps them from ending the pause early.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void LoopbackPeer::play(int fd, const PeerScript& script) {
  using Step = PeerScript::Step;
  for (const Step& step : script.steps()) {
    switch (step.kind) {
      case Step::Send:
        sendAll(fd, step.bytes);
        break;
      case Step::Delay:
        if (!pause(step.ms)) {
          forget(fd);
          return;
        }
        break;
      case Step::Reset: {
        // Must be set before forget() closes the socket, since it is that close which then sends
        // the reset.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        forget(fd);
        return;
      }
      case Step::Hold:
        while (!stopping_) {
          if (!readable(fd, 50)) continue;
          char buf[4096];
          // Input is read and dropped, so the client's hang-up behind it can be noticed.
          if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
        }
        forget(fd);
        return;
      case Step::Close:
        // A break would leave only the switch and go on to the next step.
        goto orderly;
    }
  }
orderly:
  // Half-close, then let the client read to the end and hang up, so the
  // kernel sends FIN rather than RST for bytes still unread.
  ::shutdown(fd, SHUT_WR);
  {
    // A client that keeps its side open is given one second, then the socket is closed anyway.
    const auto until = SteadyClock::now() + std::chrono::seconds(1);
    while (!stopping_ && SteadyClock::now() < until) {
      if (!readable(fd, 50)) continue;
      char buf[4096];
      if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
    }
  }
  forget(fd);
}

void LoopbackPeer::forget(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removal and close share one lock, so the destructor cannot shut down a descriptor number that
  // has been closed and reused.
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
}

}  // namespace testsupport
