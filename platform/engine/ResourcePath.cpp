// Resolving files named by other files.
#include "engine/ResourcePath.h"

#include <sys/stat.h>

namespace engine {

// Splits and joins paths as plain text; only fileExists() asks the file system.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Parts are cut at both kinds of slash and compared whole: "a/../b" is refused, while "a..b/c"
// passes.
bool isSafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

bool fileExists(const std::string& path) {
  struct stat st;
  // A folder at this path gives false, since only regular files count.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace engine
