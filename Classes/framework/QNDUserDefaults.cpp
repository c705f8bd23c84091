/*
 * Keeps one dictionary of settings in memory and mirrors it to a JSON file, with a second copy to
 * fall back on. The getters and setters first go through ensureLoaded(), which either merges the
 * file with what was changed so far or, while the documents folder is unknown, leaves the store
 * working from memory. Early removals and an early reset are recorded apart from the dictionary,
 * since a key absent from memory does not show that it was removed. Saving goes through
 * synchronize(), which parses its own output before it replaces the file.
 */
#include "framework/QNDUserDefaults.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "engine/ThreadCheck.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"
#include "shell/FileIO.h"

namespace quandor {

namespace {
// changeCounter_ starts from its own literal 20 in the class, so a new value here must be set
// there too, or the first interval keeps the old length.
constexpr int kChangesPerWrite = 20;
const std::string kBackupName = std::string(QNDUserDefaults::kFileName) + ".bak";

QNDUserDefaults* gInstance = nullptr;
}  // namespace

QNDUserDefaults* QNDUserDefaults::standardUserDefaults() {
  QND_ASSERT_MAIN_THREAD();
  if (!gInstance) gInstance = new QNDUserDefaults();
  gInstance->ensureLoaded();
  return gInstance;
}

void QNDUserDefaults::discardForTesting() {
  QND_ASSERT_MAIN_THREAD();
  engine::safeRelease(gInstance);
  gInstance = nullptr;
}

QNDUserDefaults::QNDUserDefaults() : values_(engine::Dictionary::createRetained()) {}

QNDUserDefaults::~QNDUserDefaults() { engine::safeRelease(values_); }

engine::Dictionary* QNDUserDefaults::parse(const std::string& text) {
  return dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(text));
}

void QNDUserDefaults::keepAside(const std::string& path) {
  std::string aside = path + ".unreadable-" + std::to_string(engine::clock().unixTime());
  // Two files set aside within one second would share a name. If "x.unreadable-1700000000" exists,
  // the next try is "x.unreadable-1700000000-2", so an earlier copy is not overwritten.
  for (int n = 2; QNDFileSaverAdapter::FileExistAtPath(aside); ++n) {
    aside = path + ".unreadable-" + std::to_string(engine::clock().unixTime()) + "-" + std::to_string(n);
  }
  std::string error;
  if (shell::moveFile(path, aside, &error)) {
    engine::log("[QNDUserDefaults] the unreadable settings file is kept as %s", aside.c_str());
  } else {
    engine::log("[QNDUserDefaults] cannot keep the unreadable settings file aside: %s", error.c_str());
  }
}

void QNDUserDefaults::ensureLoaded() const {
  if (loaded_) return;
  auto* self = const_cast<QNDUserDefaults*>(this);
  if (QNDFileSaverAdapter::GetFilePathInDocuments("").empty()) {
    if (!waitLogged_) {
      engine::log(
          "[QNDUserDefaults] the documents folder is not known yet: settings kept in memory until it is");
      self->waitLogged_ = true;
    }
    return;
  }
  // Set before load(), because load() may call synchronize(), which calls ensureLoaded() again;
  // with the flag still false that would recurse without end.
  self->loaded_ = true;
  // What was changed while the file could not be read goes over what it holds.
  engine::Dictionary* meanwhile = values_;
  const bool changed = clearedMeanwhile_ || !removedMeanwhile_.empty() || meanwhile->count() > 0;
  // The file's content goes into a fresh dictionary while the early changes stay alive in
  // meanwhile, so load() can replace values_ without losing them.
  self->values_ = engine::Dictionary::createRetained();
  // After an early reset the old content must not return, so the file is not even read; the
  // synchronize() below writes over it.
  if (!clearedMeanwhile_) self->load();
  for (const auto& [key, value] : *meanwhile) values_->setObject(value, key);
  // Removals are applied after the sets, which is why a setter must erase its key from
  // removedMeanwhile_: removing "a" and then setting "a" to 5 has to end with 5.
  for (const std::string& key : removedMeanwhile_) values_->removeObjectForKey(key);
  meanwhile->release();
  self->removedMeanwhile_.clear();
  self->clearedMeanwhile_ = false;
  if (changed) self->synchronize();
}

void QNDUserDefaults::load() {
  std::string path = QNDFileSaverAdapter::GetFilePathInDocuments(kFileName);
  std::string backupPath = QNDFileSaverAdapter::GetFilePathInDocuments(kBackupName);
  bool present = QNDFileSaverAdapter::FileExistAtPath(path);
  if (present) {
    std::string text = QNDFileSaverAdapter::GetFileFileContent(path);
    if (engine::Dictionary* loaded = parse(text)) {
      engine::assignRetained(values_, loaded);
      // The copy to fall back on should this file ever become unreadable.
      QNDFileSaverAdapter::SaveFileContentToDocuments(kBackupName, text);
      return;
    }
    engine::log("[QNDUserDefaults] the settings file %s cannot be read as a settings dictionary",
                path.c_str());
    // Moved away before the restore below writes kFileName, which would otherwise replace the
    // unreadable text.
    keepAside(path);
  }
  // No readable file: fall back on the copy of the last start that read one.
  if (QNDFileSaverAdapter::FileExistAtPath(backupPath)) {
    if (engine::Dictionary* restored = parse(QNDFileSaverAdapter::GetFileFileContent(backupPath))) {
      engine::assignRetained(values_, restored);
      engine::log("[QNDUserDefaults] settings restored from %s", backupPath.c_str());
      // Recreates the main file from the backup at once. loaded_ is already true here, so this
      // does not come back into load().
      synchronize();
      return;
    }
    engine::log("[QNDUserDefaults] the settings backup %s cannot be read either", backupPath.c_str());
  }
  // A first start finds neither file and passes here without a log line.
  if (present) engine::log("[QNDUserDefaults] starting with empty settings");
}

std::string QNDUserDefaults::getString(const std::string& key) const { return getString(key, ""); }

std::string QNDUserDefaults::getString(const std::string& key, const std::string& defaultText) const {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  // The cast gives nullptr for a missing key and for a container alike. A stored empty text is
  // still a String, so it is returned rather than the default.
  auto* text = dynamic_cast<engine::String*>(values_->objectForKey(key));
  return text ? text->text() : defaultText;
}

engine::Object* QNDUserDefaults::getObject(const std::string& key) const {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  return values_->objectForKey(key);
}

engine::Object* QNDUserDefaults::getObject(const std::string& key, engine::Object* defaultObject) const {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  engine::Object* object = values_->objectForKey(key);
  return object ? object : defaultObject;
}

void QNDUserDefaults::setBool(bool flag, const std::string& key) {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  removedMeanwhile_.erase(key);
  values_->setObject(QNDString::createWithBool(flag), key);
  checkAndSynchronize();
}

void QNDUserDefaults::setInt(int value, const std::string& key) {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  removedMeanwhile_.erase(key);
  values_->setObject(QNDString::createWithInt(value), key);
  checkAndSynchronize();
}

void QNDUserDefaults::setString(const std::string& text, const std::string& key) {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  removedMeanwhile_.erase(key);
  values_->setObject(QNDString::createWithString(text), key);
  checkAndSynchronize();
}

void QNDUserDefaults::setObject(engine::Object* object, const std::string& key) {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  checkAndSynchronize();
  // Decided after checkAndSynchronize(), since that call can read the file and turn loaded_ true;
  // from then on a removal needs no record.
  if (object) {
    removedMeanwhile_.erase(key);
  } else if (!loaded_) {
    removedMeanwhile_.insert(key);
  }
  values_->setObject(object, key);
}

void QNDUserDefaults::RemoveObjectForKey(const std::string& key) {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  // Without this record the file's own value for the key would come back at the merge in
  // ensureLoaded().
  if (!loaded_) removedMeanwhile_.insert(key);
  values_->removeObjectForKey(key);
}

// Leaves changeCounter_ alone, so an explicit write does not postpone the next counted one.
bool QNDUserDefaults::synchronize() {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  if (QNDFileSaverAdapter::GetFilePathInDocuments("").empty()) {
    engine::log("[QNDUserDefaults] the documents folder is unknown: settings not written");
    return false;
  }
  std::string text = QNDJSONParser::GetJsonString(values_);
  // Never replace a readable file with one that would not read back.
  if (!parse(text)) {
    engine::log("[QNDUserDefaults] the settings do not convert to readable JSON: not written");
    return false;
  }
  return QNDFileSaverAdapter::SaveFileContentToDocuments(kFileName, text);
}

void QNDUserDefaults::checkAndSynchronize() {
  QND_ASSERT_MAIN_THREAD();
  // Compares the value before the decrement: starting at 20, the first call sees 20 and the
  // twentieth sees 1, which refills the counter and writes.
  if (changeCounter_-- == 1) {
    changeCounter_ = kChangesPerWrite;
    synchronize();
  }
}

void QNDUserDefaults::resetDefaults() {
  QND_ASSERT_MAIN_THREAD();
  ensureLoaded();
  if (!loaded_) {
    clearedMeanwhile_ = true;
    // Earlier removals are moot after a reset: the file will not be read, so there is no old value
    // left for them to suppress.
    removedMeanwhile_.clear();
  }
  values_->removeAllObjects();
  synchronize();
}

void QNDUserDefaults::resetStandardUserDefaults() { standardUserDefaults()->resetDefaults(); }

}  // namespace quandor
