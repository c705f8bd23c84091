// Wall-clock time for stored stamps and the server-time method.
#pragma once

#include <chrono>
#include <cstdint>

namespace localworld {

inline double unixSecondsNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
}

inline int64_t unixWholeSecondsNow() { return static_cast<int64_t>(unixSecondsNow()); }

}  // namespace localworld
