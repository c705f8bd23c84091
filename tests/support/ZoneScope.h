// Sets the process's time zone (TZ) for the scope of the object and puts the
// one it had back afterwards. Tests that read local times use it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace testsupport {

class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  bool hadOld_ = false;
  std::string old_;
};

}  // namespace testsupport
