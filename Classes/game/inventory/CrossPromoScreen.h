// A paged popup advertising the publisher's other games: three per page,
// swiped left and right, with a row of page lights. Only records of the
// "crossPromoGames" sheet with an "androidURL" become cells; a cell's picture
// is the custom asset named by the record's "id" (file "imageName" + ".png"),
// tried again every 300 drawn frames while missing; a tap opens the URL.
// Nothing in the game opens this screen. Main thread only.
#pragma once

#include <string>

#include "game/widgets/Button.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class CrossPromoVO;

// ⌈cells / 3⌉.
int CrossPromoPageCount(int cells);
// The x of light i for that many pages around the on-light's x.
float CrossPromoLightX(int index, int pages, float lightOnX, float spacing);

class CrossPromoCell : public Button {
 public:
  // record retained.
  CrossPromoCell(CrossPromoVO* record, float divisionFactor);
  ~CrossPromoCell() override;
  void SetImage();
  void OnDownloadTap();
  void SetPicturePosition(const engine::Point& at) { picturePos_ = at; }
  void SetLoadingAnimation(const std::string& name, const engine::Point& at);
  void Draw() override;
  CrossPromoVO* getPromoVO() const { return record_; }
  void setPromoVO(CrossPromoVO* record);
  bool IsPictureLoaded() const { return loaded_; }

 private:
  CrossPromoVO* record_ = nullptr;
  int retry_ = 300;
  engine::Point picturePos_;
  bool loaded_ = false;
  quandor::QNDBasicObject* picture_ = nullptr;
  quandor::QNDBasicObject* loading_ = nullptr;
  std::string picturePath_;
  float divisionFactor_;
};

class CrossPromoScreen : public InteractiveScreen {
 public:
  CrossPromoScreen();
  ~CrossPromoScreen() override;
  void LoadContent() override;
  void UnloadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void HandleBackButton() override { ExitScreen(); }
  void OnCloseClicked() { ExitScreen(); }
  bool CanEnableTouchAtPoint(int x, int y) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void UpdateSwipeEndSpeed(int dx, int dy) override { swiping_ = false; }
  // One page on (next) or back; refused while a page moves or past the ends.
  bool MovePage(bool next);
  void PageTweenStep(engine::Object* value);
  void PageTweenDone();

  int GetPageCount() const { return pages_; }
  int GetCurrentPage() const { return page_; }
  double GetOffset() const { return offset_; }
  float GetPageWidth() const { return pageWidth_; }
  engine::Array* GetCells() const { return cells_; }
  engine::Array* getIndicatorOnList() const { return lightsOn_; }
  void setIndicatorOnList(engine::Array* lights);
  engine::Array* getIndicatorOffList() const { return lightsOff_; }
  void setIndicatorOffList(engine::Array* lights);

 private:
  void arrange();
  int pages_ = 0, page_ = 0, fromPage_ = 0;
  std::string cellFrame_, animName_, lightOnFrame_, lightOffFrame_;
  engine::Point firstCell_, picturePos_, animPos_, lightOnPos_, lightOffPos_;
  engine::Rect clip_;
  engine::Array* cells_;
  engine::Array* lightsOn_ = nullptr;   // retained
  engine::Array* lightsOff_ = nullptr;  // retained
  float scaleFactor_ = 1, divisionFactor_ = 1;
  double offset_ = 0;
  float spacing_ = 0, pageWidth_ = 0;
  bool swiping_ = false, tweening_ = false;
};

}  // namespace gvb
