/*
 * Unpacks a zip file through minizip's cursor-style reader. UnzipOpenFile keeps the handle in
 * zip_, and UnzipFileTo then walks the archive from first entry to last: open the entry, read its
 * name and size, hand it to unpackEntry, close it. unpackEntry settles the target path and
 * copyEntry moves the bytes. A failure inside one entry turns the final result false and the walk
 * goes on, while a failure of the walk itself ends it at once.
 */
#include "framework/ZipArchive.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Log.h"

namespace quandor {

namespace {

constexpr unsigned kBlockSize = 4096;

bool makeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The result comes from looking at the folder afterwards, because create_directories also
  // returns false for a folder that already exists, which counts as success here.
  if (std::filesystem::is_directory(path, ec)) return true;
  engine::log("[ZipArchive] Failed to create folder %s", path.c_str());
  return false;
}

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Copies the open entry into target. False (with a log line) on any read or
// write error, or when the entry's data ends before its recorded size; the
// caller removes the partial file.
bool copyEntry(unzFile zip, FILE* target, uint64_t expectedSize) {
  std::vector<char> block(kBlockSize);
  uint64_t copied = 0;
  for (;;) {
    int n = unzReadCurrentFile(zip, block.data(), kBlockSize);
    if (n < 0) {
      engine::log("[ZipArchive] Failed to reading zip file");
      return false;
    }
    if (n == 0) {
      // A 10000-byte entry can arrive as 4096, 4096 and 1808 bytes and then 0; the sum must equal
      // the recorded size, or the entry counts as cut short.
      if (copied == expectedSize) return true;
      engine::log("[ZipArchive] Failed to reading zip file");
      return false;
    }
    copied += uint64_t(n);
    if (std::fwrite(block.data(), 1, std::size_t(n), target) != std::size_t(n)) {
      engine::log("[ZipArchive] Failed to write file");
      return false;
    }
  }
}

// Unpacks the current entry, which is open. False when it was not written whole.
bool unpackEntry(unzFile zip, const std::string& folder, std::string name, uint64_t size, bool overwrite) {
  // Must run before the check below: with its backslash kept, "..\x" would be one component that
  // differs from "..".
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!ZipArchive::StaysInsideFolder(name)) {
    engine::log("[ZipArchive] Skipped entry outside the folder: %s", name.c_str());
    return false;
  }
  std::string target = folder + "/" + name;
  if (name.back() == '/') return makeFolder(target);

  // An archive may list a file without listing its folder first. For folder "/d" and name
  // "a/b.txt" this makes "/d/a"; the joined path holds at least one "/", so rfind finds one.
  if (!makeFolder(target.substr(0, target.rfind('/')))) return false;
  // A kept file counts as success, and neither its content nor the entry's checksum is compared.
  if (!overwrite && fileExists(target)) return true;
  FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) {
    engine::log("[ZipArchive] Failed to open %s for writing", target.c_str());
    return false;
  }
  bool ok = copyEntry(zip, out, size);
  // fclose writes out buffered data, so a full disk may show up only here. It runs whatever ok
  // says; ok only prevents a second log line.
  if (std::fclose(out) != 0 && ok) {
    engine::log("[ZipArchive] Failed to write file");
    ok = false;
  }
  // minizip reports a checksum mismatch when an entry read to its end is closed, so this close has
  // to follow the full copy.
  if (ok && unzCloseCurrentFile(zip) == UNZ_CRCERROR) {
    // The entry is closed again by the caller; minizip allows that.
    engine::log("[ZipArchive] Checksum mismatch in %s", name.c_str());
    ok = false;
  }
  if (!ok) removeFile(target);
  return ok;
}

}  // namespace

ZipArchive::~ZipArchive() { UnzipCloseFile(); }

bool ZipArchive::StaysInsideFolder(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  std::size_t start = 0;
  // Whole components are compared: "a/../b" is refused at its second one, while "a..b" passes.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool ZipArchive::UnzipOpenFile(const std::string& path) {
  UnzipCloseFile();
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return false;
  zip_ = zip;
  unz_global_info64 info;
  if (unzGetGlobalInfo64(zip, &info) == UNZ_OK)
    engine::log("[ZipArchive] %d entries in the zip file", int(info.number_entry));
  return true;
}

bool ZipArchive::UnzipFileTo(const std::string& folder, bool overwrite) {
  unzFile zip = static_cast<unzFile>(zip_);
  if (!makeFolder(folder)) return false;
  if (!zip || unzGoToFirstFile(zip) != UNZ_OK) {
    engine::log("[ZipArchive] Failed");
    return false;
  }
  bool ok = true;
  for (;;) {
    int ret = unzOpenCurrentFile(zip);
    if (ret != UNZ_OK) {
      engine::log("[ZipArchive] Error occurs, Error: %d", ret);
      return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      engine::log("[ZipArchive] Error occurs while getting file info");
      unzCloseCurrentFile(zip);
      return false;
    }
    // The first query gives the name's length, the second fills the buffer; the extra byte keeps
    // the name terminated.
    std::vector<char> name(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      engine::log("[ZipArchive] Error occurs while getting file info");
      unzCloseCurrentFile(zip);
      return false;
    }
    if (!unpackEntry(zip, folder, std::string(name.data()), info.uncompressed_size, overwrite)) ok = false;
    unzCloseCurrentFile(zip);

    ret = unzGoToNextFile(zip);
    if (ret == UNZ_END_OF_LIST_OF_FILE) break;
    if (ret != UNZ_OK) {
      engine::log("[ZipArchive] Error occurs, Error: %d", ret);
      return false;
    }
  }
  return ok;
}

bool ZipArchive::UnzipCloseFile() {
  engine::safeRelease(password_);
  password_ = nullptr;
  if (!zip_) return true;
  int ret = unzClose(static_cast<unzFile>(zip_));
  // Cleared so that a later close, such as the destructor's, finds nothing left to close.
  zip_ = nullptr;
  return ret == UNZ_OK;
}

}  // namespace quandor
