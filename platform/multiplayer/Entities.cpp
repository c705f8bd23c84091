/*
 * Maps event types to and from their names, converts room variables to and from their
 * three-element array form, and looks up a room's variables by name.
 */
#include "Entities.h"

#include <boost/make_shared.hpp>

namespace mp {

namespace {
// Must stay in EventType order, since both lookups use the position as the enum number.
const char* const kEventNames[kEventTypeCount] = {
    "CONNECTION",      "CONNECTION_LOST",       "SFS_SOCKET_ERROR",    "LOGIN",     "LOGIN_ERROR",
    "LOGOUT",          "EXTENSION_RESPONSE",    "ROOM_CREATION_ERROR", "ROOM_JOIN", "ROOM_REMOVE",
    "ROOM_JOIN_ERROR", "ROOM_VARIABLES_UPDATE", "PRIVATE_MESSAGE",
};
}  // namespace

const char* eventTypeName(EventType type) { return kEventNames[static_cast<int>(type)]; }

bool eventTypeFromName(const std::string& name, EventType& type) {
  for (int i = 0; i < kEventTypeCount; ++i) {
    if (name == kEventNames[i]) {
      type = static_cast<EventType>(i);
      return true;
    }
  }
  return false;
}

RoomVariablePtr RoomVariable::FromArray(const DataArray& array) {
  if (array.Size() != 3) return RoomVariablePtr();
  auto name = array.GetUtfString(0);
  auto type = array.GetInt(1);
  if (!name || name->empty() || !type) return RoomVariablePtr();
  DataValue value = array.Get(2);
  // The declared code must agree with the value: ["score", 2, Int 7] passes because Kind::Int is
  // 2, while a Long 7 there is refused.
  if (*type != static_cast<int>(value.kind())) return RoomVariablePtr();
  return boost::make_shared<RoomVariable>(*name, value);
}

DataArrayPtr RoomVariable::ToArray() const {
  DataArrayPtr a = DataArray::Create();
  a->AddUtfString(name_);
  a->AddInt(static_cast<int>(value_.kind()));
  a->Add(value_);
  return a;
}

// A linear search where the first match wins, as AddVariable does not reject duplicate names.
RoomVariablePtr Room::GetVariable(const std::string& name) const {
  for (const auto& v : variables_) {
    if (v->GetName() == name) return v;
  }
  return RoomVariablePtr();
}

}  // namespace mp
