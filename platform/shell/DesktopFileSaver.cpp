#include "shell/DesktopFileSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/Log.h"
#include "shell/ApplicationPackage.h"
#include "shell/JavaRegistry.h"

namespace fs = std::filesystem;

namespace shell {

const char* const kFileSaverClass = "com/quandor/qndjavalib/QNDFileSaver";
const char* const kDesktopUserAgent = "Mozilla/5.0 (X11; Linux x86_64) HarlowTideBingo/1.0 Desktop";

namespace {
const char* const kS = "Ljava/lang/String;";

std::mutex& writeMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The documents folder with the operations' path rules.
class Documents {
 public:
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
      std::string normal = p.lexically_normal().string();
      if (normal + "/" == root_) return root_;
      if (normal.compare(0, root_.size(), root_) != 0) {
        engine::log("[QNDFileSaver] %s: %s is outside the documents folder", what.c_str(), path.c_str());
        return "";
      }
      rel = normal.substr(root_.size());
    } else {
      rel = path;
    }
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
    if (full.empty() || full == root_ || full.back() == '/') {
      if (!full.empty()) engine::log("[QNDFileSaver] %s: %s names no file", what.c_str(), path.c_str());
      return "";
    }
    std::error_code ec;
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

void save(const Documents& docs, const std::string& name, const std::string& text) {
  std::string full = docs.prepareFile("SaveFileContentToDocuments", name);
  if (full.empty()) return;
  std::string error;
  if (!writeFileAtomically(full, text, &error))
    engine::log("[QNDFileSaver] SaveFileContentToDocuments: %s", error.c_str());
}

void append(const Documents& docs, const std::string& name, const std::string& text) {
  std::string full = docs.prepareFile("AppendFileContentToDocuments", name);
  if (full.empty()) return;
  std::lock_guard<std::mutex> lock(writeMutex());
  std::ofstream out(full, std::ios::binary | std::ios::app);
  out << text;
  out.flush();
  if (!out) engine::log("[QNDFileSaver] AppendFileContentToDocuments: cannot write %s", full.c_str());
}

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
  fs::rename(from, to, ec);
  if (ec) {
    engine::log("[QNDFileSaver] %s: cannot move %s: %s", what, from.c_str(), ec.message().c_str());
    return false;
  }
  syncFolder(fs::path(to).parent_path().string());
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
  fs::remove_all(full, ec);
  if (ec) engine::log("[QNDFileSaver] RemoveFileInDocuments: %s: %s", full.c_str(), ec.message().c_str());
}

std::string fileContents(const Documents& docs, const std::string& path) {
  std::string full = docs.resolve("getFileContents", path);
  if (full.empty()) return "";
  std::ifstream in(full, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return in ? out.str() : "";
}
}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  std::lock_guard<std::mutex> lock(writeMutex());
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot create " + temp + ": " + errnoText();
    return false;
  }
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  std::string reason = ok ? "" : "cannot write " + temp + ": " + errnoText();
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = "cannot write " + temp + ": " + errnoText();
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = "cannot replace " + path + ": " + errnoText();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (error) *error = reason;
    return false;
  }
  syncFolder(fs::path(path).parent_path().string());
  return true;
}

bool registerDesktopFileSaver(const std::string& documentsDir, const std::string& userAgent) {
  std::error_code ec;
  fs::create_directories(documentsDir, ec);
  if (ec || !fs::is_directory(documentsDir)) {
    engine::log("[QNDFileSaver] cannot create the documents folder %s: %s", documentsDir.c_str(),
                ec.message().c_str());
    return false;
  }
  auto docs = std::make_shared<const Documents>(fs::absolute(documentsDir).lexically_normal().string());
  const std::string c = kFileSaverClass, s = kS;
  unregisterDesktopFileSaver();
  auto none = [](const JavaArgs&) { return JavaValue(); };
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
  JavaRegistry::add(c, "CopyFromAssets", "(" + s + ")V", [docs](const JavaArgs& a) {
    copyFromAssets(*docs, a[0].text(), a[0].text());
    return JavaValue();
  });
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
  std::string base = xdg && *xdg ? xdg : std::string(home && *home ? home : "/tmp") + "/.local/share";
  return base + "/harlowtidebingo/files";
}

}  // namespace shell
