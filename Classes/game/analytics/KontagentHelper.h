// Static builders of seven-field analytics events (st1, st2, st3, name,
// value, level, data), each handed to the bingo hub's TrackKontagentEvent.
// Numbers are written with "%d". Main thread only.
#pragma once

#include <string>

namespace gvb {

class KontagentHelper {
 public:
  static void KTLogPurchaseCartGUI(const std::string& st3, const std::string& name, const std::string& level);
  static void KTLogOOCGUI(const std::string& name, const std::string& level);
  static void KTLogOOEGUI(const std::string& name, const std::string& level);
  static void KTLogSource(const std::string& st2, const std::string& st3, const std::string& name,
                          int amount);
  static void KTLogSink(const std::string& st2, const std::string& st3, const std::string& name, int amount);
  static void KTPowerUpEvents(const std::string& st2, const std::string& name);
  static void KTLogVirality(const std::string& st2, const std::string& st3, const std::string& name,
                            int level);
  static void KTLogGeneralEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                                const std::string& name, const std::string& value, const std::string& level,
                                const std::string& data);
  static std::string IntToString(int value);
};

}  // namespace gvb
