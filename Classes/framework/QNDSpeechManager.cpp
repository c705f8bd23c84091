/*
 * Reads a packaged JSON file into one shared dictionary, which is replaced only once the new text
 * has parsed.
 */
#include "framework/QNDSpeechManager.h"

#include "engine/Log.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"

namespace quandor {

QNDSpeechManager* QNDSpeechManager::GetInstance() {
  static auto* instance = new QNDSpeechManager();
  return instance;
}

bool QNDSpeechManager::LoadSpeechDataFromJSON(const std::string& name) {
  engine::log("[QND]Load speech data, filename = %s", name.c_str());
  std::string text =
      QNDFileSaverAdapter::GetFileFileContent(QNDFileSaverAdapter::GetFilePathInBundle(name, "json"));
  // A text that does not parse to a dictionary is not speech data either.
  auto* data = text.empty() ? nullptr : dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(text));
  // An empty text and a top level that is not a dictionary both end here, before the data already
  // held is touched.
  if (!data) {
    engine::log("Speech data JSON : %s Not loaded.....", name.c_str());
    return false;
  }
  engine::assignRetained(speechData_, data);
  return true;
}

}  // namespace quandor
