/*
 * Runs each multiplayer client over one TCP socket and one background thread that drives an asio
 * io_context. Public calls check and change shared state under the core's mutex, then post socket
 * work to that thread. Received bytes pass through the frame reader and the decoder and end as
 * events in a queue. In thread-safe mode ProcessEvents() delivers the queue on its caller's
 * thread; otherwise delivery is posted to the network thread. A generation number lets late
 * completions of an earlier connection be recognised and dropped. Stop() ends a core once, from
 * the destructor or at process exit.
 */
#include "Client.h"

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Codec.h"
#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"

namespace mp {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {
constexpr std::size_t kDebugLineLimit = 400;

// Cuts long payloads for the debug log: 1000 bytes become the first 400 plus "...".
std::string shortened(const std::string& s) {
  return s.size() <= kDebugLineLimit ? s : s.substr(0, kDebugLineLimit) + "...";
}
}  // namespace

// Everything the network thread touches. The thread holds a reference to it,
// so it outlives a client destroyed on that thread.
struct Client::Core : std::enable_shared_from_this<Core> {
  // Connect() moves Idle to Connecting and connectDone() moves that to Connected; a failure, a
  // loss or Disconnect() returns to Idle.
  enum class Link { Idle, Connecting, Connected };
  struct Listener {
    ListenerId id;
    EventType type;
    EventHandler handler;
  };

  // Declared before the resolver and socket, which are built on it and so must be destroyed before
  // it.
  asio::io_context io;
  // Keeps io.run() from returning while no operation is pending; Stop() resets it to let the
  // thread end.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  std::once_flag stopped;  // Client::Stop runs once

  // Network thread only.
  tcp::resolver resolver{io};
  tcp::socket socket{io};
  codec::FrameReader reader;
  // Framed messages in sending order. The front one is the buffer of the write in progress, so it
  // must stay in place until that write completes.
  std::deque<std::string> writes;
  // True while an async_write is outstanding; a second one at the same time could mix the bytes of
  // two messages.
  bool writing = false;
  std::array<char, 16 * 1024> readBuffer{};

  // Under mutex.
  mutable engine::Mutex mutex;
  Link link GUARDED_BY(mutex) = Link::Idle;
  // Counts connections: completions of an earlier one are ignored.
  uint64_t generation GUARDED_BY(mutex) = 0;
  bool connected GUARDED_BY(mutex) = false;
  std::deque<EventPtr> queue GUARDED_BY(mutex);
  std::vector<Listener> listeners GUARDED_BY(mutex);
  ListenerId nextListener GUARDED_BY(mutex) = 1;
  // Set while one deliver() runs its batch, so a nested or parallel call returns at once and
  // events stay in order.
  bool delivering GUARDED_BY(mutex) = false;
  bool threadSafe GUARDED_BY(mutex) = true;
  bool blueBox GUARDED_BY(mutex) = false;
  bool debug GUARDED_BY(mutex) = false;
  bool loggedIn GUARDED_BY(mutex) = false;
  int myUserId GUARDED_BY(mutex) = -1;
  bool shutDown GUARDED_BY(mutex) = false;

  // Every step that follows an asynchronous wait asks this first, since the connection may have
  // ended or been replaced meanwhile.
  bool current(uint64_t gen) const REQUIRES(mutex) { return !shutDown && gen == generation; }

  // Queues an event of connection gen (all when gen is 0); false when stale.
  // Call with the mutex held; deliverLater() after unlocking when it returns
  // true and thread-safe mode is off.
  bool pushLocked(const EventPtr& ev, uint64_t gen) REQUIRES(mutex) {
    if (shutDown || (gen != 0 && gen != generation)) return false;
    queue.push_back(ev);
    return true;
  }
  void push(const EventPtr& ev, uint64_t gen) {
    bool direct;
    {
      engine::MutexLock lock(mutex);
      if (!pushLocked(ev, gen)) return;
      direct = !threadSafe;
    }
    if (direct) deliverLater();
  }
  // Posts the delivery instead of running it, so listeners do not run inside the caller's stack.
  // The captured pointer keeps the core alive until then.
  void deliverLater() {
    auto self = shared_from_this();
    asio::post(io, [self] { self->deliver(); });
  }

  void deliver() {
    std::deque<EventPtr> batch;
    {
      engine::MutexLock lock(mutex);
      if (delivering || shutDown) return;
      delivering = true;
      // Takes the whole queue at once. Events pushed while listeners run stay queued for a later
      // deliver().
      batch.swap(queue);
    }
    // Runs without the mutex, so listeners may call back into the client.
    for (const EventPtr& ev : batch) dispatch(ev);
    engine::MutexLock lock(mutex);
    delivering = false;
  }

  // Stop() clears the listeners, so this also silences the rest of a batch after a shut-down.
  bool registered(ListenerId id) const {
    engine::MutexLock lock(mutex);
    for (const Listener& l : listeners) {
      if (l.id == id) return true;
    }
    return false;
  }

  // Works on a copy of the matching listeners, since handlers may add or remove some. One added
  // during the event does not get it; one removed before its turn is skipped by the check in the
  // loop.
  void dispatch(const EventPtr& ev) {
    std::vector<Listener> targets;
    {
      engine::MutexLock lock(mutex);
      for (const Listener& l : listeners) {
        if (l.type == ev->GetType()) targets.push_back(l);
      }
    }
    for (const Listener& l : targets) {
      if (!registered(l.id)) continue;
      // An exception that escaped would leave delivering set and, on the network thread, end the
      // process.
      try {
        l.handler(ev);
      } catch (const std::exception& e) {
        engine::log("multiplayer: a %s listener threw: %s", eventTypeName(ev->GetType()), e.what());
      } catch (...) {
        engine::log("multiplayer: a %s listener threw", eventTypeName(ev->GetType()));
      }
    }
  }

  static EventPtr makeEvent(EventType type) { return boost::make_shared<Event>(type); }
  static EventPtr errorEvent(EventType type, const std::string& message) {
    EventPtr ev = makeEvent(type);
    ev->Set("errorMessage", message);
    return ev;
  }

  // ---- network thread ----

  void startConnect(uint64_t gen, const std::string& host, int port) {
    {
      engine::MutexLock lock(mutex);
      // Disconnect() or Stop() may have run between the post and this call.
      if (!current(gen)) return;
    }
    boost::system::error_code ignored;
    // Nothing of the previous connection may carry over: neither half a frame in the reader nor
    // unsent messages.
    socket.close(ignored);
    reader = codec::FrameReader();
    writes.clear();
    // Needed because a stale write completion returns before it clears the flag; left set, it
    // would keep the new connection from ever writing.
    writing = false;
    auto self = shared_from_this();
    // Looks up the host, then tries the returned endpoints in turn until one connects. Both kinds
    // of failure end in connectFailed(), which ignores them if the attempt was already cancelled.
    resolver.async_resolve(
        host, std::to_string(port),
        [self, gen](const boost::system::error_code& ec, tcp::resolver::results_type results) {
          if (ec) {
            self->connectFailed(gen, ec.message());
            return;
          }
          asio::async_connect(self->socket, results,
                              [self, gen](const boost::system::error_code& ec2, const tcp::endpoint&) {
                                if (ec2) {
                                  self->connectFailed(gen, ec2.message());
                                } else {
                                  self->connectDone(gen);
                                }
                              });
        });
  }

  void connectFailed(uint64_t gen, const std::string& message) {
    EventPtr ev = makeEvent(EventType::CONNECTION);
    ev->Set("success", false);
    ev->Set("errorMessage", message);
    bool direct;
    {
      engine::MutexLock lock(mutex);
      if (!current(gen)) return;
      link = Link::Idle;
      // Makes any completion still under way for this attempt stale.
      ++generation;
      // Generation 0 skips the comparison, which gen would now fail after the increment.
      pushLocked(ev, 0);
      direct = !threadSafe;
    }
    engine::log("multiplayer: connection failed: %s", message.c_str());
    boost::system::error_code ignored;
    socket.close(ignored);
    if (direct) deliverLater();
  }

  void connectDone(uint64_t gen) {
    EventPtr ev = makeEvent(EventType::CONNECTION);
    ev->Set("success", true);
    bool direct;
    {
      engine::MutexLock lock(mutex);
      if (!current(gen)) return;
      link = Link::Connected;
      connected = true;
      pushLocked(ev, 0);
      direct = !threadSafe;
    }
    boost::system::error_code ignored;
    // Sends small messages at once instead of letting TCP hold them back to merge them.
    socket.set_option(tcp::no_delay(true), ignored);
    if (direct) deliverLater();
    // Reading starts after the success event is queued, so listeners see CONNECTION before
    // anything the server sends.
    startRead(gen);
  }

  // Ends connection gen from the network thread: an optional socket error
  // event, then CONNECTION_LOST.
  void closeLink(uint64_t gen, const std::string& reason, bool socketError) {
    bool direct;
    {
      engine::MutexLock lock(mutex);
      if (!current(gen)) return;
      // Both events and the state change happen under one lock, so no other event can come between
      // them.
      if (socketError) pushLocked(errorEvent(EventType::SFS_SOCKET_ERROR, reason), 0);
      pushLocked(makeEvent(EventType::CONNECTION_LOST), 0);
      link = Link::Idle;
      connected = false;
      loggedIn = false;
      ++generation;
      direct = !threadSafe;
    }
    engine::log("multiplayer: connection closed: %s", reason.c_str());
    boost::system::error_code ignored;
    // Pending operations complete with an error after this; their handlers find their generation
    // stale and return.
    socket.close(ignored);
    writes.clear();
    if (direct) deliverLater();
  }

  void startRead(uint64_t gen) {
    auto self = shared_from_this();
    socket.async_read_some(
        asio::buffer(readBuffer),
        [self, gen](const boost::system::error_code& ec, std::size_t n) { self->onRead(gen, ec, n); });
  }

  void onRead(uint64_t gen, const boost::system::error_code& ec, std::size_t n) {
    {
      engine::MutexLock lock(mutex);
      if (!current(gen)) return;
    }
    if (ec) {
      // An orderly close or a read error reports only CONNECTION_LOST; bad framing or an
      // undecodable payload below reports SFS_SOCKET_ERROR first.
      closeLink(gen, ec == asio::error::eof ? "closed by the server" : ec.message(), false);
      return;
    }
    if (!reader.feed(readBuffer.data(), n)) {
      closeLink(gen, reader.error(), true);
      return;
    }
    std::string payload;
    // One read can hold several frames or just part of one. Each complete frame is handled here;
    // an incomplete one waits for the next read.
    while (reader.next(payload)) {
      if (debugOn()) engine::logText("multiplayer: received " + shortened(payload));
      codec::ServerEvent sev;
      std::string error;
      if (!codec::decodeServerEvent(payload, sev, error)) {
        closeLink(gen, error, true);
        return;
      }
      push(toEvent(sev), gen);
    }
    // The next read starts only now, so readBuffer is never filled while it is being parsed and
    // events keep their arrival order.
    startRead(gen);
  }

  bool debugOn() const {
    engine::MutexLock lock(mutex);
    return debug;
  }

  // Marks the client's own user and turns a decoded server event into the
  // event its listeners get.
  EventPtr toEvent(const codec::ServerEvent& sev) {
    EventPtr ev = makeEvent(sev.type);
    engine::MutexLock lock(mutex);
    // After a logout myUserId keeps its old value, so loggedIn must be checked along with it.
    auto markMe = [this](const UserPtr& u) REQUIRES(mutex) {
      if (u) u->SetIsItMe(loggedIn && u->GetId() == myUserId);
    };
    switch (sev.type) {
      case EventType::LOGIN:
        loggedIn = true;
        // Remembered so that later room and message events can mark this user as the client's own.
        myUserId = sev.user->GetId();
        sev.user->SetIsItMe(true);
        ev->Set("user", sev.user);
        ev->Set("zone", sev.zone);
        break;
      case EventType::LOGOUT:
        loggedIn = false;
        break;
      case EventType::LOGIN_ERROR:
      case EventType::ROOM_JOIN_ERROR:
      case EventType::ROOM_CREATION_ERROR:
        ev->Set("errorMessage", sev.message);
        break;
      case EventType::EXTENSION_RESPONSE:
        ev->Set("cmd", sev.cmd);
        ev->Set("params", sev.params);
        break;
      case EventType::PRIVATE_MESSAGE:
        markMe(sev.user);
        ev->Set("sender", sev.user);
        ev->Set("message", sev.message);
        ev->Set("data", sev.params);
        break;
      case EventType::ROOM_JOIN:
      case EventType::ROOM_REMOVE:
      case EventType::ROOM_VARIABLES_UPDATE:
        for (const UserPtr& u : sev.room->GetUserList()) markMe(u);
        ev->Set("room", sev.room);
        break;
      default:
        break;
    }
    return ev;
  }

  void write(uint64_t gen, std::string bytes) {
    {
      engine::MutexLock lock(mutex);
      if (!current(gen)) return;
    }
    writes.push_back(std::move(bytes));
    // If a write is under way, its completion picks this message up from the queue.
    if (!writing) writeNext(gen);
  }

  void writeNext(uint64_t gen) {
    writing = true;
    auto self = shared_from_this();
    // asio does not copy the bytes, so the front string is popped only on completion. With three
    // messages queued, each completion starts the next, giving three writes one after another.
    asio::async_write(socket, asio::buffer(writes.front()),
                      [self, gen](const boost::system::error_code& ec, std::size_t) {
                        {
                          engine::MutexLock lock(self->mutex);
                          // A stale completion must not touch writes or writing, which may already
                          // belong to a newer connection.
                          if (!self->current(gen)) return;
                        }
                        self->writing = false;
                        if (ec) {
                          self->closeLink(gen, ec.message(), false);
                          return;
                        }
                        self->writes.pop_front();
                        if (!self->writes.empty()) self->writeNext(gen);
                      });
  }

  void closeSocket() {
    boost::system::error_code ignored;
    // Covers a connection attempt that is still at the host lookup, before the socket is in use.
    resolver.cancel();
    socket.close(ignored);
    writes.clear();
  }
};

boost::shared_ptr<Client> Client::Create(bool debug) { return boost::shared_ptr<Client>(new Client(debug)); }

namespace {
// The cores of the clients alive, for their stop at exit. Never freed: it is
// used from an exit handler, after which static objects may be gone.
struct LiveCores {
  std::mutex mutex;
  // Weak pointers, so the list does not keep the core of a destroyed client alive.
  std::vector<std::weak_ptr<void>> cores;
};
LiveCores& liveCores() {
  static LiveCores* live = new LiveCores();
  return *live;
}
}  // namespace

Client::Client(bool debug) : core_(std::make_shared<Core>()) {
  core_->debug = debug;
  // The guard must exist before the thread starts, or run() could find no work and return at once.
  core_->work.emplace(asio::make_work_guard(core_->io));
  std::shared_ptr<Core> core = core_;
  // The thread's own reference keeps the core alive until run() returns, even if the client is
  // gone.
  core_->thread = std::thread([core] { core->io.run(); });
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(StopAllAtExit); });
  LiveCores& live = liveCores();
  std::lock_guard<std::mutex> lock(live.mutex);
  // Drops entries of clients already destroyed, so the list does not grow with every client made.
  live.cores.erase(std::remove_if(live.cores.begin(), live.cores.end(),
                                  [](const std::weak_ptr<void>& c) { return c.expired(); }),
                   live.cores.end());
  live.cores.push_back(core_);
}

Client::~Client() { Stop(core_); }

void Client::Stop(const std::shared_ptr<Core>& core) {
  std::call_once(core->stopped, [&core] {
    {
      engine::MutexLock lock(core->mutex);
      // From here current() is false for every generation, so queued handlers return without
      // effect and no new event is accepted.
      core->shutDown = true;
      core->connected = false;
      core->link = Core::Link::Idle;
      ++core->generation;
      core->queue.clear();
      core->listeners.clear();
    }
    // The socket belongs to the network thread, so it is closed there. Its pending operations then
    // finish, and with the guard gone run() can return.
    asio::post(core->io, [core] { core->closeSocket(); });
    core->work.reset();
    // A thread cannot join itself, so this case has to be told apart.
    if (core->thread.get_id() == std::this_thread::get_id()) {
      // Released by a listener on the network thread: the thread ends by
      // itself once its remaining handlers have seen the shut-down.
      core->thread.detach();
    } else {
      core->thread.join();
    }
  });
}

void Client::StopAllAtExit() {
  std::vector<std::shared_ptr<Core>> cores;
  {
    LiveCores& live = liveCores();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (const std::weak_ptr<void>& c : live.cores)
      if (std::shared_ptr<void> alive = c.lock()) cores.push_back(std::static_pointer_cast<Core>(alive));
  }
  // Stop() joins threads, so it runs after the list's mutex is released. The strong pointers taken
  // above keep the cores alive meanwhile.
  for (const std::shared_ptr<Core>& core : cores) Stop(core);
}

void Client::ThreadSafeMode(bool on) {
  bool deliverNow;
  {
    engine::MutexLock lock(core_->mutex);
    core_->threadSafe = on;
    // Events queued for ProcessEvents() would otherwise wait for the next event once direct
    // delivery is on.
    deliverNow = !on && !core_->queue.empty();
  }
  if (deliverNow) core_->deliverLater();
}

bool Client::IsThreadSafeMode() const {
  engine::MutexLock lock(core_->mutex);
  return core_->threadSafe;
}

void Client::UseBlueBox(bool on) {
  engine::MutexLock lock(core_->mutex);
  core_->blueBox = on;
}

bool Client::IsBlueBoxOn() const {
  engine::MutexLock lock(core_->mutex);
  return core_->blueBox;
}

void Client::Debug(bool on) {
  engine::MutexLock lock(core_->mutex);
  core_->debug = on;
}

bool Client::IsDebug() const { return core_->debugOn(); }

ListenerId Client::AddEventListener(EventType type, EventHandler handler) {
  engine::MutexLock lock(core_->mutex);
  // Ids count upwards and are not reused, so an old id cannot remove a newer listener.
  ListenerId id = core_->nextListener++;
  core_->listeners.push_back(Core::Listener{id, type, std::move(handler)});
  return id;
}

void Client::RemoveEventListener(EventType type, ListenerId id) {
  engine::MutexLock lock(core_->mutex);
  auto& ls = core_->listeners;
  for (auto it = ls.begin(); it != ls.end(); ++it) {
    // Both the type and the id must match; an unknown pair is ignored.
    if (it->id == id && it->type == type) {
      ls.erase(it);
      return;
    }
  }
}

void Client::RemoveAllEventListeners() {
  engine::MutexLock lock(core_->mutex);
  core_->listeners.clear();
}

// Bad arguments and a busy link throw here, on the caller's thread; network failures arrive later
// as a CONNECTION event. Ports 0 and 65536 are both refused.
void Client::Connect(const std::string& host, int port) {
  if (host.empty()) throw std::invalid_argument("multiplayer: no host to connect to");
  if (port < 1 || port > 65535)
    throw std::invalid_argument("multiplayer: port " + std::to_string(port) + " is invalid");
  uint64_t gen;
  {
    engine::MutexLock lock(core_->mutex);
    if (core_->link != Core::Link::Idle) {
      throw std::logic_error(core_->link == Core::Link::Connected ? "multiplayer: already connected"
                                                                  : "multiplayer: already connecting");
    }
    // Claimed before the work is posted, so a second Connect() throws at once.
    core_->link = Core::Link::Connecting;
    gen = ++core_->generation;
  }
  std::shared_ptr<Core> core = core_;
  asio::post(core->io, [core, gen, host, port] { core->startConnect(gen, host, port); });
}

void Client::Disconnect() {
  EventPtr ev;
  bool direct;
  {
    engine::MutexLock lock(core_->mutex);
    if (core_->link == Core::Link::Idle) return;
    // A live connection reports CONNECTION_LOST; an attempt still under way reports CONNECTION
    // with success false, so each Connect() gets its answer.
    if (core_->link == Core::Link::Connected) {
      ev = Core::makeEvent(EventType::CONNECTION_LOST);
    } else {
      ev = Core::errorEvent(EventType::CONNECTION, "disconnected before the connection was made");
      ev->Set("success", false);
    }
    core_->link = Core::Link::Idle;
    core_->connected = false;
    core_->loggedIn = false;
    ++core_->generation;
    core_->pushLocked(ev, 0);
    direct = !core_->threadSafe;
  }
  std::shared_ptr<Core> core = core_;
  // Posted work runs in order, so a Connect() made right after this starts only once the old
  // socket is closed.
  asio::post(core->io, [core] { core->closeSocket(); });
  if (direct) core_->deliverLater();
}

bool Client::IsConnected() const {
  engine::MutexLock lock(core_->mutex);
  return core_->connected;
}

void Client::ProcessEvents() {
  // Keeps this client alive while a listener drops the last outside reference.
  boost::shared_ptr<Client> self = weak_from_this().lock();
  // deliver() needs the core to its end, even if a listener releases the client.
  std::shared_ptr<Core> core = core_;
  core->deliver();
}

void Client::Send(const RequestPtr& request) {
  if (!request) return;
  const codec::ClientOp& op = request->Op();
  std::string json, error;
  // Encoding and framing run before the lock is taken, so a large request does not hold up the
  // network thread.
  if (!codec::encodeClientOp(op, json, error)) {
    engine::log("multiplayer: request not sent: %s", error.c_str());
    return;
  }
  std::string bytes = codec::frame(json);
  // An empty result from frame() means the message is too large to send.
  if (bytes.empty()) {
    engine::log("multiplayer: request not sent: %zu bytes exceed the frame limit", json.size());
    return;
  }
  uint64_t gen;
  bool debug;
  {
    engine::MutexLock lock(core_->mutex);
    if (core_->link != Core::Link::Connected) {
      engine::log("multiplayer: not connected, request \"%s\" dropped",
                  op.kind == codec::ClientOp::Kind::Extension ? op.cmd.c_str() : "");
      return;
    }
    // Read under the same lock as the link check. If the connection ends before the posted write
    // runs, write() drops the message instead of sending it on a newer one.
    gen = core_->generation;
    debug = core_->debug;
  }
  if (debug) {
    engine::logText("multiplayer: sent " +
                    (op.kind == codec::ClientOp::Kind::Login
                         ? std::string("login of \"") + op.user + "\" to \"" + op.zone + "\""
                         : shortened(json)));
  }
  std::shared_ptr<Core> core = core_;
  // The lambda is mutable so that the bytes can be moved on into the queue without a copy.
  asio::post(core->io, [core, gen, b = std::move(bytes)]() mutable { core->write(gen, std::move(b)); });
}

}  // namespace mp
