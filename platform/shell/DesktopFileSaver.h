// The desktop's stand-in for the Java file saver class
// "com/quandor/qndjavalib/QNDFileSaver": its static methods as registry
// handlers (JavaRegistry.h) over a documents folder on disk. The desktop host
// uses the per-user data folder; each test uses a temporary folder.
//
// Methods and what they do here (names relative to the documents folder; an
// absolute path must lie inside it; a name with a ".." component, or a path
// outside the folder, is refused and logged "[QNDFileSaver]"):
//  getFilePathInDocuments(name)      the folder's path, ending with "/", + name
//  SaveFileContentToDocuments(n, t)  replaces file n with t atomically (a
//                                    temporary file, flushed, then renamed over
//                                    it); parent folders are created
//  AppendFileContentToDocuments(n,t) appends t to file n
//  SaveFileToDocumentsFromDownloads(n)  moves "Download/" + n to "Assets/" + n;
//                                    true on success
//  CreateFolderInPath(path)          creates the folder and its parents
//  CopyFromAssets(name[, rel])       copies the packaged asset (ApplicationPackage.h)
//                                    to name (or rel), atomically
//  RemoveFileInDocuments(path)       deletes the file, or the folder with all
//                                    in it (never the documents folder itself)
//  getFileContents(path)             the file's text, "" when unreadable
//  getUserAgent()                    the user-agent text given at registration
//  testFunction()                    nothing
// SaveFileContentFromURL and ExtractFiles are not provided (calls are skipped).
//
// The handlers may run on any thread; writes of the same file from this
// process are serialised.
#pragma once

#include <string>

#include "shell/FileIO.h"

namespace shell {

extern const char* const kFileSaverClass;  // "com/quandor/qndjavalib/QNDFileSaver"
extern const char* const kDesktopUserAgent;

// Registers the handlers over documentsDir (created with its parents when
// missing), replacing an earlier registration. False, and nothing registered,
// when the folder cannot be made.
bool registerDesktopFileSaver(const std::string& documentsDir,
                              const std::string& userAgent = kDesktopUserAgent);
// Removes every handler of the file saver class.
void unregisterDesktopFileSaver();

// The desktop host's documents folder: $XDG_DATA_HOME/harlowtidebingo/files,
// or ~/.local/share/harlowtidebingo/files.
std::string desktopDocumentsDir();

}  // namespace shell
