/*
 * Accepts TCP connections, cuts their bytes into frames, hands each decoded message to the
 * handler, and queues what is sent back. A session lives in sessions_ from accept until close, the
 * single way out, which also tells the handler. Each session has at most one read and one write
 * under way, and their callbacks hold the session, so they test closed before going on. Callbacks
 * and calls share this state without locks, so they must run on the one network thread.
 */
#include "gameserver/Transport.h"

#include <algorithm>
#include <stdexcept>

namespace localworld::game {

using boost::asio::ip::tcp;

namespace {
// A peer that does not read its pushes is cut off past this many queued bytes.
constexpr std::size_t kMaxQueuedBytes = 8u << 20;
// The wait doubles between these bounds while accepting keeps failing: 100, 200, 400, 800, then
// 1000 ms. A successful accept sets it back to 0.
constexpr int kFirstAcceptRetryMs = 100;
constexpr int kLastAcceptRetryMs = 1000;
}  // namespace

Session::Session(tcp::socket s) : socket(std::move(s)), loginTimer(socket.get_executor()) {}

Transport::Transport(boost::asio::io_context& io, const GameLog& log, Handler& handler,
                     const int& loginTimeoutMs)
    : io_(io),
      log_(log),
      handler_(handler),
      loginTimeoutMs_(loginTimeoutMs),
      acceptor_(io),
      acceptRetry_(io) {}

// Each step runs only if the one before succeeded, so ec holds the first failure. With port 0 the
// system picks a free port; the real one is read back and kept, so that listenAgain returns to the
// same port.
int Transport::listen(const std::string& host, int port) {
  tcp::endpoint endpoint(boost::asio::ip::make_address(host), static_cast<unsigned short>(port));
  boost::system::error_code ec;
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("game server cannot listen on " + host + ":" + std::to_string(port) + ": " +
                             ec.message());
  accept();
  host_ = host;
  port_ = acceptor_.local_endpoint().port();
  return port_;
}

void Transport::stop() { closeAll("server stopping"); }

void Transport::closeAll(const char* why) {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  acceptRetry_.cancel();
  // close erases from sessions_, so the loop walks a copy. The acceptor is closed beforehand,
  // which also ends the pending accept.
  auto sessions = sessions_;
  for (auto& session : sessions) close(session, why);
}

bool Transport::listenAgain(std::string& why) {
  if (acceptor_.is_open()) return true;
  tcp::endpoint endpoint(boost::asio::ip::make_address(host_), static_cast<unsigned short>(port_));
  boost::system::error_code ec;
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code ignored;
    // The open may have worked although a later step failed. Left open, the acceptor would make
    // the next call return true at the top without listening.
    acceptor_.close(ignored);
    why = "cannot listen on port " + std::to_string(port_) + " again: " + ec.message();
    return false;
  }
  acceptDelayMs_ = 0;
  accept();
  return true;
}

void Transport::accept() {
  acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
    // A closed acceptor ends this chain of accepts; listenAgain starts a new one.
    if (ec == boost::asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors (or another passing failure): the connection stays
      // queued, so trying again at once would only spin.
      acceptDelayMs_ = std::clamp(acceptDelayMs_ * 2, kFirstAcceptRetryMs, kLastAcceptRetryMs);
      log_("accept failed: %s; trying again in %d ms", ec.message().c_str(), acceptDelayMs_);
      return retryAccept();
    }
    acceptDelayMs_ = 0;
    auto session = std::make_shared<Session>(std::move(socket));
    boost::system::error_code ignored;
    auto remote = session->socket.remote_endpoint(ignored);
    session->peer = remote.address().to_string() + ":" + std::to_string(remote.port());
    session->socket.set_option(tcp::no_delay(true), ignored);
    sessions_.insert(session);
    log_("connection from %s", session->peer.c_str());
    if (loginTimeoutMs_ > 0) {
      session->loginTimer.expires_after(std::chrono::milliseconds(loginTimeoutMs_));
      // The weak pointer keeps the timer from holding a dropped session alive. A session whose
      // login is being held is left open past the limit.
      session->loginTimer.async_wait([this, weak = std::weak_ptr<Session>(session)](const auto& error) {
        auto s = weak.lock();
        if (error || !s || s->closed || !s->player.empty() || s->loginHeld) return;
        close(s, "did not log in in time");
      });
    }
    read(session);
    accept();
  });
}

void Transport::retryAccept() {
  acceptRetry_.expires_after(std::chrono::milliseconds(acceptDelayMs_));
  acceptRetry_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec && acceptor_.is_open()) accept();
  });
}

// One read may bring part of a frame or several, so the reader collects bytes and the loop takes
// out complete payloads. Handling one may close the session, hence the test before each next
// payload and before reading again.
void Transport::read(const SessionPtr& session) {
  session->socket.async_read_some(
      boost::asio::buffer(session->buffer),
      [this, session](const boost::system::error_code& ec, std::size_t n) {
        if (session->closed) return;
        if (ec) return close(session, ec == boost::asio::error::eof ? "closed by peer" : "read failed");
        if (!session->reader.feed(session->buffer, n)) {
          log_("refusing a frame from %s: %s", session->peer.c_str(), session->reader.error().c_str());
          return close(session, "bad frame");
        }
        std::string payload;
        while (!session->closed && session->reader.next(payload)) handlePayload(session, payload);
        if (!session->closed) read(session);
      });
}

void Transport::handlePayload(const SessionPtr& session, const std::string& payload) {
  mp::codec::ClientOp op;
  std::string error;
  if (!mp::codec::decodeClientOp(payload, op, error)) {
    log_("refusing a message from %s: %s", session->peer.c_str(), printable(error, 256).c_str());
    return close(session, "malformed message");
  }
  handler_.onOp(session, op);
}

void Transport::close(const SessionPtr& session, const char* why) {
  if (session->closed) return;
  // Set before the handler is told, so a nested close returns at once and anything written to this
  // session from onClose is dropped.
  session->closed = true;
  log_("closing %s (%s): %s", session->peer.c_str(), printable(session->player, 128).c_str(), why);
  handler_.onClose(session);
  boost::system::error_code ignored;
  session->loginTimer.cancel();
  session->socket.shutdown(tcp::socket::shutdown_both, ignored);
  session->socket.close(ignored);
  sessions_.erase(session);
}

void Transport::write(const SessionPtr& session, std::string bytes) {
  if (session->closed || bytes.empty()) return;
  // Counts the bytes waiting in outbox and those in the running write. The limit is 8388608 bytes;
  // past it the queue is discarded and the session is on its way to being closed.
  session->queued += bytes.size();
  if (session->queued > kMaxQueuedBytes) {
    // Closed from the loop, not here: the caller may be walking the room's players.
    session->outbox.clear();
    boost::asio::post(io_, [this, session] { close(session, "not reading its pushes"); });
    return;
  }
  session->outbox.push_back(std::move(bytes));
  flush(session);
}

// Writes on one socket must not overlap, and inflight must not change while one runs. Bytes that
// arrive meanwhile wait in outbox, and the completion callback calls flush again to send them
// together, in order.
void Transport::flush(const SessionPtr& session) {
  if (session->writing || session->outbox.empty() || session->closed) return;
  session->writing = true;
  // Everything queued goes out in one write.
  session->inflight.clear();
  for (auto& bytes : session->outbox) session->inflight += bytes;
  session->outbox.clear();
  boost::asio::async_write(session->socket, boost::asio::buffer(session->inflight),
                           [this, session](const boost::system::error_code& ec, std::size_t) {
                             session->writing = false;
                             if (session->closed) return;
                             if (ec) return close(session, "write failed");
                             session->queued -= session->inflight.size();
                             flush(session);
                           });
}

// Returns an empty string on failure, which write ignores and pushRoom checks for. The text in
// what serves only the log.
std::string Transport::encode(const mp::codec::ServerEvent& event, const std::string& what) {
  std::string json, error;
  if (!mp::codec::encodeServerEvent(event, json, error)) {
    log_("cannot encode %s: %s", printable(what, 128).c_str(), error.c_str());
    return "";
  }
  return mp::codec::frame(json);
}

void Transport::send(const SessionPtr& session, const mp::codec::ServerEvent& event) {
  write(session, encode(event, "an event for " + session->player));
}

// The event's cmd field carries the extension's name; the command itself travels inside params,
// which is changed here.
void Transport::reply(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                      mp::DataObjectPtr params) {
  if (!params) params = mp::DataObject::Create();
  params->PutUtfString("cmd", cmd);
  mp::codec::ServerEvent event;
  event.type = mp::EventType::EXTENSION_RESPONSE;
  event.cmd = ext;
  event.params = params;
  send(session, event);
}

// The closed test matters during close, when the handler runs while the session is still in the
// set.
SessionPtr Transport::sessionOf(const std::string& player) const {
  for (auto& s : sessions_)
    if (s->player == player && !s->closed) return s;
  return nullptr;
}

}  // namespace localworld::game
