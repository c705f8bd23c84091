// One saved chat line of the session state's chat history: the text as shown
// and its colour. The history array holds these oldest first.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Primitives.h"

namespace gvb {

class ChatHistorySaver : public engine::Object {
 public:
  ChatHistorySaver(std::string text, const engine::Color4F& color) : text_(std::move(text)), color_(color) {}

  virtual const std::string& getChatText() const { return text_; }
  virtual void setChatText(const std::string& text) { text_ = text; }
  virtual const engine::Color4F& getColor() const { return color_; }
  virtual void setColor(const engine::Color4F& color) { color_ = color; }

 private:
  std::string text_;
  engine::Color4F color_;
};

}  // namespace gvb
