// The desktop file saver over a temporary documents folder, and the package
// reader it copies assets from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace fs = std::filesystem;
using testsupport::readFile;

namespace {

// JNI descriptor of a Java string. Signatures are built by joining it: "(" + S + S + ")V" takes
// two strings and returns nothing.
const std::string S = "Ljava/lang/String;";
const char* const kCls = shell::kFileSaverClass;

// Writes a file, making its folders first.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // A fatal assertion here only leaves this helper; the calling test carries on.
  ASSERT_TRUE(testsupport::writeFile(path, bytes)) << path;
}

// Runs a void method and checks only that one is registered under this exact name and signature.
// It says nothing about whether the operation worked, so tests look at the files or the log
// afterwards.
void call(const std::string& method, const std::string& signature, shell::JavaArgs args) {
  bool found = false;
  shell::callStaticMethod(kCls, method, signature, args, &found);
  EXPECT_TRUE(found) << method << signature;
}

class DesktopFileSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::useJavaRegistry();
    // The documents folder sits one level below the temporary folder, which leaves room beside it
    // for files that the saver must not reach.
    docs_ = dir_.path() + "/Documents";
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_, "TestAgent/1.0"));
    shell::setPackagePath(QND_TEST_PACKAGE);
  }
  // The registration and the package path are process-wide, so both are dropped before another
  // test starts.
  void TearDown() override {
    shell::unregisterDesktopFileSaver();
    shell::setPackagePath("");
  }
  std::string doc(const std::string& name) const { return docs_ + "/" + name; }

  testsupport::TempDir dir_;
  std::string docs_;
};

TEST_F(DesktopFileSaver, DocumentsPathEndsWithASeparator) {
  EXPECT_TRUE(fs::is_directory(docs_));
  // An empty name gives the folder itself with its trailing separator, ready for a file name to be
  // appended.
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "getFilePathInDocuments", "(" + S + ")" + S, {""}),
            docs_ + "/");
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "getUserAgent", "()" + S), "TestAgent/1.0");
}

TEST_F(DesktopFileSaver, SavesReplaceAndAppendsExtend) {
  call("SaveFileContentToDocuments", "(" + S + S + ")V", {"queue/events.json", "[1,2]"});
  EXPECT_EQ(readFile(doc("queue/events.json")), "[1,2]");
  call("SaveFileContentToDocuments", "(" + S + S + ")V", {"queue/events.json", "[]"});
  EXPECT_EQ(readFile(doc("queue/events.json")), "[]");
  // A save goes through a ".tmp" sibling, which must be gone once the save has succeeded.
  EXPECT_FALSE(fs::exists(doc("queue/events.json.tmp")));
  call("AppendFileContentToDocuments", "(" + S + S + ")V", {"queue/events.json", "+more"});
  EXPECT_EQ(readFile(doc("queue/events.json")), "[]+more");
  // An absolute path inside the folder is the same file.
  call("SaveFileContentToDocuments", "(" + S + S + ")V", {doc("abs.txt"), "A"});
  EXPECT_EQ(readFile(doc("abs.txt")), "A");
  // Reads by relative name what was saved by absolute path, showing that both forms resolve to one
  // file.
  EXPECT_EQ(shell::callStaticStringMethod(kCls, "getFileContents", "(" + S + ")" + S, {"abs.txt"}), "A");
}

TEST_F(DesktopFileSaver, FailedSaveKeepsTheOldFile) {
  writeFile(doc("settings.json"), "{\"old\":1}");
  // The temporary file's place is taken by a folder: the write cannot start.
  fs::create_directories(doc("settings.json.tmp"));
  testsupport::LogCapture log;
  call("SaveFileContentToDocuments", "(" + S + S + ")V", {"settings.json", "{\"new\":1}"});
  EXPECT_EQ(readFile(doc("settings.json")), "{\"old\":1}");
  // The method returns nothing, so the log is where the failure shows.
  EXPECT_TRUE(log.contains("[QNDFileSaver] SaveFileContentToDocuments"));
}

TEST_F(DesktopFileSaver, DownloadsMoveIntoAssets) {
  writeFile(doc("Download/Rooms/r1/bundle.zip"), "zipbytes");
  // The name is relative to both folders: "Rooms/r1/bundle.zip" goes from Download to Assets with
  // its subfolders, which the call has to create.
  EXPECT_TRUE(shell::callStaticBooleanMethod(kCls, "SaveFileToDocumentsFromDownloads", "(" + S + ")Z",
                                             {"Rooms/r1/bundle.zip"}));
  EXPECT_EQ(readFile(doc("Assets/Rooms/r1/bundle.zip")), "zipbytes");
  EXPECT_FALSE(fs::exists(doc("Download/Rooms/r1/bundle.zip")));
  // Nothing downloaded under that name: false, nothing made.
  EXPECT_FALSE(shell::callStaticBooleanMethod(kCls, "SaveFileToDocumentsFromDownloads", "(" + S + ")Z",
                                              {"Rooms/r1/bundle.zip"}));
  // A move replaces what was installed before.
  writeFile(doc("Download/icon.png"), "new");
  writeFile(doc("Assets/icon.png"), "old");
  EXPECT_TRUE(
      shell::callStaticBooleanMethod(kCls, "SaveFileToDocumentsFromDownloads", "(" + S + ")Z", {"icon.png"}));
  EXPECT_EQ(readFile(doc("Assets/icon.png")), "new");
}

TEST_F(DesktopFileSaver, FoldersAreCreatedAndRemoved) {
  call("CreateFolderInPath", "(" + S + ")V", {doc("LtemResources/a/b")});
  EXPECT_TRUE(fs::is_directory(doc("LtemResources/a/b")));
  writeFile(doc("LtemResources/a/b/c.png"), "x");
  // Removal is recursive: the folder still holds a/b/c.png at this point.
  call("RemoveFileInDocuments", "(" + S + ")V", {"LtemResources"});
  EXPECT_FALSE(fs::exists(doc("LtemResources")));
  writeFile(doc("one.txt"), "1");
  call("RemoveFileInDocuments", "(" + S + ")V", {"one.txt"});
  EXPECT_FALSE(fs::exists(doc("one.txt")));
  // The documents folder itself is never removed.
  writeFile(doc("keep.txt"), "k");
  // The empty name and the folder's own absolute path both resolve to the documents folder, and
  // keep.txt shows whether either call emptied it.
  call("RemoveFileInDocuments", "(" + S + ")V", {""});
  call("RemoveFileInDocuments", "(" + S + ")V", {docs_});
  EXPECT_EQ(readFile(doc("keep.txt")), "k");
}

TEST_F(DesktopFileSaver, PathsCannotLeaveTheDocumentsFolder) {
  // This file is a sibling of Documents, so "../outside.txt" names it exactly. Its content reveals
  // any write, append or removal that got out.
  writeFile(dir_.file("outside.txt"), "safe");
  testsupport::LogCapture log;
  struct Case {
    std::string method, signature;
    shell::JavaArgs args;
  };
  // Covers relative, absolute and disguised escapes. In "a/../../outside.txt" the first ".." only
  // cancels "a" and the second one leaves the folder, so checking how the path begins would not be
  // enough.
  const Case cases[] = {
      {"SaveFileContentToDocuments", "(" + S + S + ")V", {"../outside.txt", "bad"}},
      {"SaveFileContentToDocuments", "(" + S + S + ")V", {dir_.file("outside.txt"), "bad"}},
      {"SaveFileContentToDocuments", "(" + S + S + ")V", {"a/../../outside.txt", "bad"}},
      {"AppendFileContentToDocuments", "(" + S + S + ")V", {"../outside.txt", "bad"}},
      {"RemoveFileInDocuments", "(" + S + ")V", {"../outside.txt"}},
      {"RemoveFileInDocuments", "(" + S + ")V", {dir_.file("outside.txt")}},
      {"CopyFromAssets", "(" + S + S + ")V", {"notes.txt", "../outside.txt"}},
      {"CreateFolderInPath", "(" + S + ")V", {dir_.file("made")}},
  };
  // A refused path still counts as a found method, so the check inside call() holds for each case.
  for (const Case& c : cases) call(c.method, c.signature, c.args);
  // Two steps up are needed because downloads start one level deeper: the first leaves Download,
  // the second leaves Documents.
  EXPECT_FALSE(shell::callStaticBooleanMethod(kCls, "SaveFileToDocumentsFromDownloads", "(" + S + ")Z",
                                              {"../../outside.txt"}));
  EXPECT_EQ(readFile(dir_.file("outside.txt")), "safe");
  EXPECT_FALSE(fs::exists(dir_.file("made")));
  EXPECT_TRUE(log.contains("outside the documents folder"));
  EXPECT_TRUE(log.contains("leaves the documents folder"));
}

TEST_F(DesktopFileSaver, CopiesPackagedAssets) {
  // With one argument the asset name also serves as the destination below the documents folder;
  // the two-argument form names the destination separately.
  call("CopyFromAssets", "(" + S + ")V", {"Rooms/Sunset/room.json"});
  EXPECT_EQ(readFile(doc("Rooms/Sunset/room.json")),
            readFile(testsupport::sourceDir() + "/tests/fixtures/package/assets/Rooms/Sunset/room.json"));
  call("CopyFromAssets", "(" + S + S + ")V", {"notes.txt", "copied/notes.txt"});
  EXPECT_EQ(readFile(doc("copied/notes.txt")),
            readFile(testsupport::sourceDir() + "/tests/fixtures/package/assets/notes.txt"));
  testsupport::LogCapture log;
  call("CopyFromAssets", "(" + S + ")V", {"missing.png"});
  // A missing asset must not leave even an empty file behind.
  EXPECT_FALSE(fs::exists(doc("missing.png")));
  EXPECT_TRUE(log.contains("holds no assets/missing.png"));
}

// The package reader on a good, a truncated and a damaged package.
class Package : public ::testing::Test {
 protected:
  void TearDown() override { shell::setPackagePath(""); }
  static std::string bytes() { return readFile(QND_TEST_PACKAGE); }
  testsupport::TempDir dir_;
};

TEST_F(Package, FindsAndReadsAssetsByExactName) {
  shell::setPackagePath(QND_TEST_PACKAGE);
  struct Case {
    const char* name;
    bool present;
  };
  // Names are relative to the package's assets folder and must match in case. A leading slash or a
  // repeated "assets/" therefore misses, although notes.txt itself is present.
  const Case cases[] = {
      {"Test_layout_iPhone4.json", true},
      {"Rooms/Sunset/room.json", true},
      {"notes.txt", true},
      {"test_layout_iphone4.json", false},
      {"Rooms/sunset/room.json", false},
      {"assets/notes.txt", false},
      {"/notes.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell::packageHasAsset(c.name), c.present);
    // The preset text proves that a failed read clears the output instead of leaving the caller's
    // old content.
    std::string out = "stale", error;
    EXPECT_EQ(shell::readPackageAsset(c.name, &out, &error), c.present);
    if (c.present) {
      EXPECT_EQ(out, readFile(testsupport::sourceDir() + "/tests/fixtures/package/assets/" + c.name));
    } else {
      EXPECT_EQ(out, "");
      EXPECT_NE(error, "");
    }
  }
}

TEST_F(Package, BadPackagesGiveClearErrors) {
  std::string whole = bytes();
  // Guards the edits below: an unreadable package would come back empty, and halving it would
  // prove nothing.
  ASSERT_GT(whole.size(), 1000u);
  // Cut in half: the central directory is gone, the archive does not open.
  std::string truncated = dir_.file("truncated.zip");
  writeFile(truncated, whole.substr(0, whole.size() / 2));
  // One byte of notes.txt's stored data changed: the entry fails its check.
  std::string damaged = dir_.file("damaged.zip");
  std::string flipped = whole;
  // The first match is the name in the entry's local header, since a zip archive puts its central
  // directory after the entries.
  std::size_t name = flipped.find("assets/notes.txt");
  ASSERT_NE(name, std::string::npos);
  // A zip local header has 30 fixed bytes before the name, so stepping back 30 gives its start.
  std::size_t header = name - 30;
  // The extra field's length is a little-endian 16-bit value at offset 28: bytes 1C 00 give 28.
  // The unsigned casts keep bytes from 80 hex upwards from being sign-extended.
  std::size_t extra = static_cast<unsigned char>(flipped[header + 28]) |
                      (static_cast<unsigned char>(flipped[header + 29]) << 8);
  // The data follows the name and the extra field. The name has 16 characters, so an extra length
  // of 28 puts the data 44 bytes after the name's start.
  std::size_t data = name + std::string("assets/notes.txt").size() + extra;
  // XOR with a nonzero value is certain to change the byte. The entry needs at least 41 stored
  // bytes, or the change would land outside its data.
  flipped[data + 40] = static_cast<char>(flipped[data + 40] ^ 0x5A);
  writeFile(damaged, flipped);

  struct Case {
    std::string package;
    std::string asset;
    const char* error;
  };
  const Case cases[] = {
      {"", "notes.txt", "no application package is set"},
      {dir_.file("absent.zip"), "notes.txt", "cannot open the application package"},
      {truncated, "notes.txt", "cannot open the application package"},
      {damaged, "notes.txt", "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    // Switching the path between cases must take full effect, with nothing kept from the package
    // opened before.
    shell::setPackagePath(c.package);
    std::string out, error;
    EXPECT_FALSE(shell::readPackageAsset(c.asset, &out, &error));
    EXPECT_EQ(out, "");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The damaged package's other entries still read.
  shell::setPackagePath(damaged);
  std::string out;
  EXPECT_TRUE(shell::readPackageAsset("Rooms/Sunset/room.json", &out));
}

TEST(DesktopDocumentsDir, FollowsTheUsersDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  // A non-fatal check, so the environment is restored below even when it fails.
  EXPECT_EQ(shell::desktopDocumentsDir(), "/data/home/harlowtidebingo/files");
  // An unset variable is removed again rather than set to empty, because the two states differ for
  // later readers.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
