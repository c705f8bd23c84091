// Render-to-texture: a framebuffer with a colour texture of a fixed size.
// Between begin() and end() everything drawn goes into the texture, with a
// pixel projection of the texture's size (origin bottom-left, y up) and the
// current model-view saved and restored. The texture's row 0 is the bottom of
// what was drawn. Main thread only, with the GL view's context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/MatrixStack.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"

namespace engine {

class RenderTexture : public Object {
 public:
  RenderTexture() = default;
  ~RenderTexture() override;

  // A new, autoreleased render texture of width x height pixels, cleared to
  // transparent, or nullptr (with a log line) when the size is not positive
  // or the framebuffer is incomplete.
  static RenderTexture* create(int width, int height);
  bool initWithSize(int width, int height);

  // Redirects drawing into the texture; begin() keeps its contents,
  // beginWithClear() clears them first. Calls do not nest.
  void begin();
  void beginWithClear(float r, float g, float b, float a);
  // Restores the framebuffer, viewport and matrices of before begin().
  void end();

  Texture2D* texture() const { return texture_; }
  // The pixels (premultiplied, as drawn), top row first.
  bool readPixels(std::vector<uint8_t>& rgbaTopFirst);
  // Writes the contents as a PNG file (top row first, alpha made straight);
  // false when the
  // framebuffer cannot be read or the file not written (logged).
  bool saveToFile(const std::string& path);

 private:
  GLuint fbo_ = 0;
  GLint oldFbo_ = 0;
  GLint oldViewport_[4] = {0, 0, 0, 0};
  Mat4 oldProjection_ = Mat4::identity();
  bool active_ = false;
  Texture2D* texture_ = nullptr;
};

}  // namespace engine
