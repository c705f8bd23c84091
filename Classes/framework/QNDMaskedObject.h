// A display object drawn through a second texture, its mask: what it shows is
// multiplied by the mask's alpha at the same texture coordinates, so the mask
// must cover the same coordinate range as the picture (profile pictures use
// "ProfileMask"). Main thread only (GL).
#pragma once

#include <string>

#include "framework/QNDBasicObject.h"

namespace quandor {

// The mask fragment shader (low precision): texture sample × vertex colour ×
// the mask sample's alpha.
extern const char* const QNDMask_frag;

class QNDMaskedObject : public QNDBasicObject {
 public:
  QNDMaskedObject() = default;
  // Gives the mask back to the texture cache (UnloadTexture of its name).
  ~QNDMaskedObject() override;

  // Loads the mask through the texture cache ("png", one holder), binds
  // texture as the object's texture and gives texture's engine texture a new
  // program of the position-texture-colour vertex shader and the mask
  // fragment shader (it stays on that shared texture until the next shader
  // reset). A texture without engine texture gets no program, nor does any
  // texture when the mask itself did not load (both logged).
  void LoadMask(const std::string& maskName, QNDTexture2D* texture);
  // As the display object's Draw, through the mask (plainly while the mask
  // has no engine texture).
  void Draw() override;

  const std::string& GetMaskName() const { return maskName_; }
  QNDTexture2D* GetMaskTexture() const { return maskTexture_; }

 private:
  std::string maskName_;
  QNDTexture2D* maskTexture_ = nullptr;
};

}  // namespace quandor
