/*
 * Shows a png loaded by path through the shared texture cache and keeps the cache's count
 * balanced: loaded_ says that one unload is owed for texturePath_, paid by the next successful
 * load or by the destructor.
 */
#include "game/widgets/RemoteTextureObject.h"

#include "engine/Log.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDTextureCache.h"

namespace gvb {

RemoteTextureObject::~RemoteTextureObject() {
  if (loaded_) quandor::QNDTextureCache::UnloadTexture(texturePath_);
}

void RemoteTextureObject::InitWithTexture(const std::string& path) {
  engine::log("path %s", path.c_str());
  if (!quandor::QNDFileSaverAdapter::FileExistAtPath(path + ".png")) {
    // An earlier picture's path and loaded_ are left alone here, so its unload still happens
    // later.
    SetVisible(false);
    engine::log("texture not found");
    return;
  }
  // Must come before texturePath_ takes the new path, or the old texture could no longer be named.
  if (loaded_) quandor::QNDTextureCache::UnloadTexture(texturePath_);
  quandor::QNDTexture2D* texture = quandor::QNDTextureCache::LoadTexture(path, false, "png");
  texturePath_ = path;
  InitializeSimple(0, 0, 100, 100, texture);
  SetCenter(-3, 2);
  SetScaleFromCenter(0.6f);
  loaded_ = true;
}

AchievementIcon::AchievementIcon(const std::string& path) : icon_(new RemoteTextureObject()) {
  icon_->InitWithTexture(path);
}

AchievementIcon::~AchievementIcon() { icon_->release(); }

void AchievementIcon::PreDraw() { icon_->Draw(); }

}  // namespace gvb
