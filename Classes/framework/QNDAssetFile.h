// Disk paths for the files that engine nodes open by path themselves (bitmap
// fonts and their page images, TrueType fonts, particle lists and their
// textures).
//
// Names resolve as the file operations do: a name starting with "/" is a file
// on disk and is returned as it is; any other name is a packaged asset (the
// package entry "assets/" + name). A packaged asset is copied once into a
// folder of this process under the system's temporary folder, keeping its
// relative path, so files that name each other by relative path (a font and
// its pages) find each other there. The folder is removed when the process
// exits normally.
//
// Any thread (the copies are made under a lock).
#pragma once

#include <string>

namespace quandor {

class QNDAssetFile {
 public:
  // The disk path of name, or "" when it cannot be had: a packaged name that
  // climbs out of the package (".." parts), an asset the package lacks, or a
  // copy that cannot be written (each logged "[QNDAssetFile]"). A disk path
  // is not checked here: whoever opens it reports a missing file.
  static std::string DiskPath(const std::string& name);

  // When path is a copy that DiskPath() made, true with *assetName set to the
  // asset's name in the package; false for any other path.
  static bool AssetNameOfCopy(const std::string& path, std::string* assetName);

  // The disk path of the file named relative to another file's disk path (a
  // font page beside its font): a copy of the packaged sibling when fileDiskPath
  // is a copy, else the plain path beside it. "" as DiskPath().
  static std::string DiskPathBeside(const std::string& fileDiskPath, const std::string& relativeName);
};

}  // namespace quandor
