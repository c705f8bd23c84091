// Desktop stand-ins for the device utilities the Java shell offers
// ("com/quandor/qndjavalib/ZPGenericUtils") and the misc manager's support page
// ("com/corvessa/harlowtidebingo/MiscManager"), registered as in-process
// handlers of the Java bridge for the desktop host.
//
// Alerts, web pages, the loading indicator and URLs are written to the engine
// log (the desktop host has no native dialogs; nothing is opened or run).
// The device identifier is made once and kept in the documents folder, so it
// is stable across runs like a device's.
//
// Thread-safe: the handlers may run on any thread.
#pragma once

#include <functional>
#include <string>

namespace shell {

extern const char* const kGenericUtilsClass;  // "com/quandor/qndjavalib/ZPGenericUtils"
extern const char* const kMiscManagerClass;   // "com/corvessa/harlowtidebingo/MiscManager"

struct DesktopDeviceOptions {
  std::string documentsDir;  // where the device identifier is kept; "" keeps it in memory only
  std::string gameVersion = "1.0.0";
  std::string versionName = "1.0.0";
  std::string platform = "google";  // the store platform's name ("amazon" for the Amazon store)
  std::string facebookAppId;        // "" when the build has none
  std::function<void()> onQuit;     // called for QuitGame; may be empty
};

// Registers every handler; replaces earlier registrations.
void registerDesktopDeviceUtils(const DesktopDeviceOptions& options);
// Removes the handlers of both classes.
void unregisterDesktopDeviceUtils();

// What the desktop reports for network state (true at start). The desktop host
// and tests switch it to show the game's offline paths.
void setDesktopNetworkAvailable(bool available);
bool desktopNetworkAvailable();
// Whether the loading indicator is shown now.
bool desktopLoaderShown();

}  // namespace shell
