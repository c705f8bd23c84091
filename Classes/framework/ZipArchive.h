// Unpacks a downloaded zip file (room bundle, custom assets, offer resources)
// into a folder.
//
// One thread at a time may use an archive (it holds one open file). Entries
// are written with their archive paths below the target folder; an entry
// whose path would leave the folder is never written.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/String.h"

namespace quandor {

class ZipArchive : public engine::Object {
 public:
  ZipArchive() = default;
  ~ZipArchive() override;  // closes the zip file if still open

  // Opens the zip file at path (closing one already open). True on success;
  // then logs "[ZipArchive] <n> entries in the zip file".
  bool UnzipOpenFile(const std::string& path);

  // Unpacks every entry, in archive order, below folder (created with its
  // parents). Backslashes in entry names count as "/". A name ending in "/"
  // makes a folder; any other makes a file, written unless it already exists
  // and overwrite is false. True only when every entry was written whole and
  // its checksum matched. False, with a "[ZipArchive]" log line, when no
  // archive is open, the archive holds no entries or is damaged, an entry
  // cannot be opened, read, checked or written, a folder cannot be made, or an
  // entry's name holds a ".." component or starts with "/" (such an entry is
  // skipped and the rest still unpack). A file that failed part-way is
  // removed; files written before stay.
  bool UnzipFileTo(const std::string& folder, bool overwrite);

  // Drops the password and closes the zip file. True when it closed cleanly or
  // none was open.
  bool UnzipCloseFile();

  // True when a relative name ("/" as separator) stays below the folder it is
  // joined to: not empty, no leading "/", no ".." component.
  static bool StaysInsideFolder(const std::string& name);

 private:
  void* zip_ = nullptr;                 // the open minizip handle, or none
  engine::String* password_ = nullptr;  // never set: entries open without a password
};

}  // namespace quandor
