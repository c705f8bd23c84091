/*
 * Carries out the file saver's calls on one documents folder. Registration creates the folder and
 * wraps its path in an immutable Documents object that the file handlers share, so it lives as
 * long as any of them. A handler that touches files first turns the given name into a full path
 * with resolve, or with prepareFile when it will write there, then calls the FileIO functions or
 * std::filesystem. An empty path means the name was refused and the reason already logged, so
 * callers just stop.
 */
#include "shell/DesktopFileSaver.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "shell/ApplicationPackage.h"
#include "shell/JavaRegistry.h"

namespace fs = std::filesystem;

namespace shell {

const char* const kFileSaverClass = "com/quandor/qndjavalib/QNDFileSaver";
const char* const kDesktopUserAgent = "Mozilla/5.0 (X11; Linux x86_64) HarlowTideBingo/1.0 Desktop";

namespace {
const char* const kS = "Ljava/lang/String;";

// The documents folder with the operations' path rules.
class Documents {
 public:
  // root_ must end with "/": resolve appends names to it directly, and as a prefix /data/files/
  // does not match a sibling such as /data/files2/a.
  explicit Documents(std::string root) : root_(std::move(root)) {
    if (root_.empty() || root_.back() != '/') root_ += '/';
  }
  const std::string& root() const { return root_; }

  // The full path for a name relative to the folder, or an absolute path inside
  // it; "" (and a log line) when it would leave the folder.
  std::string resolve(const std::string& what, const std::string& path) const {
    fs::path p(path);
    std::string rel;
    if (p.is_absolute()) {
      // Normalising works on the text alone, so /data/files/a/../b becomes /data/files/b before
      // the prefix test, whether or not it exists.
      std::string normal = p.lexically_normal().string();
      // The folder itself, written without its final slash, is shorter than root_ and would fail
      // the prefix test below.
      if (normal + "/" == root_) return root_;
      if (normal.compare(0, root_.size(), root_) != 0) {
        engine::log("[QNDFileSaver] %s: %s is outside the documents folder", what.c_str(), path.c_str());
        return "";
      }
      rel = normal.substr(root_.size());
    } else {
      rel = path;
    }
    // Relative names were not normalised, so a/../b is refused even though it would stay inside.
    // Whole components are compared, so a name like "..x" passes.
    for (const auto& part : fs::path(rel)) {
      if (part == "..") {
        engine::log("[QNDFileSaver] %s: %s leaves the documents folder", what.c_str(), path.c_str());
        return "";
      }
    }
    return root_ + rel;
  }

  // resolve() for a file that is about to be written: its parent folder exists
  // afterwards. "" on failure.
  std::string prepareFile(const std::string& what, const std::string& path) const {
    std::string full = resolve(what, path);
    // An empty name resolves to root_, and a name ending in "/" means a folder; neither can be
    // written as a file. resolve logs its own refusals, so only these cases are logged here.
    if (full.empty() || full == root_ || full.back() == '/') {
      if (!full.empty()) engine::log("[QNDFileSaver] %s: %s names no file", what.c_str(), path.c_str());
      return "";
    }
    std::error_code ec;
    // A folder that already exists is not an error and leaves ec clear.
    fs::create_directories(fs::path(full).parent_path(), ec);
    if (ec) {
      engine::log("[QNDFileSaver] %s: cannot create the folder of %s: %s", what.c_str(), full.c_str(),
                  ec.message().c_str());
      return "";
    }
    return full;
  }

 private:
  std::string root_;
};

// The Java method returns void, so the log is the only place where a failure shows.
void save(const Documents& docs, const std::string& name, const std::string& text) {
  std::string full = docs.prepareFile("SaveFileContentToDocuments", name);
  if (full.empty()) return;
  std::string error;
  if (!writeFileAtomically(full, text, &error))
    engine::log("[QNDFileSaver] SaveFileContentToDocuments: %s", error.c_str());
}

void append(const Documents& docs, const std::string& name, const std::string& text) {
  std::string full = docs.prepareFile("AppendFileContentToDocuments", name);
  std::string error;
  if (!full.empty() && !appendToFile(full, text, &error)) {
    engine::log("[QNDFileSaver] AppendFileContentToDocuments: %s", error.c_str());
  }
}

// The source is checked before prepareFile runs, so a missing download creates no folders. For
// "a/b.png" the file moves from Download/a/b.png to Assets/a/b.png, and Assets/a is created on the
// way.
bool moveFromDownloads(const Documents& docs, const std::string& name) {
  const char* what = "SaveFileToDocumentsFromDownloads";
  std::string from = docs.resolve(what, "Download/" + name);
  if (from.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    engine::log("[QNDFileSaver] %s: no downloaded file %s", what, from.c_str());
    return false;
  }
  std::string to = docs.prepareFile(what, "Assets/" + name);
  if (to.empty()) return false;
  std::string error;
  if (!moveFile(from, to, &error)) {
    engine::log("[QNDFileSaver] %s: %s", what, error.c_str());
    return false;
  }
  return true;
}

void createFolder(const Documents& docs, const std::string& path) {
  std::string full = docs.resolve("CreateFolderInPath", path);
  if (full.empty()) return;
  std::error_code ec;
  fs::create_directories(full, ec);
  if (ec) engine::log("[QNDFileSaver] CreateFolderInPath: %s: %s", full.c_str(), ec.message().c_str());
}

void copyFromAssets(const Documents& docs, const std::string& name, const std::string& target) {
  std::string bytes, error;
  // The asset is read whole before the target is prepared, so a missing or damaged one leaves an
  // existing target as it was.
  if (!readPackageAsset(name, &bytes, &error)) {
    engine::log("[QNDFileSaver] CopyFromAssets: %s", error.c_str());
    return;
  }
  std::string full = docs.prepareFile("CopyFromAssets", target);
  if (full.empty()) return;
  if (!writeFileAtomically(full, bytes, &error))
    engine::log("[QNDFileSaver] CopyFromAssets: %s", error.c_str());
}

void removeInDocuments(const Documents& docs, const std::string& path) {
  std::string full = docs.resolve("RemoveFileInDocuments", path);
  if (full.empty()) return;
  if (full == docs.root()) {
    engine::log("[QNDFileSaver] RemoveFileInDocuments: refusing to remove the documents folder");
    return;
  }
  std::error_code ec;
  // remove_all does not treat a missing path as an error, so removing something already gone logs
  // nothing.
  fs::remove_all(full, ec);
  if (ec) engine::log("[QNDFileSaver] RemoveFileInDocuments: %s: %s", full.c_str(), ec.message().c_str());
}

// A refused path, an unreadable file and an empty file all give "". Only the refusal is logged, by
// resolve.
std::string fileContents(const Documents& docs, const std::string& path) {
  std::string full = docs.resolve("getFileContents", path);
  std::string text;
  if (!full.empty()) readWholeFile(full, &text);
  return text;
}
}  // namespace

bool registerDesktopFileSaver(const std::string& documentsDir, const std::string& userAgent) {
  std::error_code ec;
  fs::create_directories(documentsDir, ec);
  if (ec || !fs::is_directory(documentsDir)) {
    engine::log("[QNDFileSaver] cannot create the documents folder %s: %s", documentsDir.c_str(),
                ec.message().c_str());
    return false;
  }
  // Made absolute so that a later change of the working directory does not move the folder, and
  // normalised because resolve compares normalised paths against it.
  auto docs = std::make_shared<const Documents>(fs::absolute(documentsDir).lexically_normal().string());
  const std::string c = kFileSaverClass, s = kS;
  // Comes after the folder checks, so a call that fails there leaves an earlier registration in
  // place.
  unregisterDesktopFileSaver();
  auto none = [](const JavaArgs&) { return JavaValue(); };
  // The signature here spells out as (Ljava/lang/String;)Ljava/lang/String; and must match the
  // caller's. This handler only joins text and does not look at the disk.
  JavaRegistry::add(c, "getFilePathInDocuments", "(" + s + ")" + s,
                    [docs](const JavaArgs& a) { return JavaValue(docs->root() + a[0].text()); });
  JavaRegistry::add(c, "SaveFileContentToDocuments", "(" + s + s + ")V", [docs](const JavaArgs& a) {
    save(*docs, a[0].text(), a[1].text());
    return JavaValue();
  });
  JavaRegistry::add(c, "AppendFileContentToDocuments", "(" + s + s + ")V", [docs](const JavaArgs& a) {
    append(*docs, a[0].text(), a[1].text());
    return JavaValue();
  });
  JavaRegistry::add(c, "SaveFileToDocumentsFromDownloads", "(" + s + ")Z",
                    [docs](const JavaArgs& a) { return JavaValue(moveFromDownloads(*docs, a[0].text())); });
  JavaRegistry::add(c, "CreateFolderInPath", "(" + s + ")V", [docs](const JavaArgs& a) {
    createFolder(*docs, a[0].text());
    return JavaValue();
  });
  // With one argument the asset's name also serves as the target, so "img/a.png" lands at
  // img/a.png in the documents folder.
  JavaRegistry::add(c, "CopyFromAssets", "(" + s + ")V", [docs](const JavaArgs& a) {
    copyFromAssets(*docs, a[0].text(), a[0].text());
    return JavaValue();
  });
  // Shares its method name with the handler above; the two-string signature tells them apart.
  JavaRegistry::add(c, "CopyFromAssets", "(" + s + s + ")V", [docs](const JavaArgs& a) {
    copyFromAssets(*docs, a[0].text(), a[1].text());
    return JavaValue();
  });
  JavaRegistry::add(c, "RemoveFileInDocuments", "(" + s + ")V", [docs](const JavaArgs& a) {
    removeInDocuments(*docs, a[0].text());
    return JavaValue();
  });
  JavaRegistry::add(c, "getFileContents", "(" + s + ")" + s,
                    [docs](const JavaArgs& a) { return JavaValue(fileContents(*docs, a[0].text())); });
  JavaRegistry::add(c, "getUserAgent", "()" + s,
                    [userAgent](const JavaArgs&) { return JavaValue(userAgent); });
  JavaRegistry::add(c, "testFunction", "()V", none);
  return true;
}

void unregisterDesktopFileSaver() { JavaRegistry::removeClass(kFileSaverClass); }

std::string desktopDocumentsDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An empty variable counts as unset. With only HOME=/home/me the result is
  // /home/me/.local/share/harlowtidebingo/files, and with neither variable the base is
  // /tmp/.local/share. Nothing is created here.
  std::string base = xdg && *xdg ? xdg : std::string(home && *home ? home : "/tmp") + "/.local/share";
  return base + "/harlowtidebingo/files";
}

}  // namespace shell
