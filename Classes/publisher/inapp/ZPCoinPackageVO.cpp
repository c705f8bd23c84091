/*
 * Binds the fields of a store pack to their record keys and manages the two dictionaries a
 * validated purchase adds.
 */
#include "publisher/inapp/ZPCoinPackageVO.h"

namespace zephrin {

// Releases just what the setters retained; bundle_ points into the record and is not owned here.
ZPCoinPackageVO::~ZPCoinPackageVO() {
  engine::safeRelease(resultBundle_);
  engine::safeRelease(balances_);
}

void ZPCoinPackageVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&title_, "title");
  SetVOVariable(&price_, "price");
  SetVOVariable(&value_, "value");
  const char* tiers[] = {"tier0", "tier1", "tier2", "tier3", "tier4"};
  // Each array slot gets its own key, so "tier3" fills tiers_[3].
  for (int i = 0; i < 5; ++i) SetVOVariable(&tiers_[i], tiers[i]);
  SetVOVariable(&isOffer_, "isOffer");
  SetVOVariable(&analyticsPrice_, "analyticsPrice");
  SetVOVariable(&bonusOfferId_, "bonusOfferId");
  SetVOVariable(&analyticsName_, "analyticsName");
  SetVOVariable(&category_, "category");
  SetVOVariable(&bundle_, "bundle");
}

void ZPCoinPackageVO::setResultBundle(engine::Dictionary* bundle) {
  engine::assignRetained(resultBundle_, bundle);
}

void ZPCoinPackageVO::setConfirmedBalances(engine::Dictionary* balances) {
  engine::assignRetained(balances_, balances);
}

}  // namespace zephrin
