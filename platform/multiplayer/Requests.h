// The requests a client sends (Client::Send). Each holds the operation it
// stands for; a data object given to one is encoded when the request is sent.
#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "Codec.h"
#include "Data.h"
#include "Entities.h"

namespace mp {

class Request {
 public:
  virtual ~Request() = default;
  const codec::ClientOp& Op() const { return op_; }

 protected:
  codec::ClientOp op_;
};
using RequestPtr = boost::shared_ptr<Request>;

// Logs in to a zone; answered by LOGIN or LOGIN_ERROR.
class LoginRequest : public Request {
 public:
  LoginRequest(const std::string& userName, const std::string& password, const std::string& zone,
               DataObjectPtr params = DataObjectPtr()) {
    op_.kind = codec::ClientOp::Kind::Login;
    op_.user = userName;
    op_.password = password;
    op_.zone = zone;
    op_.params = std::move(params);
  }
};

// Logs out; answered by LOGOUT.
class LogoutRequest : public Request {
 public:
  LogoutRequest() { op_.kind = codec::ClientOp::Kind::Logout; }
};

// Joins a room by name; answered by ROOM_JOIN or ROOM_JOIN_ERROR.
class JoinRoomRequest : public Request {
 public:
  explicit JoinRoomRequest(const std::string& roomName) {
    op_.kind = codec::ClientOp::Kind::Join;
    op_.roomName = roomName;
  }
};

// Leaves a joined room; the server sends no answer. A null room leaves
// nothing: Send refuses the request.
class LeaveRoomRequest : public Request {
 public:
  explicit LeaveRoomRequest(const RoomPtr& room) {
    op_.kind = codec::ClientOp::Kind::Leave;
    op_.roomId = room ? room->GetId() : -1;
  }
};

// A command for the server's zone-level extension (no room) or for the
// extension of the given room, with its parameter object (null sends {}).
class ExtensionRequest : public Request {
 public:
  ExtensionRequest(const std::string& command, DataObjectPtr params, RoomPtr room = RoomPtr()) {
    op_.kind = codec::ClientOp::Kind::Extension;
    op_.cmd = command;
    op_.params = std::move(params);
    op_.roomId = room ? room->GetId() : -1;
  }
};

}  // namespace mp
