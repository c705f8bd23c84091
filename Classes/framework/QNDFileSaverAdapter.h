// File operations on the application package and the documents folder.
//
// Existence tests, reading, path building and unzipping are done here; the
// rest goes to the Java shell's file saver class
// "com/quandor/qndjavalib/QNDFileSaver" through the Java bridge. When the Java
// side lacks a method, that operation does nothing and gives false or "".
//
// Paths: a path starting with "/" is a file on disk; any other path names a
// packaged asset, the package entry "assets/" + path (letter case counts).
// Names given to the documents operations are relative to the documents folder.
//
// Every operation may be called from any thread; the Java methods run on the
// calling thread.
#pragma once

#include <string>

#include "engine/Array.h"

namespace quandor {

class QNDFileSaverAdapter {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/QNDFileSaver";

  // The documents folder's path (asked from the Java side while it is still
  // unknown, then kept), followed directly by name: no separator is added, the
  // Java side's path ends with one. Just name while the Java side gives "".
  static std::string GetFilePathInDocuments(const std::string& name);
  // Forgets the kept documents path, so the next call asks again (for a host
  // or test that points the file saver at another folder).
  static void ForgetDocumentsPath();

  // name + "." + extension.
  static std::string GetFilePathInBundle(const std::string& name, const std::string& extension);

  // An absolute path: true when its status can be read (files and folders).
  // Otherwise: true when the package holds "assets/" + path. False when the
  // package cannot be opened (logged).
  static bool FileExistAtPath(const std::string& path);

  // The whole file (absolute path) or packaged asset (relative path) as text;
  // "" when it cannot be read whole (logged "[QNDFileSaverAdapter]").
  static std::string GetFileFileContent(const std::string& path);
  // A new, autoreleased, empty array (kept for the Java side's older form).
  static engine::Array* GetFileFileContent(const std::string& first, const std::string& second);

  // Unpacks the zip file into folder, overwriting what is there. True only when
  // every entry was unpacked whole.
  static bool ExtractFilesIn(const std::string& zipPath, const std::string& folder);

  // Nothing to do on this platform.
  static void RemoveFromBackupFlag(const std::string& path);

  // Replaces the documents folder's file with text. True when the file holds
  // exactly text afterwards (read back to check); false when the Java side
  // lacks the method or the file did not get the text (logged).
  static bool SaveFileContentToDocuments(const std::string& fileName, const std::string& text);
  // Appends text to the documents folder's file.
  static void AppendContentToFileInDocuments(const std::string& fileName, const std::string& text);
  // Has the Java side fetch the address first into the file named second.
  static void SaveFileContentFromURL(const std::string& first, const std::string& second);
  // Moves "Download/" + fileName of the documents folder to "Assets/" +
  // fileName. True on success.
  static bool SaveFileToDocumentsFromDownloads(const std::string& fileName);
  // Creates the folder (a full path in the documents folder) with its parents.
  static void CreateFolderInPath(const std::string& path);
  // Copies the packaged asset into the documents folder under the same name,
  // or under relativePath.
  static void CopyFromAssets(const std::string& name);
  static void CopyFromAssets(const std::string& name, const std::string& relativePath);
  // Deletes a file (or folder) given relative to the documents folder.
  static void RemoveFileInDocuments(const std::string& path);
  // The user-agent text for HTTP requests; "" when the Java side has none.
  static std::string GetUserAgent();
  static void TestFunction();
};

}  // namespace quandor
