/*
 * File operations built directly on POSIX calls. Those that change files hold one process-wide
 * mutex from start to end, while reading takes no lock and relies on rename swapping a file in
 * whole. Each reports failure through its bool, and in words when the caller passes an error
 * string.
 */
#include "shell/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/ThreadAnnotations.h"

namespace shell {

namespace {
engine::Mutex& writeMutex() {
  static auto* m = new engine::Mutex;  // never freed: writes may run during exit
  return *m;
}

void fail(std::string* error, const std::string& what, const std::string& path) {
  // Uses errno, so it has to be called before a close or unlink can overwrite it.
  if (error) *error = what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  // write may take only part: if 6000 of 10000 bytes go out, the next round offers the remaining
  // 4000. An interrupted call wrote nothing and is repeated.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in the folder durable.
void syncFolder(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the rename has already happened, so a failure here is not reported.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  // Two writers of the same path would share one temporary file, so the lock covers everything up
  // to the rename.
  engine::MutexLock lock(writeMutex());
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    fail(error, "cannot create", temp);
    return false;
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) fail(error, "cannot write", temp);
  // close runs in either case; testing ok keeps the first error's text.
  if (::close(fd) != 0 && ok) {
    ok = false;
    fail(error, "cannot write", temp);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    fail(error, "cannot replace", path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(path);
  return true;
}

bool appendToFile(const std::string& path, const std::string& bytes, std::string* error) {
  engine::MutexLock lock(writeMutex());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    fail(error, "cannot open", path);
    return false;
  }
  // A failure midway leaves the bytes already appended in the file.
  bool ok = writeAll(fd, bytes);
  if (!ok) fail(error, "cannot write", path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    fail(error, "cannot write", path);
  }
  return ok;
}

bool readWholeFile(const std::string& path, std::string* out, std::string* error) {
  out->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(error, "cannot open", path);
    return false;
  }
  struct stat st;
  // Opening a folder read-only succeeds, so the type is checked here. errno may not be set, hence
  // a text without it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a file: " + path;
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(error, "cannot read", path);
      // Drops the part already read, so a failed read cannot pass for a short file.
      out->clear();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool moveFile(const std::string& from, const std::string& to, std::string* error) {
  engine::MutexLock lock(writeMutex());
  // rename works only within one file system; across two it fails and the source stays where it
  // was.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    fail(error, "cannot move " + from + " to", to);
    return false;
  }
  syncFolder(to);
  return true;
}

}  // namespace shell
