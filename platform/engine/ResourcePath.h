// Paths of files that other files name (a font's page images, a particle
// list's texture): resolved beside the naming file, never outside its folder.
// Any thread.
#pragma once

#include <string>

namespace engine {

// The folder part of path ("" when it has none), without the last separator.
std::string folderOf(const std::string& path);
// True for a relative path without ".." parts (so it stays inside its folder).
bool isSafeRelativePath(const std::string& path);
// folder + "/" + name, or name alone when folder is "".
std::string pathInFolder(const std::string& folder, const std::string& name);
// True when a regular file exists at path.
bool fileExists(const std::string& path);

}  // namespace engine
