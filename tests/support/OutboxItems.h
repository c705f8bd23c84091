// Items for the framework's outbox tests: a dictionary holding one text, and
// the text read back from one ("<none>" when it holds none). Main thread.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "framework/QNDString.h"

namespace testsupport {

// Autoreleased.
inline engine::Dictionary* outboxItem(const std::string& text) {
  engine::Dictionary* d = engine::Dictionary::create();
  d->setObject(quandor::QNDString::createWithString(text), "text");
  return d;
}

inline std::string outboxItemText(engine::Object* o) {
  auto* d = dynamic_cast<engine::Dictionary*>(o);
  auto* s = d ? dynamic_cast<engine::String*>(d->objectForKey("text")) : nullptr;
  return s ? s->text() : "<none>";
}

}  // namespace testsupport
