// What the settings-store crash test's writer stores, shared by the writer
// and the test that checks what survived.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "framework/QNDUserDefaults.h"

// The text of state i as the writer stores it: with a double quote, a
// backslash, a tab and a non-ASCII letter, which the file must escape.
inline std::string writerText(int i) {
  return "value " + std::to_string(i) + " \"quoted\" back\\slash\ttab \xC3\xA9";
}

// The same text as it comes back from the file (its JSON-escaped form).
inline std::string writerTextStored(int i) {
  return "value " + std::to_string(i) + " \\\"quoted\\\" back\\\\slash\\ttab \xC3\xA9";
}

// "" when the store holds state i whole (as loaded from the file), else what
// differs.
inline std::string writerStateProblem(quandor::QNDUserDefaults* store, int i) {
  if (store->getString("counter") != std::to_string(i)) return "counter " + store->getString("counter");
  if (store->getString("text") != writerTextStored(i)) return "text " + store->getString("text");
  if (store->getString("odd") != (i % 2 == 1 ? "1" : "0")) return "odd " + store->getString("odd");
  auto* nested = dynamic_cast<engine::Dictionary*>(store->getObject("nested"));
  if (!nested) return "no nested dictionary";
  auto* nestedI = dynamic_cast<engine::String*>(nested->objectForKey("i"));
  auto* name = dynamic_cast<engine::String*>(nested->objectForKey("name"));
  if (!nestedI || nestedI->text() != std::to_string(i)) return "nested i";
  if (!name || name->text() != writerTextStored(i)) return "nested name";
  return "";
}
