/*
 * Answers the Java utility calls in-process by adding lambdas to JavaRegistry, keyed by class,
 * method name and JNI signature. Text getters return values copied from the options at
 * registration, while the calls that would show something on a device write a log line instead.
 * The network and loader flags are file-wide, so they connect the handlers with the host's plain
 * functions and outlive any registration.
 */
#include "shell/DesktopDeviceUtils.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>

#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"
#include "shell/FileIO.h"
#include "shell/JavaRegistry.h"

namespace shell {

const char* const kGenericUtilsClass = "com/quandor/qndjavalib/ZPGenericUtils";
const char* const kMiscManagerClass = "com/corvessa/harlowtidebingo/MiscManager";

namespace {

// In a JNI signature the arguments stand inside the brackets and the result follows them: this one
// takes nothing and returns a String.
const char* const kText = "()Ljava/lang/String;";
const char* const kVoidText = "(Ljava/lang/String;)V";
const char* const kIdFile = "desktop-device-id";

// Atomic because a handler and the host may use the flags from different threads. Registering
// again does not reset them.
std::atomic<bool> gNetwork{true};
std::atomic<bool> gLoader{false};

// Gives "desktop-" plus 32 random hex digits, 40 characters in all. Both bounds of the
// distribution are inclusive, so 0 to 15 covers the digit string exactly.
std::string newDeviceId() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id = "desktop-";
  for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
  return id;
}

// The identifier kept in the documents folder, made on first use.
class DeviceId {
 public:
  explicit DeviceId(std::string dir) : dir_(std::move(dir)) {}
  // Tries memory, then the file, then makes a new identifier. The mutex is held throughout, so two
  // simultaneous first calls cannot produce two different identifiers.
  std::string get() {
    engine::MutexLock lock(mutex_);
    if (!id_.empty()) return id_;
    std::string path = dir_.empty() ? "" : dir_ + "/" + kIdFile;
    std::string stored;
    // An empty file counts as holding no identifier, just like a missing one.
    if (!path.empty() && readWholeFile(path, &stored) && !stored.empty()) {
      id_ = stored;
      return id_;
    }
    id_ = newDeviceId();
    // A failed write is only logged: this object keeps returning the same identifier, but a later
    // run may make another.
    if (!path.empty() && !writeFileAtomically(path, id_))
      engine::log("[ZPGenericUtils] could not keep the device identifier in %s", path.c_str());
    return id_;
  }

 private:
  engine::Mutex mutex_;
  std::string dir_;
  std::string id_ GUARDED_BY(mutex_);
};

std::string deviceDetails() {
  utsname u{};
  if (uname(&u) != 0) return "desktop";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

// Gives "" for a missing argument, so a handler called with too few does not index past the end.
std::string arg(const JavaArgs& args, size_t i) { return i < args.size() ? args[i].text() : std::string(); }

}  // namespace

void registerDesktopDeviceUtils(const DesktopDeviceOptions& options) {
  // The GetDeviceIdentifier handler shares ownership, which keeps this object alive after the
  // function returns.
  auto id = std::make_shared<DeviceId>(options.documentsDir);
  const std::string c = kGenericUtilsClass;
  // The helper refers to c by reference but is used only during this call; the handler it stores
  // owns its copy of fn.
  auto text = [&](const char* method, std::function<std::string()> fn) {
    JavaRegistry::add(c, method, kText, [fn](const JavaArgs&) { return JavaValue(fn()); });
  };
  // Joins the arguments into one line: ShowAlert with "Hi" and "Bye" logs "[desktop] ShowAlert |
  // Hi | Bye".
  auto logOnly = [&](const char* method, const char* signature) {
    std::string name = method;
    JavaRegistry::add(c, method, signature, [name](const JavaArgs& args) {
      std::string line = "[desktop] " + name;
      for (const auto& a : args) line += " | " + a.text();
      engine::logText(line);
      return JavaValue();
    });
  };

  std::string facebook = options.facebookAppId, game = options.gameVersion, version = options.versionName,
              platform = options.platform;
  text("GetFacebookAppID", [facebook] { return facebook; });
  text("GetGameVersion", [game] { return game; });
  text("GetVersionName", [version] { return version; });
  text("GetPlatform", [platform] { return platform; });
  text("GetDeviceModel", [] { return std::string("Linux desktop"); });
  text("GetDeviceIdentifier", [id] { return id->get(); });
  text("GetAdvertisingIdentifier", [] { return std::string(); });
  text("GetPushRegistrationID", [] { return std::string(); });
  text("GetDeviceDetails", [] { return deviceDetails(); });
  JavaRegistry::add(c, "IsConnectedToNetwork", "()Z",
                    [](const JavaArgs&) { return JavaValue(gNetwork.load()); });
  logOnly("SetAutomaticSleepModeDisable", "(Z)V");
  logOnly("ShowAlert", "(Ljava/lang/String;Ljava/lang/String;)V");
  logOnly("ShowNativeForceUpdateAlert",
          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
  logOnly("ShowWebView", kVoidText);
  logOnly("OpenURL", kVoidText);
  logOnly("ShowQuitAlert", "()V");
  JavaRegistry::add(c, "ShowLoader", "()V", [](const JavaArgs&) {
    gLoader = true;
    engine::logText("[desktop] loading indicator shown");
    return JavaValue();
  });
  JavaRegistry::add(c, "HideLoader", "()V", [](const JavaArgs&) {
    gLoader = false;
    engine::logText("[desktop] loading indicator hidden");
    return JavaValue();
  });
  // Calling an empty std::function would throw, so the handler tests its copy first and otherwise
  // only logs.
  auto quit = options.onQuit;
  JavaRegistry::add(c, "QuitGame", "()V", [quit](const JavaArgs&) {
    engine::logText("[desktop] QuitGame");
    if (quit) quit();
    return JavaValue();
  });
  JavaRegistry::add(kMiscManagerClass, "ShowSupportTicket", kVoidText, [](const JavaArgs& args) {
    engine::logText("[desktop] support page: " + arg(args, 0));
    return JavaValue();
  });
}

void unregisterDesktopDeviceUtils() {
  JavaRegistry::removeClass(kGenericUtilsClass);
  // Removes just the one handler added above, so others registered under this class stay.
  JavaRegistry::remove(kMiscManagerClass, "ShowSupportTicket", kVoidText);
}

// Takes effect at the next IsConnectedToNetwork call, which reads the same flag.
void setDesktopNetworkAvailable(bool available) { gNetwork = available; }
bool desktopNetworkAvailable() { return gNetwork.load(); }
bool desktopLoaderShown() { return gLoader.load(); }

}  // namespace shell
