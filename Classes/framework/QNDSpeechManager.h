// Speech data: one JSON dictionary read from a packaged file. No screen of
// the game uses it. Main thread only.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {

class QNDSpeechManager : public engine::Object {
 public:
  // The one instance, created on first use and never freed.
  static QNDSpeechManager* GetInstance();

  // Reads name + ".json" (a packaged asset, or a file on disk when name
  // starts with "/") and keeps its dictionary as the speech data. Logs
  // "[QND]Load speech data, filename = <name>" first. False, with the log line
  // "Speech data JSON : <name> Not loaded.....", when the file is missing or
  // empty or its text is not a JSON object; the speech data then stays as it was.
  bool LoadSpeechDataFromJSON(const std::string& name);

  // The speech data last loaded (held by the manager), or null.
  engine::Dictionary* getSpeechData() const { return speechData_; }

 private:
  QNDSpeechManager() = default;
  engine::Dictionary* speechData_ = nullptr;
};

}  // namespace quandor
