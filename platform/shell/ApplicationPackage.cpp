/*
 * Looks up and reads entries of the zip whose path is kept in one process-wide variable. Both
 * public lookups go through openAt, which copies the path under the mutex and returns an archive
 * handle positioned on the entry; the caller then owns that handle and must close it. As the path
 * is copied out, setPackagePath during a read affects only later lookups.
 */
#include "shell/ApplicationPackage.h"

#include <unzip.h>

#include "engine/ThreadAnnotations.h"

namespace shell {

namespace {
engine::Mutex gMutex;
std::string gPath GUARDED_BY(gMutex);

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Opens the package and finds the entry; null (and *error) when either fails.
// *absent tells that the package opened but holds no such entry.
unzFile openAt(const std::string& name, std::string* error, bool* absent = nullptr) {
  std::string path = packagePath();
  if (path.empty()) {
    setError(error, "no application package is set");
    return nullptr;
  }
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) {
    setError(error, "cannot open the application package " + path);
    return nullptr;
  }
  std::string entry = "assets/" + name;
  // Success also makes the entry the current one, which the info and open calls in
  // readPackageAsset depend on.
  if (unzLocateFile(zip, entry.c_str(), 1) != UNZ_OK) {
    setError(error, "the application package holds no " + entry);
    if (absent) *absent = true;
    unzClose(zip);
    return nullptr;
  }
  return zip;
}
}  // namespace

void setPackagePath(const std::string& path) {
  engine::MutexLock lock(gMutex);
  gPath = path;
}

std::string packagePath() {
  engine::MutexLock lock(gMutex);
  return gPath;
}

bool packageHasAsset(const std::string& name, std::string* error) {
  bool absent = false;
  unzFile zip = openAt(name, error, &absent);
  // Absence is an answer here, not a failure, so the text openAt wrote is taken back.
  if (absent && error) error->clear();
  if (!zip) return false;
  unzClose(zip);
  return true;
}

bool readPackageAsset(const std::string& name, std::string* out, std::string* error) {
  out->clear();
  unzFile zip = openAt(name, error);
  if (!zip) return false;
  std::string entry = "assets/" + name;
  unz_file_info64 info;
  bool ok = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            unzOpenCurrentFile(zip) == UNZ_OK;
  if (!ok) {
    setError(error, "cannot open " + entry + " in the application package");
    unzClose(zip);
    return false;
  }
  char buf[4096];
  int n;
  while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out->append(buf, static_cast<std::size_t>(n));
  // Closing the entry checks the CRC once it was read to its end.
  int closed = unzCloseCurrentFile(zip);
  unzClose(zip);
  // A 10000-byte entry can arrive as 4096, 4096 and 1808 bytes, then 0; a negative n is a read
  // error, and the size comparison catches an entry that ended early.
  if (n < 0 || closed != UNZ_OK || out->size() != info.uncompressed_size) {
    setError(error, entry + " in the application package is damaged");
    out->clear();
    return false;
  }
  return true;
}

}  // namespace shell
