/*
 * Downloads one URL to one file on a detached worker thread, optionally continuing a partial file.
 * StartDownload stores path and URL and starts the worker, which opens the file, runs a blocking
 * libcurl transfer, judges the result by status and length, then reports to the delegate and
 * cleans up. During the transfer libcurl calls ReadHeader, WriteBlock and Progress, which share
 * one Transfer record. mutex_ guards the path, URL, file and handle, and delegateMutex_ guards the
 * delegate. Other threads steer a running transfer through flags, not by touching the curl handle.
 */
#include "framework/RemoteDownloader.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/ThreadAnnotations.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDCurl.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

namespace {

using FrameworkNotifications::kRemoveUnwantedObjects;

// The text after the last "." of the path's last component ("" when none).
std::string extensionOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  // A dot inside a directory name does not count: "a.b/file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

// Gives -1 when the file cannot be examined, which keeps a missing file distinct from an empty one
// (0).
long long fileLength(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Takes an explicit length because libcurl does not end header data with a NUL.
bool startsWithNoCase(const char* text, std::size_t length, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return length >= n && strncasecmp(text, prefix, n) == 0;
}

// Where the transfer starts: the existing file's length when resuming, else 0.
long resumeOffset(const std::string& path, bool resume) {
  if (!resume) return 0;
  long long length = fileLength(path);
  if (length < 0) return 0;
  std::printf("st.st_size:[%lld]\n", length);
  return long(length);
}

}  // namespace

// What the callbacks of one transfer share. Lives on the worker's stack.
struct RemoteDownloader::Transfer {
  // Not retained here; the worker's reference from StartDownload keeps the object alive for the
  // whole transfer.
  RemoteDownloader* self;
  CURL* handle;
  long offset;            // file length before the transfer; the range asked for starts here
  std::string extension;  // must appear in the Content-Type
  bool decided = false;   // the first body block has been judged
  bool accepted = false;  // the body is the file's: write it
  bool pauseApplied = false;
  // Content-Range of the latest response: "bytes <start>-<end>/<total>" or "bytes */<total>".
  long long rangeStart = -1;
  long long rangeTotal = -1;
  // The outcome, once the transfer ended.
  CURLcode code = CURLE_OK;
  long status = 0;
  curl_off_t announced = -1;  // the body length the response announced
  long long length = -1;      // the file's length afterwards
};

RemoteDownloader::RemoteDownloader(RemoteDownloaderResponse* delegate) : delegate_(delegate) {}

// Needs no lock: a running worker holds a reference, so the last one can only go once no transfer
// uses these members.
RemoteDownloader::~RemoteDownloader() {
  if (file_) std::fclose(file_);
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

long RemoteDownloader::getFileSize() const { return fileSize_; }
void RemoteDownloader::setFileSize(long size) { fileSize_ = size; }
bool RemoteDownloader::getResumeDownload() const { return resume_; }
void RemoteDownloader::setResumeDownload(bool resume) { resume_ = resume; }
float RemoteDownloader::getProgress() const { return progress_; }
void RemoteDownloader::setProgress(float progress) { progress_ = progress; }

std::string RemoteDownloader::getFilePath() const {
  engine::MutexLock lock(mutex_);
  return filePath_;
}
void RemoteDownloader::setFilePath(const std::string& path) {
  engine::MutexLock lock(mutex_);
  filePath_ = path;
}
std::string RemoteDownloader::getFileURL() const {
  engine::MutexLock lock(mutex_);
  return fileURL_;
}
void RemoteDownloader::setFileURL(const std::string& url) {
  engine::MutexLock lock(mutex_);
  fileURL_ = url;
}

RemoteDownloaderResponse* RemoteDownloader::getResponseDelegate() const {
  engine::MutexLock lock(delegateMutex_);
  return delegate_;
}
void RemoteDownloader::setResponseDelegate(RemoteDownloaderResponse* delegate) {
  engine::MutexLock lock(delegateMutex_);
  delegate_ = delegate;
}

void RemoteDownloader::StartDownload(const std::string& url, const std::string& path, bool cacheBust) {
  setFilePath(path);
  std::string full = url;
  if (cacheBust) {
    // Extends an existing query instead of starting a second one: "a?x=1" becomes
    // "a?x=1&t=1700000000", while "a" becomes "a?t=1700000000".
    full += url.find('?') == std::string::npos ? "?t=" : "&t=";
    full += std::to_string(engine::clock().unixTime());
  }
  setFileURL(full);
  // Taken before the thread starts, since the caller may drop its own reference as soon as this
  // method returns.
  retain();  // the worker's reference, dropped when it ends
  std::thread([this] { DownloadAssetFromURL(); }).detach();
}

// Only sets a flag. A curl handle must not be used from two threads at once, so Progress applies
// the change on the worker's thread.
void RemoteDownloader::PauseDownload() {
  if (running_) pauseWanted_ = true;
}

void RemoteDownloader::ResumeDownload() {
  if (running_) pauseWanted_ = false;
}

// Closes the file rather than just flushing it. If this happens during a transfer, WriteBlock
// finds file_ null and returns 0, which makes libcurl stop.
void RemoteDownloader::Flush() {
  engine::MutexLock lock(mutex_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void RemoteDownloader::CleanUp() {
  engine::MutexLock lock(mutex_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // While running_ is true the worker may be inside curl_easy_perform with this handle, so freeing
  // it is left to the CleanUp call at the worker's end.
  if (handle_ && !running_) {
    curl_easy_cleanup(static_cast<CURL*>(handle_));
    handle_ = nullptr;
  }
}

std::size_t RemoteDownloader::ReadHeader(char* data, std::size_t size, std::size_t count, void* transfer) {
  Transfer* t = static_cast<Transfer*>(transfer);
  std::size_t length = size * count;
  if (startsWithNoCase(data, length, "HTTP/")) {  // a new response (after a redirect)
    // Forgets the range of the previous response, so a value sent along with a redirect is not
    // taken for the final answer's.
    t->rangeStart = t->rangeTotal = -1;
  } else if (startsWithNoCase(data, length, "Content-Range:")) {
    std::string value(data + 14, length - 14);
    std::size_t unit = value.find("bytes");
    std::size_t slash = value.find('/');
    if (unit != std::string::npos && slash != std::string::npos) {
      const char* range = value.c_str() + unit + 5;
      while (*range == ' ') ++range;
      if (*range != '*') t->rangeStart = std::strtoll(range, nullptr, 10);
      if (value[slash + 1] != '*') t->rangeTotal = std::strtoll(value.c_str() + slash + 1, nullptr, 10);
    }
  }
  // libcurl aborts the transfer unless the full length is returned, so header lines of no interest
  // are acknowledged too.
  return length;
}

std::size_t RemoteDownloader::WriteBlock(char* data, std::size_t size, std::size_t count, void* transfer) {
  Transfer* t = static_cast<Transfer*>(transfer);
  RemoteDownloader* self = t->self;
  std::size_t length = size * count;
  // Judged once, at the first body block, when the response headers are already in. Later blocks
  // reuse the verdict.
  if (!t->decided) {
    t->decided = true;
    long status = QNDCurl::ResponseStatus(t->handle);
    char* type = nullptr;
    curl_easy_getinfo(t->handle, CURLINFO_CONTENT_TYPE, &type);
    // The file's extension has to occur in the Content-Type, as "png" does in "image/png". A
    // response without that header is refused, so an HTML error page sent with status 200 does not
    // end up in a .png file.
    bool typeMatches = type && std::strstr(type, t->extension.c_str());
    if (typeMatches && status == 200) {
      t->accepted = true;
      if (t->offset > 0) {
        // The server sends the whole file instead of the range: start again.
        engine::MutexLock lock(self->mutex_);
        // Buffered bytes are flushed before the cut, or they could land in the emptied file
        // afterwards. The file was opened for appending, so the next write goes to the new end,
        // position 0.
        if (!self->file_ || std::fflush(self->file_) != 0 || ::ftruncate(fileno(self->file_), 0) != 0)
          return 0;
        t->offset = 0;
        // Progress uses fileSize_ as its base, so it must drop to 0 along with the offset.
        self->fileSize_ = 0;
      }
    } else if (typeMatches && status == 206) {
      // A partial answer is accepted only if it continues exactly where the file ends. With 300
      // bytes on disk, a range starting at 300 fits; one starting at 0 would duplicate data.
      t->accepted = t->offset > 0 && t->rangeStart == t->offset;
    }
  }
  // Returning less than the block's length makes curl_easy_perform end with a write error.
  if (!t->accepted) return 0;  // not the file's bytes: stop without writing them
  engine::MutexLock lock(self->mutex_);
  if (!self->file_) return 0;
  return std::fwrite(data, 1, length, self->file_) == length ? length : 0;
}

int RemoteDownloader::Progress(void* transfer, long long total, long long now, long long, long long) {
  Transfer* t = static_cast<Transfer*>(transfer);
  RemoteDownloader* self = t->self;
  bool pause = self->pauseWanted_;
  // Calls curl_easy_pause only when the wish has changed, not at every progress tick.
  if (pause != t->pauseApplied) {
    curl_easy_pause(t->handle, pause ? CURLPAUSE_ALL : CURLPAUSE_CONT);
    t->pauseApplied = pause;
  }
  // total is 0 while the length is unknown; progress_ then keeps its last value.
  if (total != 0 && now != 0) {
    long base = self->fileSize_;
    // Counts the bytes already on disk: resuming at 300 with 700 to come, 200 received gives 500 /
    // 1000, or 50 percent.
    self->progress_ = float(base + now) / float(base + total) * 100.0f;
  }
  std::fflush(stdout);
  // Any other value, apart from libcurl's own continue code, would abort the transfer.
  return 0;
}

void RemoteDownloader::DownloadAssetFromURL() {
  running_ = true;
  pauseWanted_ = false;
  // RunTransfer, Finish and Report read the path again, so it must not be changed until the worker
  // has ended.
  const std::string path = getFilePath();
  const bool resume = resume_;
  const long offset = resumeOffset(path, resume);
  fileSize_ = offset;
  if (!OpenFile(path, resume)) {
    running_ = false;
    CleanUp();
    QNDNotificationCenter::sharedNotificationCenter()->postNotification(kRemoveUnwantedObjects, this);
    Report(false);
    release();
    return;
  }
  bool arrived = false;
  // A resumed file survives an ordinary failure so that a later try can continue it; a fresh one
  // is removed. JudgeTransfer can overrule this.
  bool keepFile = resume;
  Transfer t{this, nullptr, offset, extensionOf(path)};
  if (RunTransfer(t)) {
    JudgeTransfer(t, arrived, keepFile);
    if (arrived) progress_ = 100.0f;
  }
  EndWorker(arrived, keepFile);
}

bool RemoteDownloader::OpenFile(const std::string& path, bool resume) {
  // "ab" keeps the existing bytes and appends after them, while "wb" empties the file at once,
  // before the server has answered.
  FILE* file = std::fopen(path.c_str(), resume ? "ab" : "wb");
  if (!file) return false;
  engine::MutexLock lock(mutex_);
  file_ = file;
  return true;
}

bool RemoteDownloader::RunTransfer(Transfer& t) {
  const std::string path = getFilePath();
  QNDCurl::HandleOptions options;
  options.purpose = "download";
  options.connectTimeoutMs = 10000;
  options.transferTimeoutMs = 120000;
  options.followRedirects = true;
  CURL* handle = QNDCurl::MakeHandle(options);
  const std::string url = getFileURL();
  // An open-ended range: "300-" asks for everything from byte 300 on. It is set only for a nonzero
  // offset, so a fresh download is a plain request.
  const std::string range = std::to_string(t.offset) + "-";
  // The range is asked for by hand rather than as a resume offset, so that a
  // server that ignores it can still deliver the whole file.
  const bool ready =
      handle && curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &RemoteDownloader::WriteBlock) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &RemoteDownloader::ReadHeader) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_HEADERDATA, &t) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &RemoteDownloader::Progress) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &t) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1000L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 0L) == CURLE_OK &&
      (t.offset == 0 || curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str()) == CURLE_OK) &&
      curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L) == CURLE_OK;
  if (!ready) {
    engine::log("RemoteDownloader: no transfer handle for %s", path.c_str());
    // handle_ has not been set yet, so CleanUp would not find this handle and it must be freed
    // here.
    if (handle) curl_easy_cleanup(handle);
    Flush();
    return false;
  }
  {
    engine::MutexLock lock(mutex_);
    handle_ = handle;
  }
  t.handle = handle;
  t.code = curl_easy_perform(handle);
  t.status = QNDCurl::ResponseStatus(handle);
  curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &t.announced);
  // Closing the file pushes out the buffered bytes; measured earlier, the length below could come
  // out too short.
  Flush();
  t.length = fileLength(path);
  if (t.code != CURLE_OK) {
    std::printf("curl_retval:[%d]\n", int(t.code));
    std::printf("CURLINFO_CONTENT_LENGTH_DOWNLOAD:%f\n", double(t.announced));
    std::printf("CURLINFO_RESPONSE_CODE:%ld\n", t.status);
    if (t.status == 404 || t.status == 416 || t.status == 206)
      std::printf("ouch! you might want to handle this & others");
  } else {
    std::printf("our work here is done ;)");
  }
  return true;
}

// Looks at the status before the curl code, because WriteBlock refuses the body of a 404 or 416
// and so turns even a complete answer into a write error.
void RemoteDownloader::JudgeTransfer(const Transfer& t, bool& arrived, bool& keepFile) {
  if (t.status == 404) {
    // The resource is gone, so a partial file is dropped even when resuming.
    keepFile = false;
  } else if (t.status == 416 && t.offset > 0) {
    // The range starts at or past the end: the file is whole when the server
    // says the resource is exactly as long; otherwise it does not fit.
    arrived = t.rangeTotal == t.offset && t.length == t.offset;
    keepFile = arrived;
  } else if (t.code == CURLE_OK && t.accepted && t.length > 0) {
    long long expected = -1;
    // For a partial answer the announced length covers only the rest: without a total, 300 on disk
    // plus 700 announced gives 1000.
    if (t.status == 206)
      expected = t.rangeTotal >= 0 ? t.rangeTotal : (t.announced >= 0 ? t.offset + t.announced : -1);
    else if (t.announced >= 0)
      expected = t.announced;
    // If the server gave no length at all, the transfer having ended without error is enough.
    arrived = expected < 0 || t.length == expected;
  }
}

void RemoteDownloader::EndWorker(bool arrived, bool keepFile) {
  Finish(arrived, keepFile);
  std::printf("retval [%d]\n", arrived ? 2 : 0);
  // Must precede CleanUp, which keeps the curl handle for as long as running_ is true.
  running_ = false;
  CleanUp();
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kRemoveUnwantedObjects, this);
  // Comes last because it may destroy this object; the notification above still passes a live
  // pointer.
  release();
}

void RemoteDownloader::Finish(bool arrived, bool keepFile) {
  if (!arrived && !keepFile) {
    const std::string path = getFilePath();
    // A failed removal is logged only if the file still exists; one that was never there is fine.
    if (std::remove(path.c_str()) != 0 && fileLength(path) >= 0)
      engine::log("failed when tried to create image");
  }
  Report(arrived);
}

void RemoteDownloader::Report(bool arrived) {
  const std::string path = getFilePath();
  // Held during the callback, which runs on the worker's thread. Another thread that calls
  // setResponseDelegate therefore waits for a running callback to end, and afterwards the old
  // delegate is not called again.
  engine::MutexLock lock(delegateMutex_);
  if (!delegate_) return;
  if (arrived)
    delegate_->DownloadCompleted(path);
  else
    delegate_->DownloadFailed(path);
}

}  // namespace quandor
