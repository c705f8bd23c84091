// Downloads one URL into one file on a worker thread, with resume and progress.
//
// StartDownload() starts a detached worker that fetches the URL with a plain
// GET and reports to the response delegate, on the worker thread, whether the
// file arrived. A download counts as arrived only when:
//  - the server answered 200, or 206 for the requested range when resuming;
//  - the response's Content-Type contains the file's extension (the text after
//    the last "." of the file name), so a ".zip" needs e.g. application/zip;
//  - every byte the server announced was written, and the file is not empty.
// The body of any other answer is never written into the file.
//
// Resuming (setResumeDownload(true) before StartDownload) continues an
// existing partial file: the request asks for the bytes from the file's
// length on. A server that ignores the range and sends the whole file makes
// the file start again from its first byte. A resumed download that fails
// keeps the bytes it had, so the next attempt continues from there, except
// that a 404 deletes the file, and a 416 deletes it unless the server states
// that the file is already whole (then the download counts as arrived).
// A fresh download that fails deletes its file.
//
// Threads and ownership:
//  - Configure and start on the owner's thread (normally the main thread).
//  - The delegate is not retained. It is called on the worker thread and must
//    only hand results on (by posting notifications). setResponseDelegate()
//    waits for a delegate call under way to return, so an owner that clears
//    the delegate before it goes away is never called afterwards.
//  - The worker holds a reference to the downloader until it ends, then posts
//    "RemoteDownloader::RemoveUnwantedObjects" with it, so that the last
//    release happens at the next delivery on the main thread.
//  - getProgress() may be read from any thread while the worker writes it.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/Object.h"
#include "engine/ThreadAnnotations.h"

namespace quandor {

// How a download reports; both calls run on the download's worker thread
// with the downloader's file path.
class RemoteDownloaderResponse {
 public:
  virtual ~RemoteDownloaderResponse() = default;
  virtual void DownloadCompleted(const std::string& filePath) = 0;
  virtual void DownloadFailed(const std::string& filePath) = 0;
};

class RemoteDownloader : public engine::Object {
 public:
  // Empty URL and path, no file, progress 0, not resuming.
  explicit RemoteDownloader(RemoteDownloaderResponse* delegate);
  ~RemoteDownloader() override;

  // The file's length before this transfer when resuming (0 otherwise).
  virtual long getFileSize() const;
  virtual void setFileSize(long size);
  virtual bool getResumeDownload() const;
  virtual void setResumeDownload(bool resume);
  // Percentage of the whole file received so far (0 to 100).
  virtual float getProgress() const;
  virtual void setProgress(float progress);
  virtual std::string getFilePath() const;
  virtual void setFilePath(const std::string& path);
  virtual std::string getFileURL() const;
  virtual void setFileURL(const std::string& url);
  virtual RemoteDownloaderResponse* getResponseDelegate() const;
  virtual void setResponseDelegate(RemoteDownloaderResponse* delegate);

  // Downloads url into the file at path on a new detached worker. With
  // cacheBust, "t=<Unix time in seconds>" is added to the URL's query ("?t="
  // or "&t=" when the URL already has a query). A path whose folder does not
  // exist fails at once, without network traffic. Start one download at a
  // time per downloader.
  void StartDownload(const std::string& url, const std::string& path, bool cacheBust);

  // Pause or continue the running transfer (any thread; applied by the worker
  // within about a second). Nothing happens when no transfer runs.
  void PauseDownload();
  void ResumeDownload();

  // Closes the output file if one is open. A transfer still running then
  // stops and reports failure.
  void Flush();
  // Closes the output file if one is open, and frees the transfer handle when
  // no transfer runs (a running worker frees its own at its end).
  void CleanUp();

 private:
  struct Transfer;
  void DownloadAssetFromURL();
  // The parts of DownloadAssetFromURL, on the worker thread.
  // Opens the output file (appending when resuming) as file_; false when it
  // cannot be opened.
  bool OpenFile(const std::string& path, bool resume);
  // Makes and sets up the transfer handle, runs the transfer and closes the
  // file; t receives the outcome. False, with the file closed, when no
  // handle could be made.
  bool RunTransfer(Transfer& t);
  // From the outcome in t: whether the file arrived whole, and whether the
  // file stays when it did not.
  static void JudgeTransfer(const Transfer& t, bool& arrived, bool& keepFile);
  // Reports, frees the handle, hands the downloader to the main thread for
  // its last release, and drops the worker's reference.
  void EndWorker(bool arrived, bool keepFile);
  void Finish(bool arrived, bool keepFile);
  void Report(bool arrived);
  static std::size_t WriteBlock(char* data, std::size_t size, std::size_t count, void* transfer);
  static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* transfer);
  static int Progress(void* transfer, long long total, long long now, long long, long long);

  mutable engine::Mutex mutex_;
  void* handle_ GUARDED_BY(mutex_) = nullptr;  // libcurl easy handle while a transfer runs
  FILE* file_ GUARDED_BY(mutex_) = nullptr;
  std::string filePath_ GUARDED_BY(mutex_);
  std::string fileURL_ GUARDED_BY(mutex_);
  std::atomic<long> fileSize_{0};
  std::atomic<bool> resume_{false};
  std::atomic<float> progress_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> pauseWanted_{false};

  mutable engine::RecursiveMutex delegateMutex_;
  RemoteDownloaderResponse* delegate_ GUARDED_BY(delegateMutex_);
};

}  // namespace quandor
