// The game server's transport: the listening socket, one session per TCP
// connection, frames in and out over the multiplayer wire form
// (platform/multiplayer/Codec.h), and the timers that guard them.
//
// A frame or message that breaks the wire form closes its connection with a
// log line. A connection that has not logged in after the login time-out is
// closed, so idle connections cannot keep the descriptors. When accepting fails (at the descriptor limit, for
// one) the accept loop waits, 100 ms at first and doubling up to 1 s, and tries again, while the open
// sessions go on being served.
//
// Everything runs on the io_context's one thread (the network thread),
// including the handler's calls.
#pragma once

#include <boost/asio.hpp>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "gameserver/GameLog.h"
#include "multiplayer/Codec.h"

namespace localworld::game {

// One client connection.
struct Session {
  Session(boost::asio::ip::tcp::socket s);
  boost::asio::ip::tcp::socket socket;
  boost::asio::steady_timer loginTimer;
  mp::codec::FrameReader reader;
  char buffer[64 * 1024];
  std::deque<std::string> outbox;
  std::string inflight;  // being written
  std::size_t queued = 0;
  bool writing = false, closed = false;
  std::string peer;  // "address:port"
  // The commands' own: the login name (empty until logged in), its user id
  // and the joined room's id (-1: none); loginHeld: a login the server holds
  // back on purpose, which the login time-out leaves alone.
  std::string player;
  bool loginHeld = false;
  // The login name as log lines show it (printable()).
  std::string logId() const { return printable(player, 128); }
  int userId = 0;
  int roomId = -1;
};
using SessionPtr = std::shared_ptr<Session>;

class Transport {
 public:
  // What the transport hands on.
  class Handler {
   public:
    virtual ~Handler() = default;
    // A well-formed operation from an open session, in arrival order.
    virtual void onOp(const SessionPtr& session, const mp::codec::ClientOp& op) = 0;
    // The session is closing: still listed, no longer written to.
    virtual void onClose(const SessionPtr& session) = 0;
  };

  // loginTimeoutMs is read at each accept (0: no time-out); it and the
  // handler must outlive the transport.
  Transport(boost::asio::io_context& io, const GameLog& log, Handler& handler, const int& loginTimeoutMs);
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Binds, listens and starts accepting; returns the port. Throws
  // std::runtime_error when the address cannot be bound. Before the loop runs.
  int listen(const std::string& host, int port);
  // Stops accepting and closes every session.
  void stop();
  // Stops accepting and closes every session, logging why; listenAgain()
  // accepts on the same address and port again (false with why when the
  // port cannot be had again).
  void closeAll(const char* why);
  bool listenAgain(std::string& why);
  bool listening() const { return acceptor_.is_open(); }

  // Closes the session (once; later calls do nothing), logging why.
  void close(const SessionPtr& session, const char* why);
  // Queues bytes as they are; a peer that lets more than 8 MiB queue up is
  // closed from the loop. Nothing for a closed session.
  void write(const SessionPtr& session, std::string bytes);
  // Encodes and sends an event; one that cannot be encoded is logged and dropped.
  void send(const SessionPtr& session, const mp::codec::ServerEvent& event);
  // An EXTENSION_RESPONSE of extension ext with params "cmd" set to cmd.
  void reply(const SessionPtr& session, const std::string& ext, const std::string& cmd,
             mp::DataObjectPtr params = mp::DataObjectPtr());
  // The framed bytes of an event, for sending one encoding to many; empty
  // (logged, what for) when it cannot be encoded.
  std::string encode(const mp::codec::ServerEvent& event, const std::string& what);

  const std::set<SessionPtr>& sessions() const { return sessions_; }
  // The open session logged in as player, or null.
  SessionPtr sessionOf(const std::string& player) const;

 private:
  void accept();
  void retryAccept();
  void read(const SessionPtr& session);
  void handlePayload(const SessionPtr& session, const std::string& payload);
  void flush(const SessionPtr& session);

  boost::asio::io_context& io_;
  const GameLog& log_;
  Handler& handler_;
  const int& loginTimeoutMs_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptRetry_;
  int acceptDelayMs_ = 0;  // the next wait after a failed accept; 0 after a success
  std::set<SessionPtr> sessions_;
  std::string host_;  // where listen() bound, for listenAgain()
  int port_ = 0;
};

}  // namespace localworld::game
