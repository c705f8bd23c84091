/*
 * Carries one limited-time event from its backend record to an enabled offer. InitWithDictionary
 * must come first: it keeps the record, reads its fields and builds the offer from "data".
 * StartDownload then derives a local file name and starts a downloader, whose callbacks only post
 * a notification. The manager answers it with EndDownloadHold and, after a completion,
 * DownLoadCompleted, which checks and unpacks the file before enabling the offer. fileLocalPath_
 * links the two halves: StartDownload sets it and DownLoadCompleted reads it back.
 */
#include "publisher/events/LTEMEventVO.h"

#include <cstdio>

#include "engine/Log.h"
#include "framework/MD5.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUtils.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/events/LTEventNotifications.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace zephrin {

namespace {

using quandor::QNDFileSaverAdapter;
using quandor::QNDString;

// The name is appended to the resource folder's path, so separators and the two dot names, which
// would lead out of that folder or name no file, are refused.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

LTEMEventVO::LTEMEventVO() { autorelease(); }

LTEMEventVO::~LTEMEventVO() {
  if (downloader_) {
    // The downloader may be retained elsewhere and outlive the event, so it must lose its pointer
    // to the event before the references go.
    downloader_->setResponseDelegate(nullptr);
    downloader_->Flush();
  }
  engine::safeRelease(downloader_);
  engine::safeRelease(offer_);
  engine::safeRelease(parameters_);
}

engine::Array* LTEMEventVO::CreateEventsArray(engine::Array* records) {
  auto* events = engine::Array::create();
  if (!records) return events;
  for (engine::Object* slot : *records) {
    auto* record = dynamic_cast<engine::Dictionary*>(slot);
    if (!record) break;
    auto* event = new LTEMEventVO();
    event->InitWithDictionary(record);
    events->addObject(event);
  }
  return events;
}

void LTEMEventVO::setParameters(engine::Dictionary* parameters) {
  engine::assignRetained(parameters_, parameters);
}
void LTEMEventVO::setDownloader(quandor::RemoteDownloader* downloader) {
  engine::assignRetained(downloader_, downloader);
}
void LTEMEventVO::setInAppOfferVO(InAppOfferVO* offer) { engine::assignRetained(offer_, offer); }

bool LTEMEventVO::ReadBool(const std::string& key) const {
  return parameters_ && ZPBasicVO::BoolValue(parameters_->objectForKey(key));
}
int LTEMEventVO::ReadInt(const std::string& key) const {
  return parameters_ ? ZPBasicVO::IntValue(parameters_->objectForKey(key)) : 0;
}
float LTEMEventVO::ReadFloat(const std::string& key) const {
  return parameters_ ? ZPBasicVO::FloatValue(parameters_->objectForKey(key)) : 0.0f;
}
double LTEMEventVO::ReadDouble(const std::string& key) const {
  return parameters_ ? ZPBasicVO::DoubleValue(parameters_->objectForKey(key)) : 0.0;
}
long long LTEMEventVO::ReadLongLong(const std::string& key) const {
  return parameters_ ? ZPBasicVO::LongLongValue(parameters_->objectForKey(key)) : 0;
}
std::string LTEMEventVO::ReadText(const std::string& key) const {
  return parameters_ ? ZPBasicVO::TextValue(parameters_->objectForKey(key)) : std::string();
}
engine::Dictionary* LTEMEventVO::ReadDictionary(const std::string& key) {
  if (!parameters_) setParameters(engine::Dictionary::create());
  if (auto* d = dynamic_cast<engine::Dictionary*>(parameters_->objectForKey(key))) return d;
  auto* fresh = engine::Dictionary::create();
  parameters_->setObject(fresh, key);
  return fresh;
}
engine::Array* LTEMEventVO::ReadArray(const std::string& key) {
  if (!parameters_) setParameters(engine::Dictionary::create());
  if (auto* a = dynamic_cast<engine::Array*>(parameters_->objectForKey(key))) return a;
  auto* fresh = engine::Array::create();
  parameters_->setObject(fresh, key);
  return fresh;
}

void LTEMEventVO::InitWithDictionary(engine::Dictionary* record) {
  setParameters(record ? record : engine::Dictionary::create());
  assetUrl_ = ReadText("assetUrl");
  checksum_ = ReadText("checksum");
  // ReadDictionary puts an empty dictionary into the record when "data" is missing, so data_ and
  // the offer's input are not null. The caller's own record gains that entry, since it is
  // retained, not copied.
  data_ = ReadDictionary("data");
  remainingTime_ = ReadLongLong("remainingTime");
  eventId_ = ReadText("eventId");
  type_ = ReadText("type");
  userType_ = ReadText("userType");
  tags_ = ReadText("tags");
  auto* offer = new InAppOfferVO();  // autoreleased by ZPBasicVO
  offer->InitWithDictionary(data_);
  setInAppOfferVO(offer);
}

void LTEMEventVO::EndDownloadHold() {
  if (!downloadHeld_) return;
  // Cleared before release(), which may destroy the event; no member may be touched after that.
  downloadHeld_ = false;
  release();
}

int LTEMEventVO::GetPopupType() const { return offer_ ? offer_->GetPopupType() : 0; }

std::string LTEMEventVO::GetResourceURL() const {
  if (!assetUrl_.empty() && assetUrl_[0] == '/')
    return LTEventManager::GetInstance()->getResourceBase() + assetUrl_;
  return assetUrl_;
}

void LTEMEventVO::report(const char* name) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, this);
}

void LTEMEventVO::StartDownload() {
  // With nothing to fetch, no reference is taken here, and EndDownloadHold finds none to drop.
  if (assetUrl_.empty()) {
    report(LTEventNotifications::kResourceDownloadCompleted);
    return;
  }
  std::string name = QNDString::getLastPathComponent(assetUrl_);
  // Example: "/packs/summer.zip?v=3" has the last component "summer.zip?v=3"; cutting at "?"
  // leaves "summer.zip", with extension "zip" and base "summer" (10 - 3 - 1 = 6 characters).
  const std::size_t query = name.find_first_of("?#");
  if (query != std::string::npos) name.erase(query);
  const std::string extension = extensionOf(name);
  if (!plainName(name) || extension.empty()) {
    engine::log("LTEMEventVO: event %s has no usable resource name in %s", eventId_.c_str(),
                assetUrl_.c_str());
    report(LTEventNotifications::kResourceDownloadFailed);
    return;
  }
  const std::string base = name.substr(0, name.size() - extension.size() - 1);
  const std::string path = LTEventManager::ResourceFullPath(quandor::QNDUtils::AppendSuffix(base, extension));
  // A restart detaches the earlier downloader first, so that its late callback cannot pass for the
  // result of the new download.
  if (downloader_) {
    downloader_->setResponseDelegate(nullptr);
    downloader_->Flush();
  }
  // One reference covers any number of restarts, because EndDownloadHold releases just once.
  if (!downloadHeld_) {
    retain();  // until the manager has the download's report (EndDownloadHold)
    downloadHeld_ = true;
  }
  auto* downloader = new quandor::RemoteDownloader(this);
  setDownloader(downloader);
  downloader->release();
  downloader->setResumeDownload(true);
  // Set before the start, so that the path is in place however soon the completion is handled.
  fileLocalPath_ = path;
  downloader->StartDownload(GetResourceURL(), path, false);
}

// Only posts: the event is held until the manager has the report on the main
// thread, so its last release never happens here, inside the downloader's call.
void LTEMEventVO::DownloadCompleted(const std::string&) {
  report(LTEventNotifications::kResourceDownloadCompleted);
}

void LTEMEventVO::DownloadFailed(const std::string&) {
  report(LTEventNotifications::kResourceDownloadFailed);
}

void LTEMEventVO::DownLoadCompleted() {
  // An event without a file gets an empty digest, which passes only if the record's checksum is
  // empty too. The comparison is exact, including letter case.
  const std::string digest = fileLocalPath_.empty() ? std::string() : MD5::digestFile(fileLocalPath_);
  if (digest != checksum_) {
    if (!fileLocalPath_.empty()) std::remove(fileLocalPath_.c_str());
    engine::log("MD5 CHECK FAILED");
    report(LTEventNotifications::kResourceDownloadFailed);
    return;
  }
  if (extensionOf(fileLocalPath_) == "zip") {
    // ResourceFullPath("") ends in "/", which the substr below removes to give the folder itself.
    const std::string folder = LTEventManager::ResourceFullPath("");
    const bool whole =
        QNDFileSaverAdapter::ExtractFilesIn(fileLocalPath_, folder.substr(0, folder.size() - 1));
    // The archive goes before the outcome is looked at, so a failed unpacking does not leave it
    // behind. This call takes a path relative to the documents folder, so the name is built again
    // instead of using fileLocalPath_.
    QNDFileSaverAdapter::RemoveFileInDocuments(std::string(LTEventManager::kResourceFolder) + "/" +
                                               QNDString::getLastPathComponent(fileLocalPath_));
    if (!whole) {
      engine::log("LTEMEventVO: the resource of event %s did not unpack whole", eventId_.c_str());
      report(LTEventNotifications::kResourceDownloadFailed);
      return;
    }
    engine::log("ExtractFiles Completed");
  }
  // Set before the offer is enabled, so code that runs inside InitAndEnable already sees the event
  // as usable.
  canUseEvent_ = true;
  if (offer_) offer_->InitAndEnable(eventId_);
}

}  // namespace zephrin
