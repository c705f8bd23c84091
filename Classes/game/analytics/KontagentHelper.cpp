/*
 * Fills the fixed fields of an analytics event and sends it on through KTLogGeneralEvent, the
 * single point where events leave for the bingo hub. Each builder fixes st1 and leaves the fields
 * it does not use as empty text, so the hub gets seven texts whatever the event.
 */
#include "game/analytics/KontagentHelper.h"

#include "publisher/analytics/ZPGameAnalyticsManagers.h"

namespace gvb {

void KontagentHelper::KTLogGeneralEvent(const std::string& st1, const std::string& st2,
                                        const std::string& st3, const std::string& name,
                                        const std::string& value, const std::string& level,
                                        const std::string& data) {
  zephrin::ZPBingoAnalyticsManager::GetInstance()->TrackKontagentEvent(st1, st2, st3, name, value, level,
                                                                       data);
}

// The level text goes to the sixth field; value and data stay empty.
void KontagentHelper::KTLogPurchaseCartGUI(const std::string& st3, const std::string& name,
                                           const std::string& level) {
  KTLogGeneralEvent("gui", "purchase_cart", st3, name, "", level, "");
}

void KontagentHelper::KTLogOOCGUI(const std::string& name, const std::string& level) {
  KTLogGeneralEvent("gui", "out_of_coins", "coins", name, "", level, "");
}

void KontagentHelper::KTLogOOEGUI(const std::string& name, const std::string& level) {
  KTLogGeneralEvent("gui", "out_of_chips", "chips", name, "", level, "");
}

// The amount travels in the level field: 250 is sent as "economy", st2, st3, name, "", "250", "".
void KontagentHelper::KTLogSource(const std::string& st2, const std::string& st3, const std::string& name,
                                  int amount) {
  KTLogGeneralEvent("economy", st2, st3, name, "", IntToString(amount), "");
}

// Builds the same fields as KTLogSource and does not change the amount's sign, so the caller's
// texts must tell spending from earning.
void KontagentHelper::KTLogSink(const std::string& st2, const std::string& st3, const std::string& name,
                                int amount) {
  KTLogGeneralEvent("economy", st2, st3, name, "", IntToString(amount), "");
}

void KontagentHelper::KTPowerUpEvents(const std::string& st2, const std::string& name) {
  KTLogGeneralEvent("powerups", st2, "", name, "", "", "");
}

void KontagentHelper::KTLogVirality(const std::string& st2, const std::string& st3, const std::string& name,
                                    int level) {
  KTLogGeneralEvent("virality", st2, st3, name, "", IntToString(level), "");
}

// Gives plain decimal digits, with a minus sign for negative values.
std::string KontagentHelper::IntToString(int value) { return std::to_string(value); }

}  // namespace gvb
