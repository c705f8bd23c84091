// What the store screens share when they interpret their layouts: numbered
// layout keys, the store label, and the downloadable "purchase_cart" art
// that replaces the packaged layouts. Main thread only.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace quandor {
class QNDBMFontLabel;
class QNDGameScreen;
}  // namespace quandor

namespace gvb {
namespace storelayout {

// The number n (first..last) for which name contains the key printf-formatted
// with n (for example "Buy%02d"), or 0 when none does; the lowest n wins.
int NumberedKey(const std::string& name, const char* format, int first = 1, int last = 5);
bool Contains(const std::string& name, const char* key);
// The same for a name equal to the formatted key.
int NumberedName(const std::string& name, const char* format, int first = 1, int last = 5);

// Whether a store title ("Welcome", "Weekend", "Strikeout", "Star1",
// "Star2") shows: "Welcome" without offer mode or for sale type 0,
// "Weekend" for type 1, "Strikeout" for 2, the stars for any type but 0.
bool TitleShown(const std::string& name, bool offerMode, int strikeSaleType);

// A "tahomaBD_56" label (created with one reference, the caller's), centred
// in the line width, scaled, its origin at (x, y).
quandor::QNDBMFontLabel* Label(const std::string& text, float width, float scale, int x, int y);

// "$ %.2f " of a price.
std::string Price(double price);

// The downloadable art of one store: the common sheet
// "PurchasecartCommonAssets" and the store's own view sheet.
class DownloadedArt {
 public:
  // view: the view's base name, for example "PurchaseCoinView".
  explicit DownloadedArt(std::string view) : view_(std::move(view)) {}
  // With "purchase_cart" enabled, loads each of the two textures whose
  // "-hd.png" file exists and takes its layout path from its folder.
  void Load();
  // Both downloaded layouts (common first) when both are ready, else the
  // packaged "PurchasecartCommonAssets" and the view; between the two
  // layouts between() runs (may be null).
  template <class F>
  void LayOut(quandor::QNDGameScreen* screen, F between);
  // Gives back the two downloaded textures when both were loaded.
  void Release();
  bool BothReady() const { return commonReady_ && viewReady_; }

 private:
  void layout(quandor::QNDGameScreen* screen, bool common);
  std::string view_;
  std::string commonFolder_, commonLayout_, viewFolder_, viewLayout_;
  bool commonReady_ = false;
  bool viewReady_ = false;
};

template <class F>
void DownloadedArt::LayOut(quandor::QNDGameScreen* screen, F between) {
  layout(screen, true);
  between();
  layout(screen, false);
}

}  // namespace storelayout
}  // namespace gvb
