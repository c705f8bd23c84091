// Drawing framework display objects in a headless director frame, for the
// framework's pixel tests (with GLTestSupport.h's view and probes), and an
// application package made on the spot for objects that read packaged files.
#pragma once

#include <minizip/zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GLTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "framework/QNDBasicObject.h"
#include "shell/ApplicationPackage.h"

namespace fwdraw {

// A scene node that runs a function as its draw step (autoreleased).
class DrawHook : public engine::Node {
 public:
  explicit DrawHook(std::function<void()> f) : f_(std::move(f)) { autorelease(); }
  void draw() override { f_(); }

 private:
  std::function<void()> f_;
};

// One director frame (cleared, the director's projection) in which the
// objects' Draw() runs in order.
template <class T>
void drawFrame(const std::vector<T*>& objects) {
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(new DrawHook([objects] {
    for (T* o : objects) o->Draw();
  }));
  engine::Director::instance().runWithScene(scene);
  engine::Director::instance().drawScene();
}

// Pixels of the rectangle whose colour is above threshold in some channel;
// -1 when the pixels cannot be read.
inline int litPixels(int x, int y, int w, int h, int threshold = 30) {
  std::vector<uint8_t> px;
  if (!engine::GLView::readPixels(x, y, w, h, px)) return -1;
  int n = 0;
  for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) > threshold;
  return n;
}

// The application package for the scope of the object: a zip at path whose
// entries are "assets/" + each name with its bytes. The package set before
// comes back afterwards.
class PackageScope {
 public:
  PackageScope(const std::string& path, const std::vector<std::pair<std::string, std::string>>& assets)
      : previous_(shell::packagePath()) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr) << path;
    if (!zf) return;
    for (const auto& [name, bytes] : assets) {
      zip_fileinfo info{};
      const std::string entry = "assets/" + name;
      EXPECT_EQ(zipOpenNewFileInZip64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0),
                ZIP_OK);
      if (!bytes.empty()) {
        EXPECT_EQ(zipWriteInFileInZip(zf, bytes.data(), unsigned(bytes.size())), ZIP_OK);
      }
      EXPECT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
    shell::setPackagePath(path);
  }
  ~PackageScope() { shell::setPackagePath(previous_); }
  PackageScope(const PackageScope&) = delete;
  PackageScope& operator=(const PackageScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace fwdraw
