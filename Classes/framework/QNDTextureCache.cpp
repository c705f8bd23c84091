/*
 * Loads pictures from disk or from the package and shares them under a base name with a use count.
 * QNDTexture2D wraps one engine texture, and QNDTextureCache maps base names to storages that hold
 * a wrapper and its count. Loading raises the count of an existing entry and unloading lowers it,
 * but the picture stays until CleanUpTextures or forceRemoveAllTextures runs. On displays that are
 * not HD, load can first write a half-size copy of the "-hd" picture to the documents folder and
 * load that instead.
 */
#include "framework/QNDTextureCache.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/GLState.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/TextureCache.h"
#include "framework/EngineUtils.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDCCTexture2D.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "shell/ApplicationPackage.h"

namespace quandor {

namespace {
using FrameworkNotifications::kResetShader;
using FrameworkNotifications::kShouldResetTextureCache;

bool isDiskPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The extension is given without its dot: "icon" with "png" gives "icon.png", and "icon.png" stays
// as it is.
std::string withExtension(const std::string& name, const std::string& extension) {
  if (extension.empty() || QNDString::hasSuffix(name, "." + extension)) return name;
  return name + "." + extension;
}

// stem + "-hd." + extension for a file stem + "." + extension; "" when the
// file has no such extension or its stem already ends in "-hd".
std::string hdFileOf(const std::string& file, const std::string& extension) {
  // With "png", "/d/icon.png" gives "/d/icon-hd.png", while "/d/icon-hd.png" gives "" because
  // there is no further name to try.
  const std::string dotted = "." + extension;
  if (extension.empty() || !QNDString::hasSuffix(file, dotted)) return "";
  const std::string stem = file.substr(0, file.size() - dotted.size());
  if (QNDString::hasSuffix(stem, "-hd")) return "";
  return stem + "-hd" + dotted;
}

// A new framework texture (count one, owned by the caller) decoded from a
// packaged PNG, or nullptr with *why saying what went wrong.
QNDCCTexture2D* decodePackagedTexture(const std::string& name, std::string* why) {
  std::string bytes;
  if (!shell::readPackageAsset(name, &bytes, why)) return nullptr;
  engine::Image image;
  if (!engine::decodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, why))
    return nullptr;
  // Must happen before the upload, which takes the pixels as they are at that moment.
  engine::premultiplyAlpha(image);
  auto* texture = new QNDCCTexture2D();
  if (!texture->initWithRGBA(image.rgba.data(), image.width, image.height)) {
    *why = "cannot upload";
    // The new texture has no other holder yet, so it is dropped here before the failure is
    // returned.
    texture->release();
    return nullptr;
  }
  return texture;
}

// The framework texture for a full file name with one reference for the
// caller: from the engine's texture cache for files on disk, decoded from the
// package otherwise. nullptr (logged) when it cannot be had.
QNDCCTexture2D* loadEngineTexture(const std::string& file) {
  if (!isDiskPath(file)) {
    std::string why;
    QNDCCTexture2D* texture = decodePackagedTexture(file, &why);
    if (!texture) engine::log("[QND] cannot load packaged texture %s: %s", file.c_str(), why.c_str());
    return texture;
  }
  engine::Texture2D* loaded = engine::TextureCache::instance().addImage(file);
  // The cache creates framework textures only after GetInstance has installed its factory. A
  // texture of another type under this key makes the cast give null, which is logged and returned
  // as a failure.
  auto* texture = dynamic_cast<QNDCCTexture2D*>(loaded);
  if (loaded && !texture) {
    engine::log("[QND] texture %s was cached by the engine before the framework's cache existed",
                file.c_str());
  }
  // The texture came from the engine's cache, so a reference is added for the caller. Both
  // branches then hand over exactly one, which LoadTexture keeps and GenerateNonRetinaImageFile
  // releases.
  if (texture) texture->retain();
  return texture;
}
}  // namespace

// ---------------------------------------------------------------------------
// QNDTexture2D

QNDTexture2D::~QNDTexture2D() { engine::safeRelease(texture_); }

bool QNDTexture2D::LoadTexture(const std::string& name, const std::string& extension) {
  QNDTextureCache::GetInstance();  // the engine cache makes framework textures from here on
  // The engine's cache is asked for the name exactly as given, before the extension is added, so a
  // hit needs no file check.
  if (engine::Texture2D* cached = engine::TextureCache::instance().textureForKey(name)) {
    if (auto* texture = dynamic_cast<QNDCCTexture2D*>(cached)) {
      // This extra reference keeps the texture alive during the swap, even if it is the one
      // already held; it is dropped again right after.
      texture->retain();
      engine::assignRetained(texture_, texture);
      texture->release();
      return true;
    }
  }
  std::string file = withExtension(name, extension);
  bool exists = QNDFileSaverAdapter::FileExistAtPath(file);
  if (!exists && EngineUtils::GetInstance()->getIsHDDisplay()) {
    // HD displays also find the picture saved under its "-hd" name, as
    // downloaded pictures are.
    const std::string hd = hdFileOf(file, extension);
    if (!hd.empty() && QNDFileSaverAdapter::FileExistAtPath(hd)) {
      file = hd;
      exists = true;
    }
  }
  name_ = QNDString::getLastPathComponent(file);
  QNDCCTexture2D* texture = exists ? loadEngineTexture(file) : nullptr;
  // A failure returns before texture_ is touched, so a wrapper that already had a picture keeps
  // it.
  if (!texture) {
    QNDErrorReporter::Report("Texture_Loading_Error", file + (exists ? " is Currepted" : " no such file"),
                             QNDTextureCache::kErrorOwnerId);
    return false;
  }
  texture->SetShaderProgram();
  engine::safeRelease(texture_);
  texture_ = texture;  // takes over the reference loadEngineTexture made
  return true;
}

void QNDTexture2D::Unload() {
  if (!texture_) return;
  // A count below 3 leaves room for this object's reference and one more, such as the engine
  // cache's for a file from disk. With further holders the texture stays in that cache and only
  // this object's reference goes.
  if (texture_->retainCount() < 3) engine::TextureCache::instance().removeTexture(texture_);
  texture_->release();
  texture_ = nullptr;
}

void QNDTexture2D::UnloadMaskTexture() {
  if (!texture_) std::printf("\nTrying to release an unallocated texture!");
}

void QNDTexture2D::LoadTextureFromPath(const std::string&) {}
bool QNDTexture2D::CheckIfFileExits(const std::string&) { return false; }
void QNDTexture2D::ShowWarning() {}

// ---------------------------------------------------------------------------
// QNDTextureCache

QNDTextureCache* QNDTextureCache::GetInstance() {
  // The initialiser runs once, on the first call, and installs the factory before the cache object
  // exists. From then on the engine's cache makes the texture type that loadEngineTexture expects.
  static QNDTextureCache* instance = [] {
    engine::TextureCache::instance().setTextureFactory(&QNDCCTexture2D::CreateForCache);
    return new QNDTextureCache();
  }();
  return instance;
}

QNDTextureCache::QNDTextureCache() : entries_(engine::Dictionary::createRetained()) {}

QNDTextureCache::~QNDTextureCache() {
  engine::safeRelease(entries_);
  engine::safeRelease(renderTarget_);
}

// Builds the key for an entry: "ui/icon-hd.png" and "icon.png" both give "icon". Folders are
// dropped, so pictures with the same file name in different folders share one entry. Each "-hd" is
// removed, wherever it stands in the name.
std::string QNDTextureCache::GetBaseName(const std::string& name) {
  std::string base = QNDString::getLastPathComponent(name);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return QNDString::replaceString(base, "-hd", "");
}

QNDTextureStorage* QNDTextureCache::entry(const std::string& name) const {
  return static_cast<QNDTextureStorage*>(entries_->objectForKey(GetBaseName(name)));
}

QNDTexture2D* QNDTextureCache::LoadTexture(const engine::String* name, bool skipNonRetina,
                                           const engine::String* extension) {
  return GetInstance()->load(name ? name->text() : "", skipNonRetina, extension ? extension->text() : "");
}

QNDTexture2D* QNDTextureCache::LoadTexture(const std::string& name, bool skipNonRetina,
                                           const std::string& extension) {
  return GetInstance()->load(name, skipNonRetina, extension);
}

QNDTexture2D* QNDTextureCache::load(const std::string& requested, bool skipNonRetina,
                                    const std::string& extension) {
  std::string name = requested;
  std::string base = GetBaseName(name);
  EngineUtils* engineUtils = EngineUtils::GetInstance();
  // For "ui/icon-hd" with "png", plainName is "ui/icon", the copy goes to
  // NonRetinaImages/ui/icon.png in the documents folder, and the source is "ui/icon-hd.png".
  if (engineUtils->getAutoNonRetinaTextureSupport() && !skipNonRetina && !engineUtils->getIsHDDisplay()) {
    std::string plainName = name;
    size_t hd = plainName.find("-hd");
    if (hd != std::string::npos) plainName.erase(hd, 3);
    std::string copyPath =
        QNDFileSaverAdapter::GetFilePathInDocuments("NonRetinaImages/" + withExtension(plainName, extension));
    std::string source = QNDString::getStringByDeletingPathExtension(plainName) + "-hd." + extension;
    if (QNDFileSaverAdapter::FileExistAtPath(copyPath)) {
      engine::log("Non retina File exists in documents");
      // The copy is made again only when the source's time differs from the one stored when the
      // copy was last generated.
      if (GetStoredTextureModificationTimeForKey(source) != GetTextureModificationTime(source)) {
        StoreTextureModificationTime(source);
        GenerateNonRetinaImageFile(source, copyPath);
      }
    } else {
      engine::log("Non retina File don't exist in documents. Creating...");
      StoreTextureModificationTime(source);
      GenerateNonRetinaImageFile(source, copyPath);
    }
    // The extension is taken off because the wrapper's LoadTexture adds it again. In the example
    // above the key comes out as "icon", the same as GetBaseName gives, so later lookups by the
    // requested name find this entry.
    name = QNDString::getStringByDeletingPathExtension(copyPath);
    base = QNDString::getLastPathComponent(name);
  }

  // A hit returns the shared wrapper and counts one more user, so each load needs its own
  // UnloadTexture.
  if (auto* storage = static_cast<QNDTextureStorage*>(entries_->objectForKey(base))) {
    ++storage->count;
    return storage->texture;
  }
  auto* texture = new QNDTexture2D();
  auto* storage = new QNDTextureStorage(texture);
  // The result is not checked: the entry is stored even when no picture could be loaded. The
  // caller gets a wrapper either way and must test its getTexture() for null.
  texture->LoadTexture(name, extension);
  entries_->setObject(storage, base);
  // Drops the reference from new, leaving the dictionary as the storage's holder.
  storage->release();
  return texture;
}

QNDTexture2D* QNDTextureCache::GetTextureWithName(const engine::String* name) {
  return name ? GetTextureWithName(name->text()) : nullptr;
}

// A plain lookup that leaves the use count alone, so it must not be paired with UnloadTexture.
QNDTexture2D* QNDTextureCache::GetTextureWithName(const std::string& name) {
  QNDTextureStorage* storage = GetInstance()->entry(name);
  return storage ? storage->texture : nullptr;
}

void QNDTextureCache::UnloadTexture(const engine::String* name) {
  if (name) UnloadTexture(name->text());
}

void QNDTextureCache::UnloadTexture(const std::string& name) {
  QNDTextureStorage* storage = GetInstance()->entry(name);
  // Stops at 0, so surplus unloads do no harm to the count. The picture itself stays, and a load
  // before the next CleanUpTextures can use it again.
  if (storage && storage->count > 0) --storage->count;
}

void QNDTextureCache::CleanUpTextures() {
  engine::Dictionary* entries = GetInstance()->entries_;
  // Walks the keys and not the dictionary, because entries are removed inside the loop. Unload
  // comes before the removal, while the storage is still held by the dictionary.
  for (const std::string& key : entries->allKeys()) {
    auto* storage = static_cast<QNDTextureStorage*>(entries->objectForKey(key));
    if (storage->count > 0) continue;
    if (storage->texture) storage->texture->Unload();
    entries->removeObjectForKey(key);
  }
}

void QNDTextureCache::ResetShader() {
  for (const auto& item : *GetInstance()->entries_) {
    auto* storage = static_cast<QNDTextureStorage*>(item.second);
    // An entry whose picture could not be loaded has no engine texture, so it is skipped.
    if (storage->texture && storage->texture->getTexture())
      storage->texture->getTexture()->SetShaderProgram();
  }
}

// Ignores the use counts, so entries still in use go as well. The dictionary is emptied after the
// loop because the loop iterates over it directly.
void QNDTextureCache::forceRemoveAllTextures() {
  engine::Dictionary* entries = GetInstance()->entries_;
  for (const auto& item : *entries) {
    auto* storage = static_cast<QNDTextureStorage*>(item.second);
    if (storage->texture) storage->texture->Unload();
  }
  entries->removeAllObjects();
}

int QNDTextureCache::GetTextureCount(const std::string& name) {
  QNDTextureStorage* storage = GetInstance()->entry(name);
  // -1 means there is no entry, while 0 means an unused one still waiting for CleanUpTextures.
  return storage ? storage->count : -1;
}

size_t QNDTextureCache::GetCachedTextureCount() { return GetInstance()->entries_->count(); }

// Draws the source at half size into an off-screen target and saves that to copyPath. Returns
// copyPath, or "" when the source cannot be loaded, the target cannot be made or the save fails.
std::string QNDTextureCache::GenerateNonRetinaImageFile(const std::string& source,
                                                        const std::string& copyPath) {
  QNDCCTexture2D* image = loadEngineTexture(source);
  if (!image) return "";
  // Integer division rounds down: 101 pixels become 50, and a side of 1 pixel becomes 0, in which
  // case no target is made and nothing is saved.
  const int w = image->pixelsWide() / 2, h = image->pixelsHigh() / 2;
  engine::RenderTexture* target = w > 0 && h > 0 ? engine::RenderTexture::create(w, h) : nullptr;
  engine::assignRetained(renderTarget_, target);
  bool saved = false;
  if (renderTarget_) {
    renderTarget_->beginWithClear(0, 0, 0, 0);
    engine::drawTextureInRect(image, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
    renderTarget_->end();
    // This is the blend mode for premultiplied colours, the form decodePackagedTexture produces.
    engine::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The folder part of copyPath is created before the save that writes into it.
    QNDFileSaverAdapter::CreateFolderInPath(QNDString::getStringByRemovingLastPathComponent(copyPath));
    saved = renderTarget_->saveToFile(copyPath);
  }
  engine::safeRelease(renderTarget_);
  renderTarget_ = nullptr;
  image->release();
  if (!saved) return "";
  engine::log("Generated and saved non retina file in %s ", copyPath.c_str());
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  // Registered just for the post that follows: OnShouldResetTextureCache removes the observer
  // again, so generating several files does not pile up registrations.
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(QNDTextureCache::OnShouldResetTextureCache),
                      kShouldResetTextureCache);
  centre->postNotification(kShouldResetTextureCache);
  return copyPath;
}

void QNDTextureCache::OnShouldResetTextureCache(engine::Object*) {
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->postNotification(kResetShader);
  centre->removeObserver(this, kShouldResetTextureCache);
}

// Gives the file's modification time as decimal seconds, or "" for a packaged name or a file that
// cannot be examined. The extension is replaced by ".png" before the check. The text passes
// through an autoreleased string, so call this on the main thread.
std::string QNDTextureCache::GetTextureModificationTime(const std::string& name) {
  std::string path = QNDString::getStringByDeletingPathExtension(name) + ".png";
  struct stat st;
  if (!isDiskPath(path) || ::stat(path.c_str(), &st) != 0) return "";
  std::printf("%s %ld file Size %lld\n", name.c_str(), static_cast<long>(st.st_mtime),
              static_cast<long long>(st.st_size));
  std::string seconds = QNDString::createWithLong(static_cast<long>(st.st_mtime))->stringValue();
  engine::log("%s ", seconds.c_str());
  return seconds;
}

void QNDTextureCache::StoreTextureModificationTime(const std::string& name) {
  QNDUserDefaults* defaults = QNDUserDefaults::standardUserDefaults();
  // The source name itself is the settings key, so GetStoredTextureModificationTimeForKey must be
  // given exactly the same text, extension included.
  defaults->setString(GetTextureModificationTime(name), name);
  defaults->synchronize();
}

std::string QNDTextureCache::GetStoredTextureModificationTimeForKey(const std::string& name) {
  return QNDUserDefaults::standardUserDefaults()->getString(name);
}

}  // namespace quandor
