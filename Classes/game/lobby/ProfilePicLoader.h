// A player's picture: a display object that shows one texture, optionally
// through the "ProfileMask" mask, scaled to a given width and centred on the
// loader. Used by the HUD, the leaderboard and popups.
//
// Ownership: owns the picture it shows and one texture-cache count of its
// texture, given back when the picture changes or the loader goes. Main
// thread only.
#pragma once

#include <string>

#include "framework/QNDBasicObject.h"

namespace gvb {

class ProfilePicLoader : public quandor::QNDBasicObject {
 public:
  ProfilePicLoader(float width, float height, bool masked);
  ~ProfilePicLoader() override;

  // The texture name a path loads: without its extension and every "-hd";
  // extension gets the extension ("" when there is none).
  static std::string PictureName(const std::string& path, std::string* extension);
  // Loads the picture at path (see PictureName); a texture that does not load
  // keeps the picture shown so far.
  void SetImage(const std::string& path);
  void SetCenter(float x, float y) override;
  void SetScaleY(float scale) override;
  // Draws only the picture.
  void Draw() override;

  const std::string& GetPictureName() const { return pictureName_; }
  quandor::QNDBasicObject* GetPicture() const { return picture_; }

 private:
  float width_, height_;
  std::string pictureName_;
  quandor::QNDBasicObject* picture_ = nullptr;
  bool masked_;
};

}  // namespace gvb
