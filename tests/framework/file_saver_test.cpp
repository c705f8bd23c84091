// Files in the package and the documents folder, over the desktop file saver
// with a temporary documents folder and the test package.
#include "framework/QNDFileSaverAdapter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "engine/AutoreleasePool.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace fs = std::filesystem;
using quandor::QNDFileSaverAdapter;
using shell::JavaArgs;
using shell::JavaRegistry;
using shell::JavaValue;
using testsupport::readFile;

namespace {

// Runs the file saver adapter against a registry that stands in for the Java side and records the
// calls made to it. Absolute paths are looked up on disk and relative ones in the application
// package, while saves, copies and downloads go through registered Java methods into the documents
// folder. The fixture gives each test a fresh temporary folder, a registered desktop file saver
// and the test package. The registry, the package path and the remembered documents path are
// global, so they are reset around each test. Some tests empty or alter the registry to imitate a
// Java side that is absent or does nothing.
const std::string S = "Ljava/lang/String;";

// Reads the unpacked source of a packaged asset, so that bytes taken from the package can be
// compared with the file on disk.
std::string fixture(const std::string& name) {
  return readFile(testsupport::sourceDir() + "/tests/fixtures/package/assets/" + name);
}

class FileSaverAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::useJavaRegistry();
    JavaRegistry::clear();
    JavaRegistry::clearCalls();
    // A documents path remembered from an earlier test would point into that test's temporary
    // folder.
    QNDFileSaverAdapter::ForgetDocumentsPath();
    // The trailing slash is required, because the adapter appends the file name directly to this
    // path.
    docs_ = dir_.path() + "/files/";
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
    shell::setPackagePath(QND_TEST_PACKAGE);
  }
  void TearDown() override {
    JavaRegistry::clear();
    QNDFileSaverAdapter::ForgetDocumentsPath();
    shell::setPackagePath("");
    // Releases the autoreleased objects a test left in the pool, so they do not pile up across
    // tests.
    engine::AutoreleasePool::instance().drain();
  }
  testsupport::TempDir dir_;
  std::string docs_;
};

TEST_F(FileSaverAdapter, DocumentsPathIsAskedOnceAndJoinedWithoutSeparator) {
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInDocuments("Assets/Rooms/a.png"), docs_ + "Assets/Rooms/a.png");
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInDocuments(""), docs_);
  auto asked = JavaRegistry::callsOf(QNDFileSaverAdapter::kJavaClass, "getFilePathInDocuments");
  // Two paths were requested but Java was asked once: the folder is fetched with an empty name,
  // remembered, and each name is then joined to it natively.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].args, (JavaArgs{""}));
  EXPECT_EQ(asked[0].signature, "(" + S + ")" + S);
}

TEST_F(FileSaverAdapter, DocumentsPathIsAskedAgainWhileUnknown) {
  // With no Java method to answer, the folder stays unknown and the bare name comes back. That
  // failure must not be remembered: the count of 3 below is two unanswered calls plus the one that
  // succeeds after registration.
  JavaRegistry::clear();
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInDocuments("x.json"), "x.json");
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInDocuments("x.json"), "x.json");
  ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInDocuments("x.json"), docs_ + "x.json");
  EXPECT_EQ(JavaRegistry::callsOf(QNDFileSaverAdapter::kJavaClass, "getFilePathInDocuments").size(), 3u);
}

TEST_F(FileSaverAdapter, BundlePathJoinsNameAndExtension) {
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInBundle("icon", "png"), "icon.png");
  EXPECT_EQ(QNDFileSaverAdapter::GetFilePathInBundle("Rooms/Sunset/room", "json"), "Rooms/Sunset/room.json");
}

TEST_F(FileSaverAdapter, ExistenceLooksAtDiskOrPackage) {
  testsupport::writeFile(docs_ + "saved.json", "{}");
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"Test_layout_iPhone4.json", true},
      {"Rooms/Sunset/room.json", true},
      {"test_layout_iphone4.json", false},  // letter case counts
      {"Missing_layout_iPhone4.json", false},
      {docs_ + "saved.json", true},
      {docs_ + "absent.json", false},
      {docs_, true},  // a folder
      {dir_.path(), true},
      {"/" + std::string("Test_layout_iPhone4.json"), false},  // absolute: not looked up in the package
  };
  // Streaming the path names the failing row, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(QNDFileSaverAdapter::FileExistAtPath(c.path), c.exists) << c.path;
}

TEST_F(FileSaverAdapter, ContentComesWholeFromDiskOrPackage) {
  // The explicit length of 3 keeps the zero byte; building the string from the literal alone would
  // stop after "a". It shows that content is not handled as a zero-terminated string.
  testsupport::writeFile(docs_ + "saved.txt", std::string("a\0b", 3));
  EXPECT_EQ(QNDFileSaverAdapter::GetFileFileContent(docs_ + "saved.txt"), std::string("a\0b", 3));
  EXPECT_EQ(QNDFileSaverAdapter::GetFileFileContent("notes.txt"), fixture("notes.txt"));
  EXPECT_EQ(QNDFileSaverAdapter::GetFileFileContent("Rooms/Sunset/room.json"),
            fixture("Rooms/Sunset/room.json"));
  // The overload with a second argument returns a container, and for an unreadable file that
  // container is empty rather than null.
  EXPECT_EQ(QNDFileSaverAdapter::GetFileFileContent(docs_ + "x.txt", "y")->count(), 0u);
}

TEST_F(FileSaverAdapter, UnreadableInputGivesEmptyTextAndAClearMessage) {
  std::string whole = readFile(QND_TEST_PACKAGE);
  std::string truncated = dir_.file("truncated.zip");
  // A ZIP archive keeps its directory and end record at the tail, so cutting the last 30 bytes
  // stops it from being opened even though the entries before are whole.
  testsupport::writeFile(truncated, whole.substr(0, whole.size() - 30));
  struct Case {
    std::string package;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {QND_TEST_PACKAGE, docs_ + "absent.json", "cannot read " + docs_ + "absent.json"},
      {QND_TEST_PACKAGE, docs_, "cannot read"},  // a folder is not a file
      {QND_TEST_PACKAGE, "absent.json", "holds no assets/absent.json"},
      {truncated, "notes.txt", "cannot open the application package"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    shell::setPackagePath(c.package);
    // A new capture for each row keeps a message logged by an earlier row from satisfying this
    // one.
    testsupport::LogCapture log;
    EXPECT_EQ(QNDFileSaverAdapter::GetFileFileContent(c.path), "");
    EXPECT_TRUE(log.contains(c.message));
  }
  // A package that cannot be opened makes existence false, with a message.
  testsupport::LogCapture log;
  // This relies on the last row of the table having left the truncated package selected.
  EXPECT_FALSE(QNDFileSaverAdapter::FileExistAtPath("notes.txt"));
  EXPECT_TRUE(log.contains("cannot open the application package"));
}

TEST_F(FileSaverAdapter, SavesAreCheckedByReadingBack) {
  EXPECT_TRUE(QNDFileSaverAdapter::SaveFileContentToDocuments("queue.json", "[\"a\"]"));
  EXPECT_EQ(readFile(docs_ + "queue.json"), "[\"a\"]");
  // Saving empty text counts as success, because the read-back matches what was asked for. It also
  // leaves the file empty for the failure checks below.
  EXPECT_TRUE(QNDFileSaverAdapter::SaveFileContentToDocuments("queue.json", ""));
  EXPECT_EQ(readFile(docs_ + "queue.json"), "");

  // A Java side that accepts the call but writes nothing is not a success.
  JavaRegistry::add(QNDFileSaverAdapter::kJavaClass, "SaveFileContentToDocuments", "(" + S + S + ")V",
                    [](const JavaArgs&) { return JavaValue(); });
  testsupport::LogCapture log;
  // The replaced method leaves the file empty, so reading back gives "" instead of "new" and the
  // save is reported as failed.
  EXPECT_FALSE(QNDFileSaverAdapter::SaveFileContentToDocuments("queue.json", "new"));
  EXPECT_EQ(readFile(docs_ + "queue.json"), "");
  EXPECT_TRUE(log.contains("saving queue.json in the documents folder failed"));
  // Nor is a Java side without the method.
  JavaRegistry::remove(QNDFileSaverAdapter::kJavaClass, "SaveFileContentToDocuments", "(" + S + S + ")V");
  EXPECT_FALSE(QNDFileSaverAdapter::SaveFileContentToDocuments("queue.json", "new"));
}

TEST_F(FileSaverAdapter, JavaOperationsReachTheirMethods) {
  // Emptying the registry lets every operation be observed without touching files; calls are
  // recorded even when no method is registered to take them.
  JavaRegistry::clear();
  JavaRegistry::clearCalls();
  QNDFileSaverAdapter::AppendContentToFileInDocuments("log.txt", "line");
  QNDFileSaverAdapter::SaveFileContentFromURL("http://h/a.json", "a.json");
  QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads("Rooms/b.zip");
  QNDFileSaverAdapter::CreateFolderInPath("/docs/LtemResources");
  QNDFileSaverAdapter::CopyFromAssets("Rooms/r.zip");
  QNDFileSaverAdapter::CopyFromAssets("Rooms/r.zip", "Other/r.zip");
  QNDFileSaverAdapter::RemoveFileInDocuments("Assets/old.png");
  QNDFileSaverAdapter::GetUserAgent();
  QNDFileSaverAdapter::TestFunction();
  struct Expected {
    const char* method;
    std::string signature;
    JavaArgs args;
  };
  // Rows stand in the order of the calls above, since they are compared by index. Signatures use
  // the JNI notation, where V is void and Z is boolean; they are what tells the two CopyFromAssets
  // overloads apart.
  const Expected expected[] = {
      {"AppendFileContentToDocuments", "(" + S + S + ")V", {"log.txt", "line"}},
      {"SaveFileContentFromURL", "(" + S + S + ")V", {"http://h/a.json", "a.json"}},
      {"SaveFileToDocumentsFromDownloads", "(" + S + ")Z", {"Rooms/b.zip"}},
      {"CreateFolderInPath", "(" + S + ")V", {"/docs/LtemResources"}},
      {"CopyFromAssets", "(" + S + ")V", {"Rooms/r.zip"}},
      {"CopyFromAssets", "(" + S + S + ")V", {"Rooms/r.zip", "Other/r.zip"}},
      {"RemoveFileInDocuments", "(" + S + ")V", {"Assets/old.png"}},
      {"getUserAgent", "()" + S, {}},
      {"testFunction", "()V", {}},
  };
  auto calls = JavaRegistry::calls();
  // The size must match before the loop, which indexes the expected table by the number of
  // recorded calls.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(expected[i].method);
    EXPECT_EQ(calls[i].className, QNDFileSaverAdapter::kJavaClass);
    EXPECT_EQ(calls[i].method, expected[i].method);
    EXPECT_EQ(calls[i].signature, expected[i].signature);
    EXPECT_EQ(calls[i].args, expected[i].args);
  }
  // Without a Java side, results are the defaults.
  EXPECT_FALSE(QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads("Rooms/b.zip"));
  EXPECT_EQ(QNDFileSaverAdapter::GetUserAgent(), "");
}

TEST_F(FileSaverAdapter, PackagedAssetsAndDownloadsLandInTheDocumentsFolder) {
  QNDFileSaverAdapter::CopyFromAssets("Rooms/Sunset/room.json");
  EXPECT_EQ(readFile(QNDFileSaverAdapter::GetFilePathInDocuments("Rooms/Sunset/room.json")),
            fixture("Rooms/Sunset/room.json"));
  QNDFileSaverAdapter::CreateFolderInPath(QNDFileSaverAdapter::GetFilePathInDocuments("Download/Rooms"));
  testsupport::writeFile(QNDFileSaverAdapter::GetFilePathInDocuments("Download/Rooms/b.png"), "png");
  // The same relative name is used on both sides: Download/Rooms/b.png is the source and
  // Assets/Rooms/b.png the result.
  EXPECT_TRUE(QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads("Rooms/b.png"));
  EXPECT_TRUE(QNDFileSaverAdapter::FileExistAtPath(
      QNDFileSaverAdapter::GetFilePathInDocuments("Assets/Rooms/b.png")));
  // Removal also works on a folder that still has content, here the one holding Rooms/b.png.
  QNDFileSaverAdapter::RemoveFileInDocuments("Assets");
  EXPECT_FALSE(QNDFileSaverAdapter::FileExistAtPath(QNDFileSaverAdapter::GetFilePathInDocuments("Assets")));
  EXPECT_NE(QNDFileSaverAdapter::GetUserAgent(), "");
}

TEST_F(FileSaverAdapter, ExtractsZipsAndReportsDamage) {
  std::string out = QNDFileSaverAdapter::GetFilePathInDocuments("Unpacked");
  EXPECT_TRUE(QNDFileSaverAdapter::ExtractFilesIn(QND_TEST_PACKAGE, out));
  EXPECT_EQ(readFile(out + "/assets/notes.txt"), fixture("notes.txt"));
  // Again over the files already there: every one is overwritten.
  testsupport::writeFile(out + "/assets/notes.txt", "changed");
  EXPECT_TRUE(QNDFileSaverAdapter::ExtractFilesIn(QND_TEST_PACKAGE, out));
  EXPECT_EQ(readFile(out + "/assets/notes.txt"), fixture("notes.txt"));

  std::string whole = readFile(QND_TEST_PACKAGE);
  std::string truncated = dir_.file("cut.zip");
  // Half of the archive has lost the directory at its end, so extraction must report failure, as
  // it must for an archive that does not exist.
  testsupport::writeFile(truncated, whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(
      QNDFileSaverAdapter::ExtractFilesIn(truncated, QNDFileSaverAdapter::GetFilePathInDocuments("Cut")));
  EXPECT_FALSE(QNDFileSaverAdapter::ExtractFilesIn(dir_.file("absent.zip"), out));
}

}  // namespace
