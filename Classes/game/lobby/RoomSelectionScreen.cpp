/*
 * Shows the rooms as a carousel of RoomButton tiles and leads from the centred one into card
 * selection or the vacation lobby. LoadContent gathers rooms and feature flags, lets the layouts
 * build the tiles through CreateCustomObject, binds rooms to the tiles and registers the
 * observers. From then on notifications drive the login, the special offer and the room entry.
 * centredIndex_ is the state the carousel shares: the arrows change it, a tween moves the tiles to
 * match, and Draw takes its painting order from it.
 */
#include "game/lobby/RoomSelectionScreen.h"
#include "game/ads/AdAdapters.h"

#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUtils.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "framework/ZPGenericUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/hud/DefaultHUD.h"
#include "game/lobby/LobbyNotifications.h"
#include "game/lobby/RoomButton.h"
#include "game/lobby/VacationLobby.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "game/rooms/CustomAssetsManager.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/DailyBonusManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameStatesVO.h"
#include "game/session/GameUtil.h"
#include "game/session/LevelManager.h"
#include "game/session/RewardVO.h"
#include "game/session/SDKPlacementsVO.h"
#include "game/store/GenericLTEMPopup.h"
#include "game/store/StoreEntrances.h"
#include "game/widgets/BingoHUD.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

namespace {

using quandor::QNDNotificationCenter;

constexpr const char* kCustomBackground = "Main_Background_00";

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

// Gives 0 while there is no record or no level manager, so SetMachineVoToRooms then treats the
// player as level 0.
int playerLevel() {
  GVBUserData* record = GVBUserData::GetInstance();
  return record && record->GetLevelmanager() ? record->GetLevelmanager()->GetCurrentLevel() : 0;
}

}  // namespace

// Goes through the loading screen, unlike FlyToCardSelection, which puts card selection on the
// stack under a flight.
void EnterCardSelection(BingoMachines* room) {
  engine::log("RoomSelectionScreen: card selection for %s (category %d)", room->GetName().c_str(),
              room->GetCategory());
  quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new CardSelectionScreen());
}

// A network becomes a candidate only if its placement status allows it, given whether its ad was
// already shown in the lobby. With both allowed, index 0 is "adcolonyInterstitial" and index 1
// "applovin".
std::vector<std::string> LobbyInterstitialCandidates(bool adColonyShown, bool appLovinShown) {
  std::vector<std::string> candidates;
  GameUtil* session = GameUtil::GetInstance();
  if (session->GetPlacementStatus("adcolonyInterstitial", adColonyShown))
    candidates.push_back("adcolonyInterstitial");
  if (session->GetPlacementStatus("applovin", appLovinShown)) candidates.push_back("applovin");
  return candidates;
}

std::string ChooseLobbyInterstitial(const std::vector<std::string>& candidates, long random) {
  // No candidate means no ad (never a modulo by zero).
  if (candidates.empty()) return "";
  // The second modulo keeps the index within 0 to n - 1 for a negative number too: with n = 2, a
  // random value of -3 gives -1, then 1.
  const long n = static_cast<long>(candidates.size());
  return candidates[static_cast<size_t>(((random % n) + n) % n)];
}

RoomSelectionScreen::RoomSelectionScreen() : tiles_(new engine::Array()), roomList_(new engine::Array()) {
  // The wall answers with the points earned ("TAPJOY_RESPONSE_RECEIVED",
  // which the top HUD turns into the award).
  TapjoyAdapter::GetInstance()->getTapPoints();
  EnableSwipeUpdate();
}

RoomSelectionScreen::~RoomSelectionScreen() {
  // The timer and the tweens call back into this screen, so both are stopped before its members
  // are released.
  stopDailyBonusTimer();
  quandor::Tweener::RemoveTweensInAScreen(this);
  tiles_->release();
  roomList_->release();
  if (customBackgroundInUse()) quandor::QNDTextureCache::UnloadTexture(kCustomBackground);
  engine::safeRelease(character_);
  engine::safeRelease(specialOfferButton_);
}

// Needs the asset to be enabled and its png to be on disk, so an enabled asset without its file
// changes nothing.
bool RoomSelectionScreen::customBackgroundInUse() {
  CustomAssetsManager* assets = CustomAssetsManager::GetInstance();
  return assets->IsAssetEnabled("lobbyBg") &&
         quandor::QNDFileSaverAdapter::FileExistAtPath(
             assets->GetAssetFullPath(quandor::QNDUtils::AppendSuffix(kCustomBackground, "png")));
}

void RoomSelectionScreen::loadCustomBackground() {
  if (!customBackgroundInUse()) return;
  // Cached under the sheet's name, so the background layout shows it.
  quandor::QNDTextureCache::LoadTexture(CustomAssetsManager::GetInstance()->GetAssetFullPath(
                                            quandor::QNDUtils::AppendSuffix(kCustomBackground, "png")),
                                        false, "png");
}

// Gives null for an index outside the list, which is how Draw copes with an empty carousel.
RoomButton* RoomSelectionScreen::GetTile(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= tiles_->count()) return nullptr;
  return static_cast<RoomButton*>(tiles_->objectAtIndex(index));
}

quandor::QNDBasicObject* RoomSelectionScreen::CreateCustomObject(const std::string& frameName,
                                                                 const std::string& type, int x, int y, int,
                                                                 int) {
  // The social objects depend on socialSync_, so LoadContent has to read the game states before it
  // lays out the screen. They are also left out while a social login is already running.
  const bool socialShown = socialSync_ && !GameUtil::GetInstance()->getFacebookLoggingIn();
  const float lift = heightOffset_ / (2 * quandor::EngineUtils::GetInstance()->getResolutionHandler());
  if (type == "FBSync" && socialShown) {
    quandor::QNDBasicObject* object = nullptr;
    if (frameName.find("FBBase") != std::string::npos) {
      object = new quandor::QNDBasicObject();
    } else if (frameName.find("FBBtn") != std::string::npos) {
      auto* button = new Button(this, ENGINE_VOID_HANDLER(RoomSelectionScreen::OnFBSyncBtnClicked), false);
      AddToInteractiveList(button);
      object = button;
    }
    // An "FBSync" frame that is neither the base nor the button makes no object.
    if (!object) return nullptr;
    object->LoadFrameWithName(frameName);
    object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
    object->SetCenter(static_cast<float>(x), y + lift);
    object->SetObjectName(frameName);
    addDisplayChild(object);
    return object;
  }
  if (type == "Text" && socialShown && frameName.find("FreeCoinText") != std::string::npos) {
    // The label shows 0 when the rewards have no "r_80" entry.
    auto* reward = dynamic_cast<RewardVO*>(GameUtil::GetInstance()->getRewards()->objectForKey("r_80"));
    auto* label = new quandor::QNDBMFontLabel(
        "tahomaBD_56", quandor::QNDUtils::FormatNumberWithComma(reward ? reward->getCoins() : 0), 0,
        quandor::QNDBMFontLabel::kAlignCenter);
    label->SetColorRGB(255, 255, 255);
    label->SetScaleFromCenter(0.5f);
    label->SetOrigin(engine::Point(static_cast<float>(x), y - lift));
    addDisplayChild(label);
    return label;
  }
  if (type == "Anim") {
    // The layout's "Anim" object is not shown itself. Its position becomes the centre of the
    // carousel, and one tile per entry of roomList_ is made there, all stacked until
    // SetDefaultRoomPositions spreads them. The room list must therefore be filled before this
    // layout runs.
    centre_ = engine::Point(static_cast<float>(x), static_cast<float>(y));
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(animationName_, false);
    quandor::QNDTexture2D* preloader = quandor::QNDTextureCache::LoadTexture(animationName_, false, "png");
    for (size_t i = 0; i < roomList_->count(); ++i) {
      auto* tile =
          new RoomButton(this, ENGINE_VOID_HANDLER(RoomSelectionScreen::RoomTap), static_cast<int>(i));
      // The tile plays this preloader animation until SetImageFromAssets finds the room's
      // downloaded icon.
      tile->PlayAnimationWithName(animationName_, 0.8f);
      tile->SetTexture(preloader);
      tile->SetCenter(centre_.x, centre_.y);
      tile->InitializePosition();
      tiles_->addObject(tile);
      AddToInteractiveList(tile);
      tile->release();  // the tile list and the touch list hold it
    }
    tileCount_ = static_cast<int>(tiles_->count());
    // The tiles are not added as display children; Draw paints them itself, in carousel order and
    // each at its own depth.
    return nullptr;
  }
  if (type == "Character") {
    // Kept in character_ and not added as a display child, so that Draw can paint it over the
    // tiles. A second layout replaces the earlier character.
    engine::safeRelease(character_);
    character_ = new quandor::QNDBasicObject();
    character_->LoadFrameWithName(frameName);
    character_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(character_->GetTextureName()));
    character_->SetCenter(static_cast<float>(x), static_cast<float>(y));
    character_->SetObjectName(frameName);
    return nullptr;
  }
  if (type == "Button" && frameName.find("SpecialOffer") != std::string::npos) {
    auto* button = new Button(this, ENGINE_VOID_HANDLER(RoomSelectionScreen::OnSpecialOfferClicked), false);
    button->LoadFrameWithName(frameName);
    button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
    button->SetCenter(static_cast<float>(x), static_cast<float>(y));
    button->SetObjectName(quandor::QNDString::getLastPathComponent(frameName));
    AddToInteractiveList(button);
    // The reference made by new is the one kept in specialOfferButton_; a button from an earlier
    // layout gives up its own here.
    engine::safeRelease(specialOfferButton_);
    specialOfferButton_ = button;  // drawn by Draw while the special offer is shown
    return button;
  }
  return nullptr;
}

namespace {

zephrin::LTEMEventVO* currentEvent() {
  return dynamic_cast<zephrin::LTEMEventVO*>(GameUtil::GetInstance()->getCurrentLTEvent());
}

// The offer icon's layout path in the event resources, when its sheet exists.
std::string offerIconPath(zephrin::LTEMEventVO* event) {
  zephrin::InAppOfferVO* offer = event ? event->getInAppOfferVO() : nullptr;
  // An empty path means there is no offer to show. It takes an available offer, the session's
  // switch and an icon name to get past this point, and then the sheet must exist: for an icon
  // "deal" the file looked for is "deal_00" with the png suffix.
  if (!offer || !offer->CheckAvailablity() || !GameUtil::GetInstance()->getShowSpecialOffer() ||
      offer->getOfferIcon().empty())
    return "";
  const std::string path = zephrin::LTEventManager::ResourceFullPath(offer->getOfferIcon());
  if (!quandor::QNDFileSaverAdapter::FileExistAtPath(quandor::QNDUtils::AppendSuffix(path + "_00", "png")))
    return "";
  return path;
}

}  // namespace

bool RoomSelectionScreen::showSpecialOffer() {
  const std::string path = offerIconPath(currentEvent());
  if (path.empty()) return false;
  // This layout is what creates specialOfferButton_, by way of CreateCustomObject. If it holds no
  // such button and none was made before, there is no offer to show.
  LayoutScreen(path, 1);
  if (!specialOfferButton_) return false;
  specialOfferButton_->SetVisible(true);
  specialOfferButton_->EnableButton();
  specialOfferShown_ = true;
  return true;
}

void RoomSelectionScreen::EnableSpecialOffer(engine::Object*) {
  GameUtil* session = GameUtil::GetInstance();
  // An event may be enabled while the player is in a round, in the waiting room or loading; the
  // notification is then ignored, so no popup opens there.
  if (session->getIsInGamePlayScreen() || session->getInWaitingRoom() || session->getLoadingInProgress())
    return;
  if (!showSpecialOffer()) return;
  if (session->getOpenLtemPopupOnLaunch()) {
    OnSpecialOfferClicked();
    // Cleared once used, so that the request made at launch opens the popup a single time.
    session->setOpenLtemPopupOnLaunch(false);
  }
}

void RoomSelectionScreen::DisableSpecialOffer(engine::Object*) {
  // The button itself is kept, disabled and hidden, so showSpecialOffer can enable it again; this
  // flag also stops Draw from painting it.
  specialOfferShown_ = false;
  if (!specialOfferButton_) return;
  specialOfferButton_->DisableButton();
  specialOfferButton_->SetVisible(false);
}

void RoomSelectionScreen::OnSpecialOfferClicked() {
  zephrin::LTEMEventVO* event = currentEvent();
  if (!event) return;
  switch (event->GetPopupType()) {
    case 2:
    // Types 2 and 6 open as a popup on the screen stack; without a screen manager the tap does
    // nothing.
    case 6:
      if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
        screens->AddScreen(new GenericLTEMPopup(event));
      break;
    default:  // 3 or 4 the coin store, 5 the energy store, each in offer mode
      OpenStoreForPopupType(event->GetPopupType());
      break;
  }
}

// The order of steps matters. Rooms, game states and heightOffset_ come before the layouts,
// because CreateCustomObject reads them. The layouts come before SetMachineVoToRooms, which needs
// the tiles. The observers come before DoConnect, whose outcome reaches this screen as a
// notification.
void RoomSelectionScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  zephrin::ZPInAppManager::GetInstance()->ValidatePendingTransaction();
  GameUtil* session = GameUtil::GetInstance();
  centredIndex_ = session->getCurrentRoomSelection();
  heightOffset_ = quandor::EngineUtils::GetInstance()->getscreenHeightOffset();

  engine::Array* rooms = BingoMachineManager::GetInstance()->GetMachinesInOrder();
  for (engine::Object* o : *rooms) {
    auto* room = static_cast<BingoMachines*>(o);
    if (room->GetType() != "normal") continue;
    engine::log("got type :) %s", room->GetType().c_str());
    roomList_->addObject(room);
  }
  engine::Array* states = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<GameStatesVO>("gameStates");
  for (engine::Object* o : *states) {
    auto* state = static_cast<GameStatesVO*>(o);
    // Only enabled states placed in "roomSelection" count, and each of the two names switches on
    // one feature of this screen.
    if (!state->getEnable() || state->getPlacement() != "roomSelection") continue;
    if (state->getName() == "FBSyncButton") socialSync_ = true;
    if (state->getName() == "dailyBonusPopup") dailyBonusCheck_ = true;
  }
  engine::log("_bingoRoomCount %d", static_cast<int>(roomList_->count()));

  if (session->getPlayAudioBg()) session->PlayAudioBg(kMusic, true);
  session->DownloadAvatars();
  loadCustomBackground();
  LayoutScreen("Main_Background", 1);
  LayoutScreen("RoomSelectionScreen", 1);
  LayoutScreen("GVRoomSelectionCharacter", 1);
  if (!showSpecialOffer())
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(RoomSelectionScreen::EnableSpecialOffer),
                          lobby::kEventEnabled);
  tileCount_ = static_cast<int>(tiles_->count());
  // The remembered selection may lie past the end of the present tiles: 5 with four tiles becomes
  // 3, and without tiles it becomes 0. This can only be done after the layouts have made the
  // tiles.
  if (centredIndex_ >= tileCount_) centredIndex_ = tileCount_ > 0 ? tileCount_ - 1 : 0;

  if (auto* top = dynamic_cast<DefaultHUD*>(session->getDefaultHUD())) top->SetCurrentScreen(kRoomSelection);
  if (auto* hud = dynamic_cast<BingoHUD*>(session->getDefaultHUD())) SetHUD(hud);
  SetMachineVoToRooms();

  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(RoomSelectionScreen::ConnectionsEstablished),
                        lobby::kPlayerLoggedIn);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(RoomSelectionScreen::DisableSpecialOffer),
                        lobby::kEventDisabled);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(RoomSelectionScreen::EnterToRoom),
                        BingoMachineManager::kEnterRoom);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(RoomSelectionScreen::ConnectionLost),
                        lobby::kConnectionLost);
  SetDefaultRoomPositions();

  QNDGVBGameManager* game = QNDGVBGameManager::GetInstance();
  // With a connection the screen is revealed at once. Otherwise the reveal is left to
  // ConnectionsEstablished after a login, or to ConnectionLost when the attempt fails.
  if (game->GetConnectionStatus()) {
    RevealScreen();
  } else if (quandor::ZPGenericUtils::GetInstance()->IsConnectedToNetwork()) {
    game->DoConnect();  // revealed on login
  } else {
    // Offline nothing would log in, so nothing would reveal the screen: show
    // it now; the connection-lost handling takes over from here.
    engine::log("RoomSelectionScreen: offline, revealed without a login");
    RevealScreen();
  }

  engine::Array* placements = session->getSdkPlacements();
  for (engine::Object* o : *placements) {
    auto* placement = static_cast<SDKPlacementsVO*>(o);
    if (placement->getSDK() == "blueBox" && placement->getPlacement() == "lobby" && placement->getAndroid()) {
      game->EnableBlueBox();
      // One matching placement is enough, so the rest are not looked at.
      break;
    }
  }
  runLobbyInterstitial();
  if (session->getTapJoyStatus()) session->setShowTapjoyButton(true);
  if (GVBUserData* record = GVBUserData::GetInstance()) record->SaveUserDataToServer();
}

void RoomSelectionScreen::runLobbyInterstitial() {
  GameUtil* session = GameUtil::GetInstance();
  if (!session->getHasEnteredLobby()) return;
  // The two flags are static members of the adapters and so outlast this screen. With one ad per
  // session set, an ad from either network blocks both from then on.
  if (session->getOneAdPerSession() &&
      (AdColonyAdapter::_adDisplayedInLobby || AppLovinAdapter::_adDisplayedInLobby))
    return;
  const std::string chosen = ChooseLobbyInterstitial(
      LobbyInterstitialCandidates(AdColonyAdapter::_adDisplayedInLobby, AppLovinAdapter::_adDisplayedInLobby),
      lrand48());
  if (chosen.empty()) return;
  engine::log("RoomSelectionScreen: lobby interstitial %s", chosen.c_str());
  if (chosen == "applovin") {
    AppLovinAdapter::_adDisplayedInLobby = true;
    AppLovinAdapter::DisplayInterstitial();
  } else {
    // The candidate list holds only two names, so anything other than "applovin" is
    // "adcolonyInterstitial" here.
    AdColonyAdapter::_adDisplayedInLobby = true;
    AdColonyAdapter::DisplayAd();
  }
}

// Mirrors the registrations in LoadContent, so that no notification reaches the screen once it is
// unloaded. This includes the event-enabled one, which is added only when no offer was shown at
// load.
void RoomSelectionScreen::UnloadContent() {
  centre()->removeObserver(this, lobby::kPlayerLoggedIn);
  centre()->removeObserver(this, lobby::kEventDisabled);
  centre()->removeObserver(this, BingoMachineManager::kEnterRoom);
  centre()->removeObserver(this, lobby::kEventEnabled);
  centre()->removeObserver(this, lobby::kConnectionLost);
}

void RoomSelectionScreen::ConnectionLost(engine::Object*) {
  // Only a screen still waiting for its login needs the reveal; a connection lost later changes
  // nothing here.
  if (IsRevealed()) return;
  engine::log("RoomSelectionScreen: no connection, revealed without a login");
  RevealScreen();
}

void RoomSelectionScreen::SetMachineVoToRooms() {
  BingoMachineManager* manager = BingoMachineManager::GetInstance();
  const int level = playerLevel();
  for (int i = 0; i < tileCount_; ++i) {
    BingoMachines* room = manager->GetMachineAtIndex(i);
    RoomButton* tile = GetTile(i);
    if (!room || !tile) continue;
    tile->setGVBingoRoom(room);
    // The unlock flag opens the room whatever the level. Without it the level must be high enough
    // and the room must not be a lobby: at level 3, a room that requires 5 stays disabled.
    if (room->GetEnableUnlock() || (level >= room->GetLevelRequired() && !room->GetIfIsLobby()))
      tile->EnableButton();
    else
      tile->DisableButton();
    SetImageFromAssets(room, i);
  }
}

void RoomSelectionScreen::SetImageFromAssets(BingoMachines* room, int index) {
  RoomButton* tile = GetTile(index);
  if (!tile || !room) return;
  const std::string path =
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments(room->GetDownloadedIconPath());
  // Without the file the tile keeps its preloader. drawTile calls this again on each frame until
  // the icon is shown, so an icon that arrives later appears without a reload.
  if (room->GetDownloadedIconPath().empty() || !quandor::QNDFileSaverAdapter::FileExistAtPath(path)) return;
  quandor::QNDTexture2D* texture = quandor::QNDTextureCache::LoadTexture(path, false, "png");
  if (!texture->getTexture()) return;
  float w = static_cast<float>(texture->getTexture()->pixelsWide());
  float h = static_cast<float>(texture->getTexture()->pixelsHigh());
  // On an HD display the size is half the pixel count, so a picture 300 pixels wide makes a tile
  // 150 wide.
  if (quandor::EngineUtils::GetInstance()->getIsHDDisplay()) {
    w /= 2;
    h /= 2;
  }
  tile->SetAnimated(false);
  tile->InitializeSimple(0, 0, w, h, texture);
  tile->SetCenter(centre_.x, centre_.y);
  tile->InitializePosition();
  tile->SetIconShown(true);
  // The tile was just put on the carousel's centre; this moves it to its own slot beside the
  // others.
  SetDefaultRoomPositions();
}

void RoomSelectionScreen::SetDefaultRoomPositions() {
  for (int i = 0; i < tileCount_; ++i) {
    RoomButton* tile = GetTile(i);
    // The centred tile lies on centre_ and the others whole spacings away: with tile 2 centred,
    // tile 0 is two spacings to the left and tile 3 one to the right.
    tile->SetCenter(centre_.x + (i - centredIndex_) * kTileSpacing, centre_.y);
    tile->InitializePosition();
  }
}

void RoomSelectionScreen::scrollBy(float distance) {
  scrolling_ = true;
  // The tween reports the distance covered since the scroll began, not since the last frame, so
  // UpdateXPosition needs the positions the tiles had at the start.
  basePositions_.clear();
  for (int i = 0; i < tileCount_; ++i)
    basePositions_.emplace_back(GetTile(i)->GetCenterX(), GetTile(i)->GetCenterY());
  quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, 0, distance, kScrollFrames, this,
                             ENGINE_VOID_HANDLER(RoomSelectionScreen::RoomScrollingCompleted),
                             ENGINE_OBJECT_HANDLER(RoomSelectionScreen::UpdateXPosition));
}

void RoomSelectionScreen::OnRightArrowTap() {
  // Ignored at the last tile and during a scroll, as scrollBy would then record tiles in mid-move.
  // The index changes before the tween starts, so Draw treats the incoming tile as the centred one
  // for the whole scroll.
  if (scrolling_ || centredIndex_ >= tileCount_ - 1) return;
  ++centredIndex_;
  scrollBy(kTileSpacing);
}

void RoomSelectionScreen::OnLeftArrowTap() {
  if (scrolling_ || centredIndex_ <= 0) return;
  --centredIndex_;
  // The distance is negative and UpdateXPosition subtracts it, so the tiles move to the right.
  scrollBy(-kTileSpacing);
}

void RoomSelectionScreen::UpdateXPosition(engine::Object* object) {
  const double value = static_cast<quandor::TweenValue*>(object)->getValue();
  // Runs from 0 to 1 over a scroll in either direction, and Draw turns it into depth. The
  // ease-out-back curve overshoots, so the value can pass 1 before it settles there.
  tilt_ = std::fabs(value) / kTileSpacing;
  for (int i = 0; i < tileCount_ && static_cast<size_t>(i) < basePositions_.size(); ++i) {
    RoomButton* tile = GetTile(i);
    tile->SetRotationCenter(tile->GetWidth() / 2, tile->GetHeight() / 2);
    tile->SetCenter(static_cast<float>(basePositions_[i].x - value), basePositions_[i].y);
    // The bars and the busy message do not follow the tile by themselves.
    tile->InitializePosition();
  }
}

// Until this runs, arrows, swipes and taps on tiles are ignored.
void RoomSelectionScreen::RoomScrollingCompleted() { scrolling_ = false; }

void RoomSelectionScreen::UpdateSwipeSpeed(int dx, int) {
  // A swipe to the right brings in the tile on the left, and the other way round. Values from -5
  // to 5 do nothing.
  if (dx > 5)
    OnLeftArrowTap();
  else if (dx < -5)
    OnRightArrowTap();
}

void RoomSelectionScreen::RoomTap() {
  RoomButton* tile = RoomButton::TileBeingTapped();
  if (scrolling_ || !tile) return;
  const int index = tile->getRoomID();
  // A tap on a side tile scrolls one step towards it, however far away it is; only the centred
  // tile can open its room.
  if (index < centredIndex_) return OnLeftArrowTap();
  if (index > centredIndex_) return OnRightArrowTap();
  GameUtil* session = GameUtil::GetInstance();
  session->PlayAudioEffects(kPlayEffect, false);
  // LoadContent reads this back, so the carousel opens on the same tile next time.
  session->setCurrentRoomSelection(centredIndex_);
  // Moves the room's bundle on by one step. This method changes no screen itself: EnterToRoom does
  // so when the kEnterRoom notification arrives.
  tile->LoadRoom();
  BingoMachines* room = tile->getGVBingoRoom();
  // Only a ready room becomes the session's selected one; a tap on a room in another state ends
  // with the step above.
  if (room && room->getMachineStatus() == BingoMachines::kReady) {
    AnalyticManager::LogRoomSelection(room->GetName());
    session->setSelectedBingoMachine(room);
    room->StopBGM();
  }
}

void RoomSelectionScreen::OnFBSyncBtnClicked() { GameUtil::GetInstance()->DoFBLogin(); }

void RoomSelectionScreen::EnterToRoom(engine::Object* object) {
  auto* room = dynamic_cast<BingoMachines*>(object);
  // An object that is not a room is ignored. Further down, a room that is neither a lobby nor of
  // type "normal" opens nothing either.
  if (!room) return;
  if (room->GetIfIsLobby()) {
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new VacationLobby());
  } else if (room->GetType() == "normal") {
    EnterCardSelection(room);
  }
}

void RoomSelectionScreen::ConnectionsEstablished(engine::Object*) {
  GameUtil* session = GameUtil::GetInstance();
  if (GVBUserData* record = GVBUserData::GetInstance()) record->AddDefaultCoinsAndEnergy();
  RevealScreen();
  // LoadDailyBonusScreen reads this request a second later and clears it once the check is made.
  session->setDoDailyBonusCheck(true);
  if (session->getOpenLtemPopupOnLaunch() && specialOfferShown_) {
    OnSpecialOfferClicked();
    session->setOpenLtemPopupOnLaunch(false);
  }
  // A login can come again while the timer of the last one is pending, so that timer is dropped
  // before a new one is set.
  stopDailyBonusTimer();
  dailyBonusTimer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      1.0, this, ENGINE_VOID_HANDLER(RoomSelectionScreen::LoadDailyBonusScreen), false);
  // Keeps the timer object valid until stopDailyBonusTimer, even if it has fired by then.
  dailyBonusTimer_->retain();
  // The news popup shows once a run, at the first login; later logins of the
  // run (a reconnect, a return from a room) find the flag set.
  if (!session->getUpdatePopupShown()) {
    if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
      screens->AddScreen(new GVBNewsUpdatePopup("GVBFinalUpdate"));
    session->setUpdatePopupShown(true);
  }
}

void RoomSelectionScreen::stopDailyBonusTimer() {
  if (!dailyBonusTimer_) return;
  dailyBonusTimer_->invalidate();
  dailyBonusTimer_->release();
  dailyBonusTimer_ = nullptr;
}

void RoomSelectionScreen::LoadDailyBonusScreen() {
  GameUtil* session = GameUtil::GetInstance();
  // Needs both the request from a login and an enabled "dailyBonusPopup" state. When the state is
  // off, the request is left set.
  if (!session->getDoDailyBonusCheck() || !dailyBonusCheck_) return;
  DailyBonusManager::GetInstance()->CheckForDailyBonusActivation();
  session->setDoDailyBonusCheck(false);
}

void RoomSelectionScreen::drawTile(RoomButton* tile, float z) {
  if (!tile->IsIconShown()) SetImageFromAssets(tile->getGVBingoRoom(), tile->getRoomID());
  // Progress is switched on here while the bundle downloads; RoomButton::Draw switches it off once
  // the room is verified or has failed.
  if (tile->getGVBingoRoom() && tile->getGVBingoRoom()->getMachineStatus() == BingoMachines::kDownloading)
    tile->SetProgressShown(true);
  // Push and pop confine the depth shift to this one tile.
  engine::matrix::push();
  engine::matrix::translate(0, 0, z);
  tile->Draw();
  engine::matrix::pop();
}

void RoomSelectionScreen::Draw() {
  InteractiveScreen::Draw();
  // Both sides are painted from the outermost tile inwards and the centred tile last, so tiles
  // nearer the centre cover those farther out. With five tiles and tile 2 centred the order is 0,
  // 1, 4, 3, 2.
  for (int i = 0; i < centredIndex_ && i < tileCount_; ++i)
    drawTile(GetTile(i), static_cast<float>(tilt_ * -kTileSpacing));
  for (int i = tileCount_ - 1; i > centredIndex_; --i)
    drawTile(GetTile(i), static_cast<float>(tilt_ * -kTileSpacing));
  // The centred tile comes forward as the others go back. At tilt_ 0 its z is -0.8 spacings and
  // theirs 0; at tilt_ 1 its z is 0.2 spacings and theirs -1.
  if (RoomButton* tile = GetTile(centredIndex_))
    drawTile(tile, static_cast<float>((0.8 - tilt_) * -kTileSpacing));
  // The offer button, the character and the HUD are painted after the tiles, in this order, so
  // they lie over the carousel.
  if (specialOfferShown_ && specialOfferButton_) specialOfferButton_->Draw();
  if (character_) character_->Draw();
  HUDDraw();
}

}  // namespace gvb
