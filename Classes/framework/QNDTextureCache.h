// The framework's textures, shared between display objects and screens by a
// count of holders.
//
// Every texture is keyed by its base name: the last path component ("/" or
// "\"), without the extension (from the last "."), with every "-hd" removed.
// So "rooms/Lobby_00-hd.png", "Lobby_00.png" and "Lobby_00" are one texture,
// loaded once (and two folders holding the same file name share it).
//
// Names resolve as the file operations do: a path starting with "/" is a file
// on disk, any other names a packaged asset.
//
// Lifetime: LoadTexture counts one holder, UnloadTexture takes one away (not
// below 0) and CleanUpTextures frees the entries left without holders.
// GetTextureWithName borrows without counting. A texture that failed to load
// stays cached as an entry without engine texture until it is cleaned up; a
// display object given it hides itself.
//
// Main thread only (GL).
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/String.h"

namespace engine {
class RenderTexture;
}

namespace quandor {

class QNDCCTexture2D;

// One engine texture loaded by the framework.
class QNDTexture2D : public engine::Object {
 public:
  QNDTexture2D() = default;
  ~QNDTexture2D() override;

  // Uses the engine cache's texture under name exactly as given when there is
  // one (the name field then stays empty). Otherwise appends "." + extension
  // when name does not end with it (on HD displays, when that file is missing,
  // takes "<stem>-hd." + extension instead if it exists), sets the name field
  // to the last path component and loads the image: a disk file through the engine's texture
  // cache, a packaged asset decoded from the package. On success the texture
  // gets its shader program and is retained; on failure the error report
  // "Texture_Loading_Error" says "<name> is Currepted" (the file exists) or
  // "<name> no such file", and there is no engine texture. Returns whether
  // there is one.
  bool LoadTexture(const std::string& name, const std::string& extension);
  // Drops the engine texture: when its retain count is below 3 it also leaves
  // the engine's cache (no other owner holds it); otherwise only this object's
  // reference goes. Nothing when there is none.
  void Unload();
  // Writes "\nTrying to release an unallocated texture!" to the standard
  // output when there is no engine texture.
  void UnloadMaskTexture();
  // Kept for the callers' older forms: they do nothing.
  void LoadTextureFromPath(const std::string& path);
  bool CheckIfFileExits(const std::string& path);
  void ShowWarning();

  // The file's last path component with extension ("" when the engine cache
  // already had the texture).
  const std::string& getName() const { return name_; }
  // The engine texture (borrowed), or nullptr when loading failed.
  QNDCCTexture2D* getTexture() const { return texture_; }

 private:
  std::string name_;
  QNDCCTexture2D* texture_ = nullptr;
};

// One cache entry: the holders' count and the texture (owned).
class QNDTextureStorage : public engine::Object {
 public:
  explicit QNDTextureStorage(QNDTexture2D* owned) : texture(owned) {}
  ~QNDTextureStorage() override { engine::safeRelease(texture); }
  int count = 1;
  QNDTexture2D* texture = nullptr;
};

class QNDTextureCache : public engine::Object {
 public:
  // The owner named in the texture error reports ("Texture_Loading_Error",
  // "Set_Texture_Error"): who handles them.
  static constexpr const char* kErrorOwnerId = "framework_textures";

  // The singleton, made on first use; it has the engine's texture cache make
  // QNDCCTexture2D textures from then on.
  static QNDTextureCache* GetInstance();

  // The texture of name's base name, loaded on the first call (entry with
  // count 1) and counted once more on each later one. Never null: a failed
  // load gives a texture without engine texture. skipNonRetina and the
  // automatic non-retina setting choose generated half-size copies (never
  // switched on in this game); extension is appended when name lacks it.
  static QNDTexture2D* LoadTexture(const engine::String* name, bool skipNonRetina,
                                   const engine::String* extension);
  static QNDTexture2D* LoadTexture(const std::string& name, bool skipNonRetina, const std::string& extension);
  // The cached texture of that base name (borrowed, count unchanged), or null.
  static QNDTexture2D* GetTextureWithName(const engine::String* name);
  static QNDTexture2D* GetTextureWithName(const std::string& name);
  // One holder less, not below 0; an unknown name does nothing. Frees nothing.
  static void UnloadTexture(const engine::String* name);
  static void UnloadTexture(const std::string& name);
  // Frees every entry whose count is 0 (its texture unloaded and released).
  static void CleanUpTextures();
  // Gives every cached engine texture its shader program again.
  static void ResetShader();
  // Unloads and frees every entry whatever its count.
  static void forceRemoveAllTextures();

  // The base name rule above.
  static std::string GetBaseName(const std::string& name);
  // The holders' count of that base name, or -1 when it is not cached.
  static int GetTextureCount(const std::string& name);
  // How many entries are cached.
  static size_t GetCachedTextureCount();

  // The half-size copy of an HD image for displays that are not HD:
  // documents path of the copy, or "" when it could not be made.
  std::string GenerateNonRetinaImageFile(const std::string& source, const std::string& copyPath);
  // The package file's modification time as decimal seconds ("" when it has
  // none); stored in and read from the settings store under name.
  std::string GetTextureModificationTime(const std::string& name);
  void StoreTextureModificationTime(const std::string& name);
  std::string GetStoredTextureModificationTimeForKey(const std::string& name);
  // Observer of "ShouldResetTextureCacheInNextUpdate": posts "ResetShader" and
  // stops observing.
  void OnShouldResetTextureCache(engine::Object* object);

 private:
  QNDTextureCache();
  ~QNDTextureCache() override;
  QNDTexture2D* load(const std::string& name, bool skipNonRetina, const std::string& extension);
  QNDTextureStorage* entry(const std::string& name) const;

  engine::Dictionary* entries_ = nullptr;
  engine::RenderTexture* renderTarget_ = nullptr;
};

}  // namespace quandor
