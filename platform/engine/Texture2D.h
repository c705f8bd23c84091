// A GL texture made from a PNG file or from RGBA bytes.
//  - PNG files are decoded premultiplied and uploaded with the top row first,
//    so t = 0 is the image's top edge.
//  - Filtering is linear, wrapping clamps to the edge, no mipmaps; any size
//    (non-power-of-two included) is stored as it is, so maxS() = maxT() = 1
//    and the content size equals the pixel size.
//  - A new texture gets the "ShaderPositionTextureColor" program.
// Subclasses may add drawing operations. Main thread only, with the GL view's
// context current; the GL texture is deleted with the object.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GL.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class GLProgram;

class Texture2D : public Object {
 public:
  Texture2D() = default;
  ~Texture2D() override;

  // Loads a PNG file. False (a log line names the path and the reason: no such
  // file, not a PNG, corrupt, too large) and no GL texture on failure.
  bool initWithPNGFile(const std::string& path);
  // Uploads width x height premultiplied RGBA8 pixels, top row first. False,
  // with a log line, for a non-positive size, one above the GL maximum, or
  // missing data.
  bool initWithRGBA(const uint8_t* rgba, int width, int height);
  // A new, autoreleased texture of those pixels, or nullptr as above.
  static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);

  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  // The GL texture name; 0 before a successful init.
  GLuint name() const { return name_; }
  GLfloat maxS() const { return maxS_; }
  GLfloat maxT() const { return maxT_; }
  // In pixels.
  Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }

  GLProgram* shaderProgram() const { return program_; }
  // Retains the new program, releases the old one.
  void setShaderProgram(GLProgram* program);

 private:
  bool upload(const uint8_t* rgba, int width, int height);
  GLuint name_ = 0;
  int width_ = 0, height_ = 0;
  GLfloat maxS_ = 0, maxT_ = 0;
  GLProgram* program_ = nullptr;
};

}  // namespace engine
