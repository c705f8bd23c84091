/*
 * Turns a picture path into a cached texture and wraps it in a separate display object, which the
 * loader places, scales and draws. SetImage replaces that object whenever a new texture loads,
 * while SetCenter and SetScaleY pass their values on to it if there is one.
 */
#include "game/lobby/ProfilePicLoader.h"

#include "framework/EngineUtils.h"
#include "framework/QNDMaskedObject.h"
#include "framework/QNDTextureCache.h"

namespace gvb {

ProfilePicLoader::ProfilePicLoader(float width, float height, bool masked)
    : width_(width), height_(height), masked_(masked) {}

ProfilePicLoader::~ProfilePicLoader() {
  if (!pictureName_.empty()) quandor::QNDTextureCache::UnloadTexture(pictureName_);
  engine::safeRelease(picture_);
}

std::string ProfilePicLoader::PictureName(const std::string& path, std::string* extension) {
  std::string name = path;
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  std::string ext;
  // A dot counts only after the last slash: "a.b/pic" keeps its whole name and has no extension,
  // while "a/pic-hd.png" gives "a/pic" and "png".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    ext = name.substr(dot + 1);
    name.erase(dot);
  }
  for (size_t at = name.find("-hd"); at != std::string::npos; at = name.find("-hd")) name.erase(at, 3);
  if (extension) *extension = ext;
  return name;
}

void ProfilePicLoader::SetImage(const std::string& path) {
  std::string extension;
  const std::string name = PictureName(path, &extension);
  quandor::QNDTexture2D* texture = quandor::QNDTextureCache::LoadTexture(name, false, extension);
  if (!texture->getTexture()) {
    // Pairs the failed load with an unload of the same name; the old picture and its own count
    // stay untouched.
    quandor::QNDTextureCache::UnloadTexture(name);
    return;
  }
  // The old count goes back only after the new load, so setting the same picture again never
  // leaves its texture without a count.
  if (!pictureName_.empty()) quandor::QNDTextureCache::UnloadTexture(pictureName_);
  pictureName_ = name;
  engine::safeRelease(picture_);
  float w = static_cast<float>(texture->getTexture()->pixelsWide());
  float h = static_cast<float>(texture->getTexture()->pixelsHigh());
  if (quandor::EngineUtils::GetInstance()->getIsHDDisplay()) {
    w /= 2;
    h /= 2;
  }
  if (masked_) {
    auto* maskedPicture = new quandor::QNDMaskedObject();
    maskedPicture->InitializeSimple(0, 0, w, h, texture);
    maskedPicture->LoadMask("ProfileMask", texture);
    picture_ = maskedPicture;
  } else {
    picture_ = new quandor::QNDBasicObject();
    picture_->InitializeSimple(0, 0, w, h, texture);
  }
  // A texture 200 wide in a loader 50 wide is scaled by 0.25. A zero width is skipped, as it would
  // be a division by zero.
  if (w > 0) picture_->SetScalingFactor(width_ / w);
  picture_->SetCenter(GetCenterX(), GetCenterY());
}

void ProfilePicLoader::SetCenter(float x, float y) {
  QNDBasicObject::SetCenter(x, y);
  if (picture_) picture_->SetCenter(x, y);
}

void ProfilePicLoader::SetScaleY(float scale) {
  QNDBasicObject::SetScaleY(scale);
  if (picture_) picture_->SetScaleY(scale);
}

void ProfilePicLoader::Draw() {
  if (picture_) picture_->Draw();
}

}  // namespace gvb
