/*
 * Gives packaged assets a real path by copying them on demand into one temporary folder per
 * process. DiskPath makes the copies, AssetNameOfCopy turns a copy's path back into its package
 * name, and DiskPathBeside joins the two to find a neighbouring file. One lock guards both the
 * folder record and the making of copies.
 */
#include "framework/QNDAssetFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/ResourcePath.h"
#include "engine/ThreadAnnotations.h"
#include "shell/ApplicationPackage.h"

namespace quandor {

namespace {

// The folder that holds this process's copies, made on first use and removed
// with everything in it at exit.
class CopyFolder {
 public:
  // The single instance is a function static, so this runs at normal exit. The error_code form
  // keeps a failed removal from throwing there.
  ~CopyFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // "" when no folder could be made (logged once).
  const std::string& path() {
    // One attempt only: after a failure tried_ stays set, and later calls return "" without
    // logging again.
    if (path_.empty() && !tried_) {
      tried_ = true;
      std::error_code ec;
      std::string pattern = (std::filesystem::temp_directory_path(ec) / "qnd-assets-XXXXXX").string();
      // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
      if (char* made = mkdtemp(pattern.data())) {
        path_ = made;
      } else {
        engine::log("[QNDAssetFile] cannot make a folder for packaged files at %s", pattern.c_str());
      }
    }
    return path_;
  }

 private:
  std::string path_;
  bool tried_ = false;
};

engine::Mutex& lock() {
  static engine::Mutex m;
  return m;
}

CopyFolder& folder() REQUIRES(lock()) {
  static CopyFolder f;
  return f;
}

bool writeWhole(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written beside and renamed, so a reader never sees half a file.
  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only at that point.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

std::string QNDAssetFile::DiskPath(const std::string& name) {
  if (name.empty()) return "";
  if (name[0] == '/') return name;
  if (!engine::isSafeRelativePath(name)) {
    engine::log("[QNDAssetFile] refused the packaged name %s: it leaves the package", name.c_str());
    return "";
  }
  // Held from the existence check to the rename, so two threads asking for the same name cannot
  // both write its ".part" file.
  engine::MutexLock guard(lock());
  const std::string& root = folder().path();
  if (root.empty()) return "";
  std::string copy = root + "/" + name;
  if (engine::fileExists(copy)) return copy;
  std::string bytes, error;
  if (!shell::readPackageAsset(name, &bytes, &error)) {
    engine::log("[QNDAssetFile] %s is not in the package: %s", name.c_str(), error.c_str());
    return "";
  }
  if (!writeWhole(copy, bytes)) {
    engine::log("[QNDAssetFile] cannot write the copy of %s at %s", name.c_str(), copy.c_str());
    return "";
  }
  return copy;
}

bool QNDAssetFile::AssetNameOfCopy(const std::string& path, std::string* assetName) {
  std::string root;
  {
    // The lock is released with this block and root is a copy, so the comparison needs no lock.
    engine::MutexLock guard(lock());
    root = folder().path();
  }
  // Compares text only and does not look at the disk. With root "/tmp/q", "/tmp/q/fonts/a.png"
  // gives "fonts/a.png", while "/tmp/qx/a.png" fails the separator test.
  if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      path[root.size()] != '/')
    return false;
  if (assetName) *assetName = path.substr(root.size() + 1);
  return true;
}

std::string QNDAssetFile::DiskPathBeside(const std::string& fileDiskPath, const std::string& relativeName) {
  if (!engine::isSafeRelativePath(relativeName)) {
    engine::log("[QNDAssetFile] refused %s beside %s: it leaves the folder", relativeName.c_str(),
                fileDiskPath.c_str());
    return "";
  }
  std::string asset;
  // A packaged neighbour may not have been copied yet, so it goes through DiskPath rather than
  // being assumed to exist.
  if (AssetNameOfCopy(fileDiskPath, &asset))
    return DiskPath(engine::pathInFolder(engine::folderOf(asset), relativeName));
  return engine::pathInFolder(engine::folderOf(fileDiskPath), relativeName);
}

}  // namespace quandor
