/*
 * Helpers the stores share for matching layout names, making labels and choosing between
 * downloaded and built-in art. DownloadedArt works in stages: Load finds and loads two sets, the
 * common one and the view's own, layout picks the source, and Release unloads the textures.
 * Downloaded art is used only when both sets are ready.
 */
#include "game/store/StoreLayout.h"

#include <cstdio>

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDGameScreen.h"
#include "framework/QNDTextureCache.h"
#include "game/rooms/CustomAssetsManager.h"

namespace gvb {
namespace storelayout {

namespace {

constexpr const char* kAssetId = "purchase_cart";
constexpr const char* kCommon = "PurchasecartCommonAssets";

// "a/b/c.png" gives "a/b"; a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Matches the key anywhere in the name, trying the lowest number first. With format "Pack%d" and
// range 1 to 12, the name "Pack12" returns 1, because it contains "Pack1"; use NumberedName where
// the whole name is the key. Zero means no match, so first should be at least 1.
int NumberedKey(const std::string& name, const char* format, int first, int last) {
  for (int n = first; n <= last; ++n) {
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    if (name.find(key) != std::string::npos) return n;
  }
  return 0;
}

bool Contains(const std::string& name, const char* key) { return name.find(key) != std::string::npos; }

// Compares the whole name, so in the same example "Pack12" returns 12.
int NumberedName(const std::string& name, const char* format, int first, int last) {
  for (int n = first; n <= last; ++n) {
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    if (name == key) return n;
  }
  return 0;
}

// Outside offer mode, or with type 0, only "Welcome" shows. Type 1 shows "Weekend" and both stars,
// type 2 "Strikeout" and both stars, and any other type the stars alone. Unknown names stay
// hidden.
bool TitleShown(const std::string& name, bool offerMode, int strikeSaleType) {
  if (name == "Welcome") return !offerMode || strikeSaleType == 0;
  if (name == "Weekend") return offerMode && strikeSaleType == 1;
  if (name == "Strikeout") return offerMode && strikeSaleType == 2;
  if (name == "Star1" || name == "Star2") return offerMode && strikeSaleType != 0;
  return false;
}

quandor::QNDBMFontLabel* Label(const std::string& text, float width, float scale, int x, int y) {
  auto* label =
      new quandor::QNDBMFontLabel("tahomaBD_56", text, width, quandor::QNDBMFontLabel::kAlignCenter);
  label->SetScalingFactor(scale);
  label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
  return label;
}

std::string Price(double price) {
  char text[48];
  // 4.99 becomes "$ 4.99 ", with a trailing blank.
  std::snprintf(text, sizeof text, "$ %.2f ", price);
  return text;
}

void DownloadedArt::Load() {
  CustomAssetsManager* assets = CustomAssetsManager::GetInstance();
  if (!assets->IsAssetEnabled(kAssetId)) return;
  // Handles one set. If its image is not on disk the outputs stay untouched, so one set can be
  // ready without the other.
  auto take = [&](const std::string& base, std::string& folder, std::string& layout, bool& ready) {
    const std::string hd = assets->GetAssetFullPath(base + "_00-hd.png");
    if (!quandor::QNDFileSaverAdapter::FileExistAtPath(hd)) return;
    // The file test uses the full "_00-hd.png" name, while the texture is requested by its base
    // path with the extension passed separately.
    quandor::QNDTextureCache::LoadTexture(assets->GetAssetFullPath(base + "_00"), false, "png");
    folder = folderOf(hd);
    layout = folder + "/" + base;
    ready = true;
  };
  take(kCommon, commonFolder_, commonLayout_, commonReady_);
  take(view_, viewFolder_, viewLayout_, viewReady_);
}

void DownloadedArt::layout(quandor::QNDGameScreen* screen, bool common) {
  // Both sets or neither: a downloaded common sheet is never combined with a built-in view sheet.
  if (BothReady())
    screen->LayoutScreen(common ? commonLayout_ : viewLayout_, 1);
  else
    screen->LayoutScreen(common ? kCommon : view_, 1);
}

void DownloadedArt::Release() {
  if (!BothReady() || !CustomAssetsManager::GetInstance()->IsAssetEnabled(kAssetId)) return;
  CustomAssetsManager* assets = CustomAssetsManager::GetInstance();
  // These paths are built just as in Load; change both places together, or the unload will name a
  // different texture.
  quandor::QNDTextureCache::UnloadTexture(assets->GetAssetFullPath(std::string(kCommon) + "_00"));
  quandor::QNDTextureCache::UnloadTexture(assets->GetAssetFullPath(view_ + "_00"));
}

}  // namespace storelayout
}  // namespace gvb
