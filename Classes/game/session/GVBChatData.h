// One chat message as the game server delivers it: the sender's id and name
// and the message text (each empty by default). Posted with
// "QNDGVBGamePlayEventsOnPlayerChatUpdate".
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"

namespace gvb {

class GVBChatData : public engine::Object {
 public:
  GVBChatData() = default;
  GVBChatData(std::string id, std::string name, std::string message)
      : id_(std::move(id)), name_(std::move(name)), message_(std::move(message)) {}

  virtual const std::string& getId() const { return id_; }
  virtual void setId(const std::string& id) { id_ = id; }
  virtual const std::string& getName() const { return name_; }
  virtual void setName(const std::string& name) { name_ = name; }
  virtual const std::string& getMessage() const { return message_; }
  virtual void setMessage(const std::string& message) { message_ = message; }

 private:
  std::string id_, name_, message_;
};

}  // namespace gvb
