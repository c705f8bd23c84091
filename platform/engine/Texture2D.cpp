// Textures from PNG files and RGBA bytes, and the engine texture cache.
#include "engine/Texture2D.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ShaderProgram.h"
#include "engine/TextureCache.h"

namespace engine {

// Puts pixels into GL textures and keeps those loaded from files in a map. Both init methods end
// in upload, which builds a fresh GL texture and replaces the object's old one only after GL
// reports no error. PNG pixels are premultiplied on the way; raw bytes go up unchanged. addImage
// lends out a pointer whose reference the map owns, while createWithRGBA returns an autoreleased
// texture that the map never sees. The destructor calls GL, so the last release needs the context
// current.
Texture2D::~Texture2D() {
  safeRelease(program_);
  if (name_) glDeleteTextures(1, &name_);
}

bool Texture2D::initWithPNGFile(const std::string& path) {
  Image image;
  std::string why;
  if (!loadPNG(path, image, &why)) {
    log("Texture2D: cannot load \"%s\": %s", path.c_str(), why.c_str());
    return false;
  }
  premultiplyAlpha(image);
  if (!upload(image.rgba.data(), image.width, image.height)) {
    log("Texture2D: cannot upload \"%s\" (%d x %d)", path.c_str(), image.width, image.height);
    return false;
  }
  return true;
}

bool Texture2D::initWithRGBA(const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) {
    log("Texture2D: no pixels for a %d x %d texture", width, height);
    return false;
  }
  if (!upload(rgba, width, height)) {
    log("Texture2D: cannot upload a %d x %d texture", width, height);
    return false;
  }
  return true;
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height) {
  auto* t = new Texture2D();
  if (!t->initWithRGBA(rgba, width, height)) {
    // Gives up the creation reference, as nothing else holds the failed texture.
    t->release();
    return nullptr;
  }
  t->autorelease();
  return t;
}

bool Texture2D::upload(const uint8_t* rgba, int width, int height) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // maxSize stays 0 if the query writes nothing, and that counts as a failure too.
  if (maxSize <= 0 || width > maxSize || height > maxSize) {
    log("Texture2D: %d x %d exceeds the GL maximum of %d", width, height, maxSize);
    return false;
  }
  // Clears errors left by earlier GL calls, so the check after glTexImage2D does not blame this
  // upload for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (!name) return false;
  // Unit 0 stays active with the new texture bound; code that relies on an earlier binding must
  // bind again.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL's default minifying filter expects mipmaps. None are made here, so without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Row 0 of the data is the image's top row, so t = 0 is the top edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return false;
  }
  // The old texture goes last, so a failed second init leaves the previous name and size in place.
  if (name_) glDeleteTextures(1, &name_);
  name_ = name;
  width_ = width;
  height_ = height;
  maxS_ = maxT_ = 1.0f;
  // A second init also replaces a program chosen through setShaderProgram().
  setShaderProgram(ShaderCache::instance().programForKey(kShaderPositionTextureColor));
  return true;
}

void Texture2D::setShaderProgram(GLProgram* program) { assignRetained(program_, program); }

// ---- Cache

TextureCache& TextureCache::instance() {
  // Never deleted, so process exit does not release textures through this object.
  static TextureCache* cache = new TextureCache();
  return *cache;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  auto it = textures_.find(path);
  // A hit does not read the file again: a changed file shows only after its key is removed.
  if (it != textures_.end()) return it->second;
  Texture2D* t = factory_ ? factory_() : new Texture2D();
  if (!t) return nullptr;
  if (!t->initWithPNGFile(path)) {
    t->release();
    return nullptr;
  }
  textures_[path] = t;  // the cache keeps the creation reference
  return t;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

bool TextureCache::removeTexture(Texture2D* texture) {
  bool found = false;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second == texture) {
      it->second->release();
      // erase() returns the next valid iterator. The texture pointer is only compared from here
      // on, so the loop can continue even if the release deleted the object.
      it = textures_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

bool TextureCache::removeTextureForKey(const std::string& key) {
  auto it = textures_.find(key);
  if (it == textures_.end()) return false;
  it->second->release();
  textures_.erase(it);
  return true;
}

void TextureCache::removeAllTextures() {
  for (auto& kv : textures_) kv.second->release();
  textures_.clear();
}

void TextureCache::dumpCachedTextureInfo() const {
  unsigned long totalBytes = 0;
  for (const auto& kv : textures_) {
    const Texture2D* t = kv.second;
    // Four bytes per pixel, so 2048 x 2048 counts as 16384 KB. The cast comes first so that the
    // product is not computed in int.
    unsigned long bytes = static_cast<unsigned long>(t->pixelsWide()) * t->pixelsHigh() * 4;
    totalBytes += bytes;
    log("TextureCache: \"%s\" rc=%u id=%u %d x %d @ 32 bpp => %lu KB", kv.first.c_str(), t->retainCount(),
        t->name(), t->pixelsWide(), t->pixelsHigh(), bytes / 1024);
  }
  log("TextureCache: %zu textures, %.2f MB", textures_.size(),
      static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}

}  // namespace engine
