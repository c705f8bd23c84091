// The local world's state: one SQLite database (player records, the balance
// ledger, identities, error reports) and the fixtures it was seeded with.
//
// Every use of the database goes through withLock(), which serialises the
// callers (the HTTP front serves requests on several threads). The fixtures
// are immutable after construction and may be read without the lock.
#pragma once

#include <string>
#include <type_traits>

#include "core/Accounts.h"
#include "core/AssetStore.h"
#include "core/Database.h"
#include "core/ErrorReports.h"
#include "core/Fixtures.h"
#include "core/Ledger.h"
#include "core/Records.h"
#include "core/RewardsClub.h"
#include "core/Store.h"
#include "core/TrackerEvents.h"
#include "engine/ThreadAnnotations.h"

namespace localworld {

class World {
 public:
  // Opens or creates the database at dbPath and creates its tables; reads the
  // fixtures folder. Throws DatabaseError or FixtureError.
  World(const std::string& dbPath, const std::string& fixturesDir);

  const Fixtures& fixtures() const { return fixtures_; }
  // The asset server's files and the room list (none until set). Set once,
  // before serving; read without the lock.
  const AssetStore& assets() const { return assets_; }
  void setAssets(AssetStore assets) { assets_ = std::move(assets); }

  // Runs fn(World&) with the lock held; fn may use the stores below and open
  // a Transaction on db().
  template <typename Fn>
  auto withLock(Fn&& fn) -> decltype(fn(*this)) {
    engine::MutexLock lock(mutex_);
    return fn(*this);
  }

  // Runs fn(World&) with the lock held inside one transaction, committed when
  // fn returns and rolled back when it throws.
  template <typename Fn>
  auto transact(Fn&& fn) -> decltype(fn(*this)) {
    return withLock([&](World& w) {
      Transaction t(w.db());
      if constexpr (std::is_void_v<decltype(fn(w))>) {
        fn(w);
        t.commit();
      } else {
        auto result = fn(w);
        t.commit();
        return result;
      }
    });
  }

  // Empties every player table (records, ledger, identities, reports...), so
  // the world is as after its first start. Takes the lock itself.
  void reset();

  // The store's signing key (a setting; never logged). Set before serving.
  const std::string& storeKey() const { return storeKey_; }
  void setStoreKey(std::string key) { storeKey_ = std::move(key); }

  // The rewards club's signing salt (a setting; never logged; "" refuses
  // every signed write). Set before serving.
  const std::string& rewardsSalt() const { return rewardsSalt_; }
  void setRewardsSalt(std::string salt) { rewardsSalt_ = std::move(salt); }

  Database& db() { return db_; }
  Records& records() { return records_; }
  Ledger& ledger() { return ledger_; }
  Accounts& accounts() { return accounts_; }
  ErrorReports& errorReports() { return errorReports_; }
  Purchases& purchases() { return purchases_; }
  TrackerEvents& trackerEvents() { return trackerEvents_; }
  RewardsClub& rewardsClub() { return rewardsClub_; }

 private:
  // Guards the stores below. They are reached through withLock()'s callback,
  // which the analysis cannot follow, so they carry no GUARDED_BY.
  engine::Mutex mutex_;
  Database db_;
  Fixtures fixtures_;
  AssetStore assets_;
  Records records_{db_};
  Ledger ledger_{db_};
  Accounts accounts_{db_};
  ErrorReports errorReports_{db_};
  Purchases purchases_{db_};
  std::string storeKey_ = kDefaultStoreKey;
  TrackerEvents trackerEvents_{db_};
  RewardsClub rewardsClub_{db_};
  std::string rewardsSalt_;
};

}  // namespace localworld
