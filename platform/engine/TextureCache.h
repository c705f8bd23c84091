// The engine's texture cache: textures loaded from PNG files, keyed by the
// path exactly as given (callers pass full paths).
// The cache holds one reference to each texture it keeps; callers borrow, or
// retain to keep a texture after it leaves the cache. Main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/Texture2D.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache& instance();

  // The cached texture under path, or a new one loaded from it and cached.
  // nullptr when the file is missing or not a readable PNG (the texture's
  // load logs why); nothing is cached then.
  Texture2D* addImage(const std::string& path);
  // The texture under key, or nullptr.
  Texture2D* textureForKey(const std::string& key) const;
  // Drops the cache's reference to texture (every key it is under); false when
  // it is not cached.
  bool removeTexture(Texture2D* texture);
  bool removeTextureForKey(const std::string& key);
  void removeAllTextures();
  // Logs one line per texture (key, retain count, GL name, size, kilobytes) and
  // a closing line with the count and the total.
  void dumpCachedTextureInfo() const;
  size_t count() const { return textures_.size(); }

  // addImage() makes its textures with factory, which returns a new texture
  // (count one) of a Texture2D subclass that adds its own drawing; nullptr
  // restores plain Texture2D. Textures already cached keep their class.
  using Factory = Texture2D* (*)();
  void setTextureFactory(Factory factory) { factory_ = factory; }

 private:
  TextureCache() = default;
  std::map<std::string, Texture2D*> textures_;
  Factory factory_ = nullptr;
};

}  // namespace engine
