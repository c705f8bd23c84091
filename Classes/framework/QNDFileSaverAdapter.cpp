/*
 * Handles existence tests, reads, path joins and unzipping natively and forwards the other
 * operations to static Java methods. A leading "/" sends a test or read to the disk, and any other
 * path goes to the package. The documents folder's path is fetched from Java on first need and
 * kept in one string that a mutex guards for all threads. Saving depends on that path too, because
 * it reads the file back after Java has written it.
 */
#include "framework/QNDFileSaverAdapter.h"

#include <sys/stat.h>

#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"
#include "framework/ZipArchive.h"
#include "shell/ApplicationPackage.h"
#include "shell/FileIO.h"
#include "shell/JavaBridge.h"

namespace quandor {

namespace {
// The signatures below are built from this string at start-up, in the order written, so it must
// stay above them. kTwoTexts, for example, becomes "(Ljava/lang/String;Ljava/lang/String;)V": two
// strings in, nothing back.
const std::string kS = "Ljava/lang/String;";
const std::string kOneText = "(" + kS + ")V";
const std::string kTwoTexts = "(" + kS + kS + ")V";

engine::Mutex gPathMutex;
std::string gDocumentsPath GUARDED_BY(gPathMutex);

void callJava(const char* method, const std::string& signature,
              std::initializer_list<shell::JavaValue> args) {
  shell::callStaticVoidMethod(QNDFileSaverAdapter::kJavaClass, method, signature, args);
}

}  // namespace

std::string QNDFileSaverAdapter::GetFilePathInDocuments(const std::string& name) {
  // The value is copied under the lock and used outside it, so a concurrent ForgetDocumentsPath
  // cannot change the string while it is being joined.
  std::string path;
  {
    engine::MutexLock lock(gPathMutex);
    path = gDocumentsPath;
  }
  if (path.empty()) {
    // The lock is not held during the Java call, so a slow call blocks no other thread and a call
    // back into this class cannot deadlock. Two threads may therefore both ask.
    path = shell::callStaticStringMethod(kJavaClass, "getFilePathInDocuments", "(" + kS + ")" + kS, {""});
    engine::MutexLock lock(gPathMutex);
    // Another thread may have stored its answer in the meantime, and the first one stored stays.
    // An empty answer leaves the string empty, so the next call asks again.
    if (gDocumentsPath.empty()) gDocumentsPath = path;
  }
  return path + name;
}

void QNDFileSaverAdapter::ForgetDocumentsPath() {
  engine::MutexLock lock(gPathMutex);
  gDocumentsPath.clear();
}

std::string QNDFileSaverAdapter::GetFilePathInBundle(const std::string& name, const std::string& extension) {
  return name + "." + extension;
}

bool QNDFileSaverAdapter::FileExistAtPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    struct stat st;
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    return ::stat(path.c_str(), &st) == 0;
  }
  std::string error;
  if (shell::packageHasAsset(path, &error)) return true;
  // An absent entry is an ordinary answer; a package that cannot be read is not.
  if (!error.empty()) engine::log("[QNDFileSaverAdapter] %s", error.c_str());
  return false;
}

std::string QNDFileSaverAdapter::GetFileFileContent(const std::string& path) {
  std::string text, error;
  bool ok = !path.empty() && path[0] == '/' ? shell::readWholeFile(path, &text, &error)
                                            : shell::readPackageAsset(path, &text, &error);
  if (!ok) {
    engine::log("[QNDFileSaverAdapter] cannot read %s: %s", path.c_str(), error.c_str());
    // The result alone does not tell an empty file from a failed read; only the log does.
    return "";
  }
  return text;
}

engine::Array* QNDFileSaverAdapter::GetFileFileContent(const std::string&, const std::string&) {
  return engine::Array::create();
}

bool QNDFileSaverAdapter::ExtractFilesIn(const std::string& zipPath, const std::string& folder) {
  auto* zip = new ZipArchive();
  bool ok = zip->UnzipOpenFile(zipPath);
  // The call stands left of &&, so it runs even after a failed open, and a failure in either step
  // makes the result false.
  ok = zip->UnzipFileTo(folder, true) && ok;
  zip->UnzipCloseFile();
  zip->release();
  return ok;
}

void QNDFileSaverAdapter::RemoveFromBackupFlag(const std::string&) {}

bool QNDFileSaverAdapter::SaveFileContentToDocuments(const std::string& fileName, const std::string& text) {
  bool found = false;
  // found separates a missing Java method from one that ran. When it is missing, the read-back is
  // skipped, since an old file with the same text would look like a successful save.
  shell::callStaticMethod(kJavaClass, "SaveFileContentToDocuments", kTwoTexts, {fileName, text}, &found);
  if (!found) return false;
  // The Java side reports nothing: check that the file now holds the text.
  std::string documents = GetFilePathInDocuments("");
  std::string stored, error;
  // The empty-folder test comes first because fileName alone would be looked up somewhere other
  // than the documents folder. Comparing the whole text also catches a write that was cut short.
  if (documents.empty() || !shell::readWholeFile(documents + fileName, &stored, &error) || stored != text) {
    engine::log("[QNDFileSaverAdapter] saving %s in the documents folder failed", fileName.c_str());
    return false;
  }
  return true;
}

void QNDFileSaverAdapter::AppendContentToFileInDocuments(const std::string& fileName,
                                                         const std::string& text) {
  // Unlike saving, nothing is read back here, so the caller gets no sign of a failed append.
  callJava("AppendFileContentToDocuments", kTwoTexts, {fileName, text});
}

void QNDFileSaverAdapter::SaveFileContentFromURL(const std::string& first, const std::string& second) {
  callJava("SaveFileContentFromURL", kTwoTexts, {first, second});
}

bool QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(const std::string& fileName) {
  return shell::callStaticBooleanMethod(kJavaClass, "SaveFileToDocumentsFromDownloads", "(" + kS + ")Z",
                                        {fileName});
}

void QNDFileSaverAdapter::CreateFolderInPath(const std::string& path) {
  callJava("CreateFolderInPath", kOneText, {path});
}

void QNDFileSaverAdapter::CopyFromAssets(const std::string& name) {
  callJava("CopyFromAssets", kOneText, {name});
}

void QNDFileSaverAdapter::CopyFromAssets(const std::string& name, const std::string& relativePath) {
  // The signature with two strings is what selects the two-argument Java overload; the name is the
  // same as above.
  callJava("CopyFromAssets", kTwoTexts, {name, relativePath});
}

void QNDFileSaverAdapter::RemoveFileInDocuments(const std::string& path) {
  callJava("RemoveFileInDocuments", kOneText, {path});
}

std::string QNDFileSaverAdapter::GetUserAgent() {
  return shell::callStaticStringMethod(kJavaClass, "getUserAgent", "()" + kS);
}

void QNDFileSaverAdapter::TestFunction() { callJava("testFunction", "()V", {}); }

}  // namespace quandor
