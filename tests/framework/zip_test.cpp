/*
 * Builds small zip files with minizip in temporary folders, unpacks them through ZipArchive and
 * compares the files on disk, the result and the log. makeZip writes names unchecked, so hostile
 * or odd paths reach the unpacker as they are, and extract runs the open, unpack, close and
 * release sequence. The cases share one rule: a bad entry turns the result false, but the sound
 * entries around it are still written.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/ZipArchive.h"

namespace fs = std::filesystem;
using quandor::ZipArchive;
using testsupport::LogCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

struct Entry {
  std::string name;
  std::string data;
  int method = Z_DEFLATED;  // 0 stores the bytes as they are
};

// Writes a zip holding entries, with their names exactly as given.
void makeZip(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // A failed ASSERT leaves only this helper, which is why it returns void; the calling test goes
  // on.
  ASSERT_NE(zf, nullptr);
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
                                    e.method ? Z_DEFAULT_COMPRESSION : 0, 0),
              ZIP_OK);
    // An entry without data is still opened and closed, which gives a folder entry or an empty
    // file.
    if (!e.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// Opens, unpacks with overwrite and closes, as the file adapter does.
bool extract(const std::string& zip, const std::string& folder, bool overwrite = true) {
  ZipArchive* archive = new ZipArchive();
  // A failed open skips the unpacking, but the close below still runs and is expected to succeed
  // with nothing open.
  bool ok = archive->UnzipOpenFile(zip) && archive->UnzipFileTo(folder, overwrite);
  EXPECT_TRUE(archive->UnzipCloseFile());
  archive->release();
  return ok;
}

// Every regular file below root, as paths relative to root.
std::vector<std::string> filesBelow(const std::string& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, so the list is sorted to compare with a literal one.
  // Folders are left out.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(ZipArchive, UnpacksNestedFoldersAndBackslashNames) {
  TempDir tmp;
  std::string big(100000, 'x');
  // The folder entry "img/" counts as one of the five. The target out/room does not exist yet
  // either, so unpacking has to make it.
  makeZip(tmp.file("b.zip"), {{"img/", ""},
                              {"img/a.png", "PNG-A"},
                              {"img/sub/deep/b.txt", big},  // parents without folder entries
                              {"snd\\c.ogg", "OGG", 0},
                              {"empty.txt", ""}});
  LogCapture log;
  EXPECT_TRUE(extract(tmp.file("b.zip"), tmp.file("out/room")));
  EXPECT_TRUE(log.contains("[ZipArchive] 5 entries in the zip file"));
  EXPECT_EQ(readFile(tmp.file("out/room/img/a.png")), "PNG-A");
  EXPECT_EQ(readFile(tmp.file("out/room/img/sub/deep/b.txt")), big);
  EXPECT_EQ(readFile(tmp.file("out/room/snd/c.ogg")), "OGG");
  EXPECT_TRUE(fs::is_regular_file(tmp.file("out/room/empty.txt")));
}

TEST(ZipArchive, OverwriteDecidesWhetherExistingFilesAreReplaced) {
  TempDir tmp;
  makeZip(tmp.file("b.zip"), {{"a.txt", "new"}, {"b.txt", "fresh"}});
  fs::create_directories(tmp.file("out"));
  // Longer than the new content, so a replacement that did not cut the file would leave a tail
  // behind "new".
  writeFile(tmp.file("out/a.txt"), "old and longer");

  // Keeping an existing file is no failure: the result stays true and the absent b.txt is still
  // written.
  EXPECT_TRUE(extract(tmp.file("b.zip"), tmp.file("out"), false));
  EXPECT_EQ(readFile(tmp.file("out/a.txt")), "old and longer");
  EXPECT_EQ(readFile(tmp.file("out/b.txt")), "fresh");

  writeFile(tmp.file("out/b.txt"), "changed");
  EXPECT_TRUE(extract(tmp.file("b.zip"), tmp.file("out"), true));
  EXPECT_EQ(readFile(tmp.file("out/a.txt")), "new");
  EXPECT_EQ(readFile(tmp.file("out/b.txt")), "fresh");
}

// Names that would leave the target folder are never written; the rest of the
// archive still unpacks, and the result reports that the archive did not
// unpack whole.
TEST(ZipArchive, RefusesEntriesThatLeaveTheFolder) {
  TempDir tmp;
  // Lies in the outer temporary folder, outside each run's own, so it needs the separate existence
  // check below.
  std::string absolute = tmp.file("abs/x.png");
  // Both separators are covered. "img/../../x.png" goes one level down and two up, so it ends one
  // level above the target although it starts with an ordinary folder.
  const std::vector<std::string> names = {
      "../x.png", "img/../../x.png", "..\\x.png", "img\\..\\..\\x.png", "..", "../",
      absolute,   "/x.png",          "\\x.png"};
  for (const std::string& bad : names) {
    SCOPED_TRACE(bad);
    // A new folder for each name, so the listing below cannot pick up files from an earlier case.
    TempDir run;
    // Two levels deep, so a file that climbed one level out would land in a/, still inside the
    // run's folder where filesBelow finds it.
    std::string folder = run.file("a/b");
    // The bad name stands between two good ones; ok2.txt shows that unpacking went on after the
    // refusal.
    makeZip(run.file("b.zip"), {{"ok1.txt", "1"}, {bad, "EVIL"}, {"ok2.txt", "2"}});
    LogCapture log;
    EXPECT_FALSE(extract(run.file("b.zip"), folder));
    EXPECT_TRUE(log.contains("[ZipArchive] Skipped entry outside the folder"));
    // Only the two safe entries exist anywhere in the run's folder.
    EXPECT_EQ(filesBelow(run.path()), (std::vector<std::string>{"a/b/ok1.txt", "a/b/ok2.txt", "b.zip"}));
    EXPECT_FALSE(fs::exists(absolute));
  }
}

TEST(ZipArchive, NamesWithDotsInsideComponentsAreOrdinary) {
  TempDir tmp;
  // Two dots matter only as a whole path component. "a..b" and "..c.png" merely contain them, so a
  // plain search for ".." would refuse too much, and "./" adds nothing to the path.
  makeZip(tmp.file("b.zip"), {{"a..b/..c.png", "1"}, {"./d.png", "2"}});
  EXPECT_TRUE(extract(tmp.file("b.zip"), tmp.file("out")));
  EXPECT_EQ(readFile(tmp.file("out/a..b/..c.png")), "1");
  EXPECT_EQ(readFile(tmp.file("out/d.png")), "2");
}

// A damaged entry makes the unpacking fail and leaves no partial file behind;
// entries that are sound are still written.
TEST(ZipArchive, CorruptEntryFailsAndLeavesNoPartialFile) {
  struct Case {
    const char* what;
    int method;
  };
  for (Case c : {Case{"stored entry with a bad checksum", 0},
                 Case{"deflated entry with a broken stream", Z_DEFLATED}}) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    std::string payload;
    // The changing numbers keep the payload from shrinking to almost nothing when deflated. It
    // begins MARK0, MARK7919, MARK5831, since 2 * 7919 % 10007 is 5831.
    for (int i = 0; i < 20000; ++i) payload += "MARK" + std::to_string(i * 7919 % 10007);
    makeZip(tmp.file("b.zip"),
            {{"good1.txt", "one", 0}, {"bad.bin", payload, c.method}, {"good2.txt", "two", 0}});

    std::string bytes = readFile(tmp.file("b.zip"));
    // Stored data can be searched directly: the first "MARK5" is the third piece, 13 bytes into
    // the payload. Deflated data has no such text, but the other entries hold three bytes each, so
    // the middle of the file falls inside bad.bin.
    std::size_t at = c.method == 0 ? bytes.find("MARK5") : bytes.size() / 2;
    ASSERT_NE(at, std::string::npos);
    // XOR with a nonzero value changes each of the 16 bytes but not the length, so the archive's
    // directory still fits and only the entry's content is wrong.
    for (std::size_t i = at; i < at + 16; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
    writeFile(tmp.file("b.zip"), bytes);

    LogCapture log;
    EXPECT_FALSE(extract(tmp.file("b.zip"), tmp.file("out")));
    EXPECT_FALSE(fs::exists(tmp.file("out/bad.bin")));
    EXPECT_EQ(readFile(tmp.file("out/good1.txt")), "one");
    EXPECT_EQ(readFile(tmp.file("out/good2.txt")), "two");
    EXPECT_TRUE(log.contains("[ZipArchive]"));
  }
}

TEST(ZipArchive, FailuresOutsideTheEntriesAreReported) {
  TempDir tmp;
  writeFile(tmp.file("notazip.zip"), "this is not a zip file at all");
  makeZip(tmp.file("b.zip"), {{"img/a.png", "A"}});
  std::string cut = readFile(tmp.file("b.zip"));
  // A zip keeps its directory at the end, so the first half alone has none and cannot be opened.
  writeFile(tmp.file("cut.zip"), cut.substr(0, cut.size() / 2));

  // One object serves all the failed opens, which shows that a failure leaves nothing open for the
  // later calls.
  ZipArchive* archive = new ZipArchive();
  EXPECT_FALSE(archive->UnzipOpenFile(tmp.file("missing.zip")));
  EXPECT_FALSE(archive->UnzipOpenFile(tmp.file("notazip.zip")));
  EXPECT_FALSE(archive->UnzipOpenFile(tmp.file("cut.zip")));
  {
    LogCapture log;
    EXPECT_FALSE(archive->UnzipFileTo(tmp.file("out"), true));  // nothing open
    EXPECT_TRUE(log.contains("[ZipArchive] Failed"));
  }
  EXPECT_TRUE(archive->UnzipCloseFile());  // none open
  archive->release();

  // A file stands where the entry needs a folder.
  fs::create_directories(tmp.file("out2"));
  // img is now a regular file, so img/a.png has no folder to go into, and out2/img/deeper cannot
  // be created as a target.
  writeFile(tmp.file("out2/img"), "in the way");
  EXPECT_FALSE(extract(tmp.file("b.zip"), tmp.file("out2")));
  // The target folder itself cannot be made.
  EXPECT_FALSE(extract(tmp.file("b.zip"), tmp.file("out2/img/deeper")));
}

TEST(ZipArchive, AnArchiveWithoutEntriesDoesNotCountAsUnpacked) {
  TempDir tmp;
  makeZip(tmp.file("e.zip"), {});
  // extract joins opening and unpacking into one answer, so this fixes the overall result and not
  // which step gives it.
  EXPECT_FALSE(extract(tmp.file("e.zip"), tmp.file("out")));
}
