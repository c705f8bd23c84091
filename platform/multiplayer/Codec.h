// The multiplayer wire form, shared by the client and the game server
// (docs/multiplayer-wire-form.md describes it byte by byte).
//
// A frame is a 4-byte big-endian payload length followed by that many bytes of
// UTF-8 JSON. Payloads of 1 to kMaxFrameBytes bytes are valid; a peer that
// receives a longer (or empty) one closes the connection. Client operations
// carry "op", server events "ev"; typed values are {"t":<kind>,"v":<value>}.
//
// Every function here is pure apart from logging: a refused input or an
// unencodable value is reported by a false or null result, an error text, and
// one engine log line starting "multiplayer codec:". Any thread may call them;
// a FrameReader belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Data.h"
#include "Entities.h"

namespace mp {
namespace codec {

constexpr std::size_t kMaxFrameBytes = 1024 * 1024;
// Nesting of objects and arrays inside one value, counting the outermost.
constexpr int kMaxDepth = 32;

// The frame for a payload: header and payload. Empty when the payload is
// empty or longer than kMaxFrameBytes (logged).
std::string frame(const std::string& payload);

// Splits a byte stream into frame payloads as bytes arrive in any pieces.
class FrameReader {
 public:
  // Appends received bytes. Returns false once the stream is broken (a length
  // of 0 or over kMaxFrameBytes); the reader then stays failed and error()
  // says why. The oversized frame's bytes are never buffered.
  bool feed(const char* data, std::size_t size);
  // Moves the next complete payload into payload; false when none is complete.
  bool next(std::string& payload);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  // Bytes received but not yet returned.
  std::size_t buffered() const { return buffer_.size() - offset_; }

 private:
  std::string buffer_;
  std::size_t offset_ = 0;
  bool failed_ = false;
  std::string error_;
};

// A data object as JSON: {"key":{"t":..,"v":..},...}, keys in order.
bool encodeObject(const DataObject& object, std::string& json, std::string& error);
// The object of such a JSON text; a null pointer when it is malformed.
DataObjectPtr decodeObject(const std::string& json, std::string& error);

// A client operation.
struct ClientOp {
  enum class Kind { Login, Logout, Join, Leave, Extension };
  Kind kind = Kind::Logout;
  std::string user, password, zone;  // Login
  std::string roomName;              // Join
  int roomId = -1;                   // Leave (required), Extension (-1: no room)
  std::string cmd;                   // Extension (non-empty)
  DataObjectPtr params;              // Extension (always sent, {} when null); Login (optional)
};
bool encodeClientOp(const ClientOp& op, std::string& json, std::string& error);
bool decodeClientOp(const std::string& json, ClientOp& op, std::string& error);

// A server event. CONNECTION, CONNECTION_LOST and SFS_SOCKET_ERROR are made
// by the client itself and never travel; encoding or decoding them fails.
struct ServerEvent {
  EventType type = EventType::LOGOUT;
  UserPtr user;          // LOGIN: the user logged in as; PRIVATE_MESSAGE: the sender
  std::string zone;      // LOGIN
  std::string message;   // LOGIN_ERROR, ROOM_JOIN_ERROR, ROOM_CREATION_ERROR, PRIVATE_MESSAGE
  RoomPtr room;          // ROOM_JOIN, ROOM_REMOVE, ROOM_VARIABLES_UPDATE (required)
  std::string cmd;       // EXTENSION_RESPONSE (non-empty)
  DataObjectPtr params;  // EXTENSION_RESPONSE "p", PRIVATE_MESSAGE "data" ({} when null)
};
bool encodeServerEvent(const ServerEvent& event, std::string& json, std::string& error);
bool decodeServerEvent(const std::string& json, ServerEvent& event, std::string& error);

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& bytes);

}  // namespace codec
}  // namespace mp
