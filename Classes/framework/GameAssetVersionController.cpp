/*
 * Keeps a version list in the documents folder and downloads sheet assets whose texture is newer
 * on the server. The controller's constructor settles which list is in force, the stored one or
 * the package's, and CheckVersion then compares it with the server's reply. Newer assets are
 * collected as wrappers and handed to an AssetLoader, whose thread fetches them, raises their
 * versions in the list and posts the results. The list file is the state the two share: the
 * controller must have put it in place before a check, and the loader reads it afresh and rewrites
 * it at the end.
 */
#include "framework/GameAssetVersionController.h"

#include <json/json.h>

#include <memory>
#include <thread>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDString.h"
#include "framework/ZipArchive.h"

namespace quandor {

namespace {

const char kListFile[] = "ResourceVersionList.json";
const char kEmptyList[] = "{\"Version\":0.0}";
const char* const kDownloadCompleted = FrameworkNotifications::kAssetDownloadCompleted;

// Parses a version list; false unless the text is a JSON object.
bool parseList(const std::string& text, Json::Value* out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), out, &errors) && out->isObject();
}

// A missing or non-numeric version counts as 0.0, so a listed asset without a version is older
// than one with any positive number.
double number(const Json::Value& v) { return v.isNumeric() ? v.asDouble() : 0.0; }
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : ""; }

// The key of an asset in the list: the texture's name without folder and extension.
std::string baseName(const std::string& name) {
  return QNDString::getStringByDeletingPathExtension(QNDString::getLastPathComponent(name));
}

// Names from the server become file names in the documents folder; they may
// not climb out of it.
bool isSafeName(const std::string& name) {
  return name.find('\\') == std::string::npos && ZipArchive::StaysInsideFolder(name);
}

std::string documentsListPath() { return QNDFileSaverAdapter::GetFilePathInDocuments(kListFile); }

std::string packageListText() {
  return QNDFileSaverAdapter::FileExistAtPath(kListFile) ? QNDFileSaverAdapter::GetFileFileContent(kListFile)
                                                         : std::string(kEmptyList);
}

// Has the Java side fetch address into the documents file name. A copy left
// from before is removed first, so the file exists afterwards only when this
// fetch delivered it.
bool fetch(const std::string& address, const std::string& name) {
  QNDFileSaverAdapter::RemoveFileInDocuments(name);
  QNDFileSaverAdapter::SaveFileContentFromURL(address, name);
  return QNDFileSaverAdapter::FileExistAtPath(QNDFileSaverAdapter::GetFilePathInDocuments(name));
}

// The object is released right after posting, so an observer that wants to keep the name must
// retain it or copy the text.
void postName(const std::string& name) {
  engine::String* object = new engine::String(name);
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kDownloadCompleted, object);
  object->release();
}

}  // namespace

AssetLoader::AssetLoader(engine::Array* wrappers) : wrappers_(wrappers) {
  engine::safeRetain(wrappers_);
  // The reference this constructor returns belongs to the thread.
  std::thread([this] { AssetLoadingThread(); }).detach();
}

AssetLoader::~AssetLoader() { engine::safeRelease(wrappers_); }

// This may delete the loader, so the thread must not touch a member afterwards; both ways out of
// AssetLoadingThread call it last.
void AssetLoader::DistroyAssetLoader() { release(); }

// The list is parsed before any download, since without it the new versions could not be recorded.
// It is changed in memory and saved once after the loop, so if the app ends midway the old
// versions remain on disk and the next check fetches those assets again.
void AssetLoader::AssetLoadingThread() {
  Json::Value list;
  if (!parseList(QNDFileSaverAdapter::GetFileFileContent(documentsListPath()), &list)) {
    engine::log("ERROR IN JSON ");
    DistroyAssetLoader();
    return;
  }
  for (engine::Object* o : *wrappers_) {
    AssetWrapper* asset = static_cast<AssetWrapper*>(o);
    bool fetched = fetch(asset->jsonPath, asset->jsonName);
    // The call to fetch stands before && so that the texture is fetched even when the JSON failed;
    // the asset counts as fetched only if both arrived.
    fetched = fetch(asset->texturePath, asset->textureName) && fetched;
    if (!fetched) {
      // The versions stay as they were, so the next check fetches it again.
      engine::log("[AssetLoader] fetching %s failed", asset->textureName.c_str());
      continue;
    }
    // The versions recorded are the server's, which makes the next CheckVersion see the two sides
    // as equal and skip the asset.
    Json::Value& member = list[baseName(asset->textureName)];
    member["textureVersion"] = asset->textureVersion;
    member["jsonVersion"] = asset->jsonVersion;
    postName(asset->textureName);
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  QNDFileSaverAdapter::SaveFileContentToDocuments(kListFile, Json::writeString(writer, list) + "\n");
  // This is posted even if some assets failed, so it marks the end of the run and not the success
  // of each asset.
  postName("kAllAssetDownloaded");
  DistroyAssetLoader();
}

GameAssetVersionController* GameAssetVersionController::sharedGameAssetVersionController() {
  static GameAssetVersionController* shared = new GameAssetVersionController();
  return shared;
}

GameAssetVersionController::GameAssetVersionController() {
  const std::string documentsList = documentsListPath();
  if (QNDFileSaverAdapter::FileExistAtPath(documentsList)) {
    Json::Value documents, package;
    bool documentsOk = parseList(QNDFileSaverAdapter::GetFileFileContent(documentsList), &documents);
    bool packageOk = parseList(packageListText(), &package);
    if (documentsOk && packageOk) {
      // A newer package, say 1.2 over a stored 1.0, replaces the stored list and discards the
      // "Assets" folder with it. Equal versions keep both, so downloads survive an ordinary
      // restart.
      if (number(documents["Version"]) < number(package["Version"])) {
        QNDFileSaverAdapter::RemoveFileInDocuments(kListFile);
        QNDFileSaverAdapter::RemoveFileInDocuments("Assets");
        LoadAssetVersionListFromBundle();
      }
    } else {
      engine::log("[Json] Invalied In GameAssetVersionController");
      // An unreadable documents list would block every later check: start
      // again from the package's.
      if (!documentsOk) LoadAssetVersionListFromBundle();
    }
  } else {
    LoadAssetVersionListFromBundle();
  }
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(GameAssetVersionController::DownloadCompletedResponse), kDownloadCompleted);
}

void GameAssetVersionController::LoadAssetVersionListFromBundle() {
  QNDFileSaverAdapter::SaveFileContentToDocuments(kListFile, packageListText());
}

void GameAssetVersionController::CheckVersion(const std::string& serverListText) {
  Json::Value list;
  if (!parseList(QNDFileSaverAdapter::GetFileFileContent(documentsListPath()), &list)) {
    engine::log("ERROR IN JSON ");
    return;
  }
  Json::Value server;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  // The object test must come before server["result"], because JsonCpp does not allow a member
  // lookup by name on a value such as an array or a number.
  if (!reader->parse(serverListText.data(), serverListText.data() + serverListText.size(), &server,
                     &errors) ||
      !server.isObject() || !server["result"].isArray())
    return;

  engine::Array* collected = engine::Array::createRetained();
  for (const Json::Value& entry : server["result"]) {
    if (!entry.isObject()) continue;
    const std::string textureName = text(entry["textureName"]);
    const std::string key = baseName(textureName);
    const Json::Value* member = list.isMember(key) && list[key].isObject() ? &list[key] : nullptr;
    // Only textureVersion decides. With 1.1 stored, a server 1.2 is fetched and a server 1.1 is
    // skipped; a higher jsonVersion alone starts nothing, and an asset that the stored list does
    // not name is skipped too.
    if (!member || number((*member)["textureVersion"]) >= number(entry["textureVersion"])) {
      engine::log("File already Updated");
      continue;
    }
    const std::string jsonName = text(entry["jsonName"]);
    if (!isSafeName(textureName) || !isSafeName(jsonName)) {
      engine::log("[AssetLoader] refused asset names %s, %s", textureName.c_str(), jsonName.c_str());
      continue;
    }
    engine::log("File Update");
    AssetWrapper* asset = new AssetWrapper();
    asset->textureName = textureName;
    asset->texturePath = text(entry["texturePath"]);
    asset->textureVersion = number(entry["textureVersion"]);
    asset->jsonName = jsonName;
    asset->jsonPath = text(entry["jsonPath"]);
    asset->jsonVersion = number(entry["jsonVersion"]);
    collected->addObject(asset);
    // The array holds its own reference, so this gives up the one from new.
    asset->release();
  }
  // With nothing newer no thread is started. The loader retains the array in its constructor,
  // before the release below drops this method's reference.
  if (collected->count()) new AssetLoader(collected);  // the loader's thread owns it
  collected->release();
}

void GameAssetVersionController::LoadAssetFromDownloadToAssets(const std::string& textureName) {
  // If the texture cannot be moved, the cached sheet and its JSON stay untouched, so the old pair
  // remains in use.
  if (!QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(textureName)) return;
  // The sheet's frames are read again from the new file when next needed.
  QNDSpriteFrameCache::GetInstance()->RemoveSpriteAnimationByName(baseName(textureName), false);
  QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(baseName(textureName) + ".json");
}

void GameAssetVersionController::CheckAndSetNewAssetAvailable(const std::string& textureName) {
  LoadAssetFromDownloadToAssets(textureName);
}

void GameAssetVersionController::DownloadCompletedResponse(engine::Object*) {}

}  // namespace quandor
