// One event delivered to the client's listeners, with its named parameters:
// "success" (bool), "cmd", "zone", "message", "errorMessage" (texts),
// "room" (room), "user", "sender" (users), "params", "data" (data objects).
// Entities.h lists which event carries which. An event is not changed after
// it is queued; a getter of a missing parameter returns false, "" or null.
#pragma once

#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "Data.h"
#include "Entities.h"

namespace mp {

class Event {
 public:
  using Param = std::variant<bool, std::string, RoomPtr, UserPtr, DataObjectPtr>;

  explicit Event(EventType type) : type_(type) {}
  EventType GetType() const { return type_; }

  void Set(const std::string& key, Param value) { params_[key] = std::move(value); }
  bool Has(const std::string& key) const { return params_.count(key) != 0; }

  bool GetBool(const std::string& key) const;
  std::string GetText(const std::string& key) const;
  RoomPtr GetRoom(const std::string& key) const;
  UserPtr GetUser(const std::string& key) const;
  DataObjectPtr GetDataObject(const std::string& key) const;

 private:
  EventType type_;
  std::map<std::string, Param> params_;
};
using EventPtr = boost::shared_ptr<Event>;

// A listener: called with the event on the thread that delivers it.
using EventHandler = std::function<void(const EventPtr&)>;
// Names one registration, for RemoveEventListener.
using ListenerId = unsigned long;

}  // namespace mp
