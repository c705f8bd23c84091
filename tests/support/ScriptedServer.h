// A small scripted game-server peer for the client's tests: listens on a free
// loopback port, decodes each connection's operations with the shared codec,
// records them and answers through a script the test sets. Everything runs on
// the server's own thread; the test thread talks to it through post().
#pragma once

#include <array>
#include <boost/asio.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Codec.h"

namespace mptest {

namespace asio = boost::asio;
using asio::ip::tcp;

// Runs an accept loop and one read loop per connection on a single thread, turning incoming bytes
// into frames and frames into operations, which are recorded and then handed to the script. The
// connection map is used only on that thread, so test-side calls reach it through post(), which
// blocks until the work has run. The script, the recorded operations and the counters are shared
// under mutex_ instead. Destruction closes every socket first and then lets the loop run dry.
class ScriptedServer {
 public:
  struct Conn {
    int id;
    tcp::socket socket;
    mp::codec::FrameReader reader;
    // Bounds one read, not one frame: a longer frame arrives over several reads.
    std::array<char, 8192> buffer{};
    explicit Conn(int i, asio::io_context& io) : id(i), socket(io) {}
  };
  // Called on the server thread for every operation received; may send().
  using Script = std::function<void(ScriptedServer&, Conn&, const mp::codec::ClientOp&)>;

  ScriptedServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    // Port 0 made the system choose; the real number is read before the thread starts and stays
    // fixed.
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~ScriptedServer() {
    // Must come before the work guard is dropped, since post() needs a running loop. Closing
    // aborts the pending accept and reads, whose handlers then return without re-arming, so run()
    // can end and join() succeeds.
    post([this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      for (auto& c : conns_) c.second->socket.close(ignored);
      conns_.clear();
    });
    work_.reset();
    thread_.join();
  }

  int port() const { return port_; }
  void setScript(Script s) {
    // An operation already being answered finishes with the script copied for it; the next one
    // gets the new script.
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(s);
  }

  // Runs fn on the server thread and waits for it.
  void post(std::function<void()> fn) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // Capturing locals by reference works because this call outlives the handler. Calling post()
    // from a script would wait forever, as the server thread would be waiting for itself.
    asio::post(io_, [&] {
      fn();
      // Notifying under the lock keeps the waiter from returning and destroying cv while
      // notify_all() still uses it.
      std::lock_guard<std::mutex> lock(m);
      done = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done; });
  }

  // Server thread: writes bytes to a connection (errors ignored).
  void sendRaw(Conn& c, const std::string& bytes) {
    boost::system::error_code ignored;
    asio::write(c.socket, asio::buffer(bytes), ignored);
  }
  void send(Conn& c, const mp::codec::ServerEvent& ev) {
    std::string json, error;
    // An event that fails to encode sends nothing.
    if (mp::codec::encodeServerEvent(ev, json, error)) sendRaw(c, mp::codec::frame(json));
  }

  // Test thread: to every open connection.
  void pushAll(const mp::codec::ServerEvent& ev) {
    post([&] {
      for (auto& c : conns_) send(*c.second, ev);
    });
  }
  void sendRawAll(const std::string& bytes) {
    post([&] {
      for (auto& c : conns_) sendRaw(*c.second, bytes);
    });
  }
  void dropAll() {
    post([this] {
      boost::system::error_code ignored;
      // Reads aborted by this close don't count in closedByPeer(), and the listener keeps
      // accepting.
      for (auto& c : conns_) c.second->socket.close(ignored);
      conns_.clear();
    });
  }

  std::vector<mp::codec::ClientOp> ops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_;
  }
  int accepted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
  }
  // Connections whose peer closed them.
  int closedByPeer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closedByPeer_;
  }

 private:
  void accept() {
    // The handlers share ownership, so socket and buffer outlive an erase from conns_ while an
    // operation is pending.
    auto c = std::make_shared<Conn>(nextId_++, io_);
    acceptor_.async_accept(c->socket, [this, c](const boost::system::error_code& ec) {
      if (ec) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++accepted_;
      }
      conns_[c->id] = c;
      read(c);
      accept();
    });
  }

  void read(const std::shared_ptr<Conn>& c) {
    c->socket.async_read_some(asio::buffer(c->buffer),
                              [this, c](const boost::system::error_code& ec, std::size_t n) {
                                if (ec) {
                                  if (ec == asio::error::eof || ec == asio::error::connection_reset) {
                                    std::lock_guard<std::mutex> lock(mutex_);
                                    ++closedByPeer_;
                                  }
                                  conns_.erase(c->id);
                                  return;
                                }
                                if (!c->reader.feed(c->buffer.data(), n)) {
                                  // The handler holds the last reference, so the socket closes
                                  // when it finishes.
                                  conns_.erase(c->id);
                                  return;
                                }
                                std::string payload;
                                // One read may complete several frames or none.
                                while (c->reader.next(payload)) {
                                  mp::codec::ClientOp op;
                                  std::string error;
                                  // An undecodable payload is skipped unrecorded and the
                                  // connection stays open.
                                  if (!mp::codec::decodeClientOp(payload, op, error)) continue;
                                  Script script;
                                  {
                                    // Recording precedes the answer, so a test that sees the reply
                                    // finds the operation in ops(). The script runs on a copy
                                    // outside the lock because it may call ops() or setScript(),
                                    // which take the same non-recursive mutex.
                                    std::lock_guard<std::mutex> lock(mutex_);
                                    ops_.push_back(op);
                                    script = script_;
                                  }
                                  if (script) script(*this, *c, op);
                                }
                                // Re-armed only after parsing, so no read overwrites the buffer in
                                // use.
                                read(c);
                              });
  }

  // Declared first so it is destroyed after the sockets and acceptor that use it.
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{std::in_place,
                                                                                  asio::make_work_guard(io_)};
  tcp::acceptor acceptor_;
  int port_ = 0;
  std::thread thread_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<Conn>> conns_;
  mutable std::mutex mutex_;
  Script script_;
  std::vector<mp::codec::ClientOp> ops_;
  int accepted_ = 0;
  int closedByPeer_ = 0;
};

}  // namespace mptest
