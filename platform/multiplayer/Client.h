// The multiplayer client: one TCP connection to the game server, run by the
// client's own network thread, speaking the wire form of Codec.h.
//
// Events (Entities.h lists them with their parameters) are queued by the
// network thread. In thread-safe mode (the default) they wait until
// ProcessEvents delivers them, in order, on the thread that calls it; with
// thread-safe mode off the network thread delivers them itself as they come.
//
// Lifetime: a client is always held by a boost::shared_ptr (Create). While
// ProcessEvents delivers, the client holds a reference to itself, so a
// listener may release or replace the caller's reference, remove listeners or
// send requests; the client goes away once delivery ends. Destroying a client
// closes its connection without events and stops its thread. At the
// process's exit (std::exit or a return from main) the threads of clients
// still alive are stopped and joined the same way, before the process's
// later exit work; such a client delivers nothing more.
//
// Every member function may be called from any thread.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

#include "Data.h"
#include "Entities.h"
#include "Event.h"
#include "Requests.h"

namespace mp {

class Client : public boost::enable_shared_from_this<Client> {
 public:
  // A new, unconnected client with its network thread running. debug on logs
  // every frame sent and received (a login's password is never logged).
  static boost::shared_ptr<Client> Create(bool debug = false);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Switches between queued delivery (true) and delivery on the network
  // thread (false). Events already queued stay queued until delivered.
  void ThreadSafeMode(bool on);
  bool IsThreadSafeMode() const;
  // HTTP tunnelling: recorded only; this client always connects directly.
  void UseBlueBox(bool on);
  bool IsBlueBoxOn() const;
  void Debug(bool on);
  bool IsDebug() const;

  // Registers a handler for one event type; handlers of a type run in the
  // order they were added. Removing takes effect at once, also for the event
  // being delivered.
  ListenerId AddEventListener(EventType type, EventHandler handler);
  void RemoveEventListener(EventType type, ListenerId id);
  void RemoveAllEventListeners();

  // Starts connecting; the outcome arrives as CONNECTION ("success" true, or
  // false with "errorMessage" when the host is unknown or refuses).
  // Throws std::invalid_argument for an empty host or a port outside 1 to
  // 65535, std::logic_error while a connection is being made or is open.
  void Connect(const std::string& host, int port);
  // Closes the connection: CONNECTION_LOST follows for an open connection,
  // CONNECTION with "success" false for one still being made; nothing when
  // there is none. IsConnected is false from the call on. Never throws.
  void Disconnect();
  // True from the moment the connection is made until it closes.
  bool IsConnected() const;

  // Delivers the events queued so far to their listeners on the calling
  // thread; events queued meanwhile wait for the next call. A call made while
  // another delivery of this client runs (from a listener, or from another
  // thread) delivers nothing.
  void ProcessEvents();

  // Encodes and sends a request. Without an open connection, or when the
  // request cannot be encoded (a leave without a room, an extension request
  // without a command, data nested too deeply, text that is not UTF-8, a frame
  // over the size limit), nothing is sent and a line is logged.
  void Send(const RequestPtr& request);

 private:
  struct Core;
  // Closes the connection without events and ends the network thread;
  // joins it unless called on it. Idempotent.
  static void Stop(const std::shared_ptr<Core>& core);
  static void StopAllAtExit();
  explicit Client(bool debug);
  std::shared_ptr<Core> core_;
};
using ClientPtr = boost::shared_ptr<Client>;

}  // namespace mp
