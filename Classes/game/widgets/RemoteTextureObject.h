// Display objects for pictures loaded by path (downloaded images in the
// documents folder): a 100 x 100 still of the image's top-left corner, and
// the achievement icon that shows one inside its own transform.
// Main thread only.
#pragma once

#include <string>

#include "framework/QNDBasicObject.h"

namespace gvb {

class RemoteTextureObject : public quandor::QNDBasicObject {
 public:
  RemoteTextureObject() = default;
  // Gives back the texture count that a successful InitWithTexture took.
  ~RemoteTextureObject() override;

  // Loads path + ".png" through the texture cache: a still of its rectangle
  // (0, 0, 100, 100) at 100 x 100, centred at (−3, 2), scaled by 0.6 about its
  // centre, and marked loaded. A file that is not there hides the object and
  // logs "texture not found".
  void InitWithTexture(const std::string& path);
  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
  std::string texturePath_;
};

// Not made by any screen; kept with the widget base.
class AchievementIcon : public quandor::QNDBasicObject {
 public:
  // The icon loaded from path (InitWithTexture).
  explicit AchievementIcon(const std::string& path);
  ~AchievementIcon() override;
  // Draws the icon inside this object's transform.
  void PreDraw() override;
  RemoteTextureObject* GetIcon() const { return icon_; }

 private:
  RemoteTextureObject* icon_;
};

}  // namespace gvb
