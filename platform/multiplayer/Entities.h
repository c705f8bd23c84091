// Users, rooms and room variables as the game server describes them, and the
// kinds of events a client delivers.
//
// These are snapshots: each server event that names a room or a user carries
// a fresh object built from the wire, which nothing changes afterwards (only
// the client marks its own user before delivery), so any thread may read them.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Data.h"

namespace mp {

enum class EventType {
  CONNECTION,             // made by the client: "success" (bool); on failure "errorMessage"
  CONNECTION_LOST,        // made by the client: an established connection closed
  SFS_SOCKET_ERROR,       // made by the client: a broken or refused frame; "errorMessage"
  LOGIN,                  // "user" (the logged-in user), "zone"
  LOGIN_ERROR,            // "errorMessage"
  LOGOUT,                 //
  EXTENSION_RESPONSE,     // "cmd" (text), "params" (data object)
  ROOM_CREATION_ERROR,    // "errorMessage"
  ROOM_JOIN,              // "room"
  ROOM_REMOVE,            // "room"
  ROOM_JOIN_ERROR,        // "errorMessage"
  ROOM_VARIABLES_UPDATE,  // "room" (with its new variables)
  PRIVATE_MESSAGE,        // "sender" (user), "message" (text), "data" (data object)
};
constexpr int kEventTypeCount = 13;

// The event's name as written above ("CONNECTION", ...).
const char* eventTypeName(EventType type);
// The type of a name; false when the name is unknown.
bool eventTypeFromName(const std::string& name, EventType& type);

class User {
 public:
  User(int id, std::string name) : id_(id), name_(std::move(name)) {}
  int GetId() const { return id_; }
  const std::string& GetName() const { return name_; }
  // True when this is the user the client is logged in as.
  bool IsItMe() const { return me_; }
  // Set by the client before the event that carries the user is delivered.
  void SetIsItMe(bool me) { me_ = me; }

 private:
  int id_;
  std::string name_;
  bool me_ = false;
};
using UserPtr = boost::shared_ptr<User>;

// A named value of a room. Its array form, as the server sends it inside data
// arrays, is [UTF string name, int type code (the Kind number), value].
class RoomVariable {
 public:
  RoomVariable(std::string name, DataValue value) : name_(std::move(name)), value_(std::move(value)) {}

  // Decodes the array form; a null pointer when the array is not exactly that
  // (wrong size, empty name, type code not matching the value's kind).
  static boost::shared_ptr<RoomVariable> FromArray(const DataArray& array);
  DataArrayPtr ToArray() const;

  const std::string& GetName() const { return name_; }
  Kind GetType() const { return value_.kind(); }
  const DataValue& GetValue() const { return value_; }
  bool IsNull() const { return value_.isNull(); }
  // The value when it is an object, else a null pointer.
  DataObjectPtr GetDataObject() const { return value_.asObject(); }

 private:
  std::string name_;
  DataValue value_;
};
using RoomVariablePtr = boost::shared_ptr<RoomVariable>;

class Room {
 public:
  Room(int id, std::string name, std::string group)
      : id_(id), name_(std::move(name)), group_(std::move(group)) {}

  int GetId() const { return id_; }
  const std::string& GetName() const { return name_; }
  const std::string& GetGroupId() const { return group_; }
  const std::vector<RoomVariablePtr>& GetVariables() const { return variables_; }
  // The variable with that name, or a null pointer.
  RoomVariablePtr GetVariable(const std::string& name) const;
  const std::vector<UserPtr>& GetUserList() const { return users_; }

  // Filled while the room is built from the wire.
  void AddVariable(RoomVariablePtr v) { variables_.push_back(std::move(v)); }
  void AddUser(UserPtr u) { users_.push_back(std::move(u)); }

 private:
  int id_;
  std::string name_;
  std::string group_;
  std::vector<RoomVariablePtr> variables_;
  std::vector<UserPtr> users_;
};
using RoomPtr = boost::shared_ptr<Room>;

}  // namespace mp
