/*
 * Typed reads of an event's parameter map, all going through one template that looks a key up
 * without inserting it.
 */
#include "Event.h"

namespace mp {

namespace {
template <class T>
T getParam(const std::map<std::string, Event::Param>& params, const std::string& key) {
  auto it = params.find(key);
  if (it == params.end()) return T();
  // get_if yields null when the key holds another type, so GetBool on a text parameter gives false
  // instead of throwing.
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : T();
}
}  // namespace

bool Event::GetBool(const std::string& key) const { return getParam<bool>(params_, key); }
std::string Event::GetText(const std::string& key) const { return getParam<std::string>(params_, key); }
RoomPtr Event::GetRoom(const std::string& key) const { return getParam<RoomPtr>(params_, key); }
UserPtr Event::GetUser(const std::string& key) const { return getParam<UserPtr>(params_, key); }
DataObjectPtr Event::GetDataObject(const std::string& key) const {
  return getParam<DataObjectPtr>(params_, key);
}

}  // namespace mp
