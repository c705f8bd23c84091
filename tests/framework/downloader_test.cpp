// test-labels: net threading
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"
#include "engine/Thread.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/RemoteDownloader.h"

namespace fs = std::filesystem;
using quandor::QNDNotificationCenter;
using quandor::RemoteDownloader;
using testsupport::LoopbackPeer;
using testsupport::PeerRequest;
using testsupport::PeerScript;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace http = testsupport::http;

namespace {

// Records what the downloader reports, and on which thread.
class ResponseLog : public quandor::RemoteDownloaderResponse {
 public:
  // Both callbacks funnel into note(), so the kind of report, its path and the calling thread are
  // recorded in one place.
  void DownloadCompleted(const std::string& path) override { note("completed", path); }
  void DownloadFailed(const std::string& path) override { note("failed", path); }

  // The first report; "" after 20 s without one.
  std::string wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so a report that arrived before this call is still
    // found, and a spurious wake-up does not end the wait.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !reports_.empty(); });
    // The lock is held again here, even after a timeout, so reading reports_ cannot race with
    // note().
    return reports_.empty() ? "" : reports_.front();
  }
  // Returns a copy taken under the lock, so a test can look through it while the worker may still
  // be adding to the list.
  std::vector<std::string> reports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  std::string path() {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
  }
  // Tells where the latest report came from. It is also false before any report, so a test has to
  // check that one arrived as well.
  bool calledOnMainThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return onMain_;
  }

 private:
  // Runs on whichever thread reports. The three fields change under one lock, so a test woken by
  // the report also sees the path and thread that belong to it.
  void note(const char* what, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(what);
    path_ = path;
    onMain_ = engine::isMainThread();
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> reports_;
  std::string path_;
  bool onMain_ = false;
};

// The last thing a worker posts.
const char kWorkerEnded[] = "RemoteDownloader::RemoveUnwantedObjects";

// What one finished attempt left behind, copied out so that it outlives the downloader.
struct Outcome {
  std::string report;  // "completed", "failed" or "" (none)
  std::string file;    // the file's bytes afterwards
  bool exists = false;
  float progress = 0;
};

// One downloader with its recorder and end watcher, owned by the test (on
// the main thread) as the game's download owners hold theirs.
struct Live {
  // Marks the constructing thread as the main one, which gives the recorder's isMainThread() check
  // its meaning. Recorder and watcher are members and so already exist here, before any download
  // can start.
  Live() {
    engine::markMainThread();
    downloader = new RemoteDownloader(&recorder);
  }
  // The downloader was given a plain pointer to the recorder, so the worker must have ended before
  // the members are destroyed. A Live that never starts a download therefore fails this
  // expectation.
  ~Live() {
    EXPECT_TRUE(watcher.waitFor(kWorkerEnded));
    // Null when the test has already given up its reference, as AClearedDelegateIsNotCalled does.
    if (downloader) downloader->release();
  }
  ResponseLog recorder;
  testsupport::NotificationRecorder watcher{kWorkerEnded};
  RemoteDownloader* downloader;
};

// Runs one download to its end: a new downloader per attempt, released by the
// owner once it has reported.
Outcome download(const std::string& url, const std::string& path, bool resume, bool cacheBust = false) {
  // The inner block ends the downloader's life before the file is looked at, so the outcome shows
  // what stays on disk once worker and owner are both done.
  Outcome o;
  {
    Live live;
    live.downloader->setResumeDownload(resume);
    live.downloader->StartDownload(url, path, cacheBust);
    o.report = live.recorder.wait();
    // The report comes before the worker's last post. Waiting for that post means a second,
    // unwanted report would already be in the list when it is counted below.
    EXPECT_TRUE(live.watcher.waitFor(kWorkerEnded));
    // Exactly one end post is expected, and it must carry this downloader as its object.
    EXPECT_EQ(live.watcher.objects(kWorkerEnded), std::vector<engine::Object*>{live.downloader});
    EXPECT_FALSE(live.recorder.calledOnMainThread());
    // This also catches silence: an attempt that reports nothing returns "" and fails here.
    EXPECT_EQ(live.recorder.reports().size(), 1u);
    if (!o.report.empty()) {
      EXPECT_EQ(live.recorder.path(), path);
    }
    o.progress = live.downloader->getProgress();
  }
  o.exists = fs::exists(path);
  o.file = readFile(path);
  return o;
}

// Makes letters whose order shifts by one every 26 bytes: byte 0 is A, byte 1 is H, byte 26 is B.
// The sequence repeats only after 676 bytes, so a piece written at a wrong offset shows up in a
// comparison.
std::string makeBody(std::size_t n) {
  std::string body;
  for (std::size_t i = 0; i < n; ++i) body += char('A' + (i * 7 + i / 26) % 26);
  return body;
}

// Serves body with byte ranges, as a well-behaved file server does.
PeerScript serveRanges(const PeerRequest& request, const std::string& body, const std::string& type) {
  std::string range = request.header("Range");
  std::vector<std::string> headers = {"Content-Type: " + type};
  // rfind with position 0 is a starts-with test. A request without a Range header gives an empty
  // string and gets the whole body with a 200.
  if (range.rfind("bytes=", 0) != 0) return PeerScript::http(200, body, headers);
  // stoul stops at the dash, so "bytes=400-" gives 400. An end position would be ignored.
  std::size_t from = std::stoul(range.substr(6));
  if (from >= body.size()) {
    headers.push_back("Content-Range: bytes */" + std::to_string(body.size()));
    return PeerScript::http(416, "<html>range not satisfiable</html>", headers);
  }
  // The last position is inclusive, hence the minus one: 400 of 1000 gives "bytes 400-999/1000".
  headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
                    "/" + std::to_string(body.size()));
  return PeerScript::http(206, body.substr(from), headers);
}

}  // namespace

TEST(RemoteDownloader, FreshDownloadReportsProgressAndCompletesOnTheWorker) {
  TempDir tmp;
  const std::string body = makeBody(1000);
  // The 400 ms pause after half the body holds the progress at 50 long enough for the polling loop
  // below to see it.
  LoopbackPeer peer(PeerScript()
                        .send(http::head(200, 1000, {"Content-Type: image/png", "Connection: close"}))
                        .send(body.substr(0, 500))
                        .delayMs(400)
                        .send(body.substr(500))
                        .close());
  // Declared after the peer and the folder, so it is destroyed first and the worker has ended
  // before either of them goes away.
  Live live;
  RemoteDownloader* d = live.downloader;
  EXPECT_EQ(d->getProgress(), 0.0f);
  d->StartDownload(peer.url("/icons/room.png"), tmp.file("room.png"), false);

  // The main thread reads the progress while the worker writes it.
  std::set<float> seen;
  // The deadline keeps a download that never reports from hanging the loop; wait() then gives the
  // verdict.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (live.recorder.reports().empty() && std::chrono::steady_clock::now() < until) {
    seen.insert(d->getProgress());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(live.recorder.wait(), "completed");
  EXPECT_EQ(live.recorder.path(), tmp.file("room.png"));
  EXPECT_FALSE(live.recorder.calledOnMainThread());
  EXPECT_TRUE(seen.count(50.0f));  // half of the file, while the server paused
  EXPECT_EQ(d->getProgress(), 100.0f);
  // Read straight after the report, without waiting for the worker's end, so the file must be
  // complete on disk before completion is reported.
  EXPECT_EQ(readFile(tmp.file("room.png")), body);

  ASSERT_EQ(peer.requestCount(), 1u);
  PeerRequest request = peer.requests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/icons/room.png");
  EXPECT_FALSE(request.hasHeader("Range"));
  EXPECT_EQ(request.body, "");
}

// A download arrives only when the Content-Type names the file's extension.
TEST(RemoteDownloader, ContentTypeMustContainTheFileExtension) {
  struct Case {
    const char* file;
    const char* type;  // "" sends no Content-Type
    bool arrives;
  };
  // The match is case-sensitive: "image/png" does not contain "PNG", so e.PNG fails. Parameters
  // after the type do no harm, as d.json shows, and a missing type counts as a mismatch.
  const Case cases[] = {
      {"a.png", "image/png", true},       {"a.png", "application/octet-stream", false},
      {"b.zip", "application/zip", true}, {"b.zip", "", false},
      {"c.jpeg", "image/jpeg", true},     {"d.json", "application/json; charset=utf-8", true},
      {"e.PNG", "image/png", false},
  };
  TempDir tmp;
  const std::string body = makeBody(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" as ") + c.type);
    std::vector<std::string> headers;
    if (*c.type) headers.push_back(std::string("Content-Type: ") + c.type);
    LoopbackPeer peer(PeerScript::http(200, body, headers));
    std::string path = tmp.file(c.file);
    Outcome o = download(peer.url(std::string("/") + c.file), path, false);
    EXPECT_EQ(o.report, c.arrives ? "completed" : "failed");
    EXPECT_EQ(o.exists, c.arrives);
    if (c.arrives) {
      EXPECT_EQ(o.file, body);
    }
  }
}

// Answers other than a whole 200 never count as arrived, whatever their
// Content-Type, and a fresh download that fails leaves no file.
TEST(RemoteDownloader, FreshDownloadFailsOnAnythingButAWholeOk) {
  struct Case {
    const char* what;
    PeerScript script;
  };
  // Every HTTP answer below carries a matching type, so the failures come from status or length.
  // The 206 even holds all 800 bytes and still fails, since no range was requested.
  const std::string body = makeBody(800);
  const std::vector<std::string> png = {"Content-Type: image/png"};
  const Case cases[] = {
      {"404 with an image type", PeerScript::http(404, body, png)},
      {"500", PeerScript::http(500, body, png)},
      {"empty 200", PeerScript::http(200, "", png)},
      {"206 never asked for",
       PeerScript::http(206, body, {"Content-Type: image/png", "Content-Range: bytes 0-799/800"})},
      {"cut before the announced length",
       PeerScript().send(http::head(200, 800, {"Content-Type: image/png"}) + body.substr(0, 300)).close()},
      {"reset mid-body",
       PeerScript().send(http::head(200, 800, {"Content-Type: image/png"}) + body.substr(0, 300)).reset()},
      {"not HTTP at all", PeerScript().send("garbage\r\n\r\n").close()},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackPeer peer(c.script);
    // With an old file in place, the check that none exists afterwards proves the failed download
    // removed it, not just that nothing was written.
    writeFile(tmp.file("x.png"), "an older copy");
    Outcome o = download(peer.url("/x.png"), tmp.file("x.png"), false);
    EXPECT_EQ(o.report, "failed");
    EXPECT_FALSE(o.exists);
  }
}

// The attempts share nothing but the file. It grows from 400 to 600 to 750 to 1000 bytes, and each
// new request starts at the size the last attempt left.
TEST(RemoteDownloader, ResumesAcrossTwoInterruptionsToACompleteFile) {
  TempDir tmp;
  const std::string body = makeBody(1000);
  const std::string path = tmp.file("bundle.zip");
  writeFile(path, body.substr(0, 400));
  // Each attempt is served its range, but the first two connections break
  // after part of it.
  const std::size_t cutAfter[] = {200, 150};
  LoopbackPeer peer([&](const PeerRequest& request, int index) {
    // Needs a Range header, since substr(6) throws on an empty string. The file is never empty
    // here and resume is on, so each request has one.
    std::size_t from = std::stoul(request.header("Range").substr(6));
    // The announced length is that of the remainder, 600 bytes for the first attempt, so a break
    // after 200 is seen as incomplete.
    std::string headers = http::head(
        206, long(body.size() - from),
        {"Content-Type: application/zip", "Content-Range: bytes " + std::to_string(from) + "-999/1000"});
    // The pause lets the client take in the bytes before the connection breaks.
    if (index < 2)
      return PeerScript().send(headers + body.substr(from, cutAfter[index])).delayMs(200).reset();
    return PeerScript().send(headers + body.substr(from)).close();
  });

  Outcome first = download(peer.url("/rooms/bundle.zip"), path, true);
  EXPECT_EQ(first.report, "failed");
  EXPECT_EQ(first.file, body.substr(0, 600));  // the bytes had and those received are kept
  // Progress counts the bytes already on disk: 400 + 200 of 1000 is 60, not 200 of the 600
  // requested.
  EXPECT_FLOAT_EQ(first.progress, 60.0f);

  Outcome second = download(peer.url("/rooms/bundle.zip"), path, true);
  EXPECT_EQ(second.report, "failed");
  EXPECT_EQ(second.file, body.substr(0, 750));

  Outcome third = download(peer.url("/rooms/bundle.zip"), path, true);
  EXPECT_EQ(third.report, "completed");
  EXPECT_EQ(third.file, body);
  EXPECT_EQ(third.progress, 100.0f);

  std::vector<std::string> ranges;
  for (const PeerRequest& r : peer.requests()) ranges.push_back(r.header("Range"));
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=400-", "bytes=600-", "bytes=750-"}));
}

// Resuming a file that holds some bytes, against the answers a server can give.
TEST(RemoteDownloader, ResumedDownloadAnswers) {
  const std::string body = makeBody(1000);
  struct Case {
    const char* what;
    std::size_t had;  // bytes of body already in the file
    std::function<PeerScript(const PeerRequest&)> serve;
    const char* report;
    std::string fileAfter;  // "-" means deleted
  };
  auto zip = std::string("Content-Type: application/zip");
  // A 416 is judged by the size it names: 1000 bytes held of 1000 is complete, while 400 held of
  // 300 cannot be a prefix and is deleted. A 200 replaces the file from the start. The 404 also
  // deletes, but the other failures keep the 400 bytes for a later attempt.
  const Case cases[] = {
      {"206 for the rest", 400, [&](const PeerRequest& r) { return serveRanges(r, body, "application/zip"); },
       "completed", body},
      {"404 deletes the partial file", 400,
       [&](const PeerRequest&) { return PeerScript::http(404, "gone", {zip}); }, "failed", "-"},
      {"416 for a file that is already whole", 1000,
       [&](const PeerRequest& r) { return serveRanges(r, body, "application/zip"); }, "completed", body},
      {"416 for a file longer than the resource", 400,
       [&](const PeerRequest& r) { return serveRanges(r, body.substr(0, 300), "application/zip"); }, "failed",
       "-"},
      {"a server that ignores Range sends the whole file", 400,
       [&](const PeerRequest&) { return PeerScript::http(200, body, {zip}); }, "completed", body},
      {"206 for another range", 400,
       [&](const PeerRequest&) {
         // Starts at 0 although 400 was requested; appending it would repeat the first 400 bytes.
         return PeerScript::http(206, body, {zip, "Content-Range: bytes 0-999/1000"});
       },
       "failed", body.substr(0, 400)},
      {"500 keeps the bytes", 400, [&](const PeerRequest&) { return PeerScript::http(500, "oops", {zip}); },
       "failed", body.substr(0, 400)},
      {"a wrong Content-Type writes nothing", 400,
       [&](const PeerRequest&) {
         // The range is the right one here, so the type alone causes the refusal.
         return PeerScript::http(206, body.substr(400),
                                 {"Content-Type: text/html", "Content-Range: bytes 400-999/1000"});
       },
       "failed", body.substr(0, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string path = tmp.file("b.zip");
    writeFile(path, body.substr(0, c.had));
    LoopbackPeer peer([&](const PeerRequest& r, int) { return c.serve(r); });
    Outcome o = download(peer.url("/b.zip"), path, true);
    EXPECT_EQ(o.report, c.report);
    if (c.fileAfter == "-") {
      EXPECT_FALSE(o.exists);
    } else {
      EXPECT_EQ(o.file, c.fileAfter);
    }
    // Stops the test before requests()[0] is read from an empty list.
    ASSERT_EQ(peer.requestCount(), 1u);
    EXPECT_EQ(peer.requests()[0].header("Range"), "bytes=" + std::to_string(c.had) + "-");
  }
}

// With no bytes on disk there is nothing to continue, so the resume flag must not produce a Range
// header.
TEST(RemoteDownloader, ResumeWithoutAPartialFileIsAPlainDownload) {
  TempDir tmp;
  const std::string body = makeBody(500);
  LoopbackPeer peer([&](const PeerRequest& r, int) { return serveRanges(r, body, "application/zip"); });
  Outcome o = download(peer.url("/b.zip"), tmp.file("b.zip"), true);
  EXPECT_EQ(o.report, "completed");
  EXPECT_EQ(o.file, body);
  EXPECT_FALSE(peer.requests()[0].hasHeader("Range"));
}

TEST(RemoteDownloader, CacheBustAddsTheUnixTimeToTheQuery) {
  testsupport::ClockScope clock(1700000123);
  TempDir tmp;
  LoopbackPeer peer(PeerScript::http(200, "PK", {"Content-Type: application/zip"}));
  // The time joins with a question mark when the URL has no query yet, and with an ampersand when
  // it has one.
  const std::pair<std::string, std::string> cases[] = {
      {"/rooms/b.zip", "/rooms/b.zip?t=1700000123"},
      {"/rooms/b.zip?v=2", "/rooms/b.zip?v=2&t=1700000123"},
  };
  for (auto& [path, target] : cases) {
    SCOPED_TRACE(path);
    // One peer serves both cases, so requests are counted from where the previous case stopped.
    std::size_t before = peer.requestCount();
    EXPECT_EQ(download(peer.url(path), tmp.file("b.zip"), false, true).report, "completed");
    ASSERT_EQ(peer.requestCount(), before + 1);
    EXPECT_EQ(peer.requests().back().target, target);
  }
  LoopbackPeer plain(PeerScript::http(200, "PK", {"Content-Type: application/zip"}));
  download(plain.url("/rooms/b.zip"), tmp.file("b.zip"), false, false);
  EXPECT_EQ(plain.requests().at(0).target, "/rooms/b.zip");
}

// The parent folder does not exist. No connection in either mode shows that the file is opened
// before the server is contacted, and the failure is still reported once.
TEST(RemoteDownloader, AFileThatCannotBeOpenedFailsWithoutTraffic) {
  TempDir tmp;
  LoopbackPeer peer(PeerScript::http(200, "x", {"Content-Type: image/png"}));
  for (bool resume : {false, true}) {
    Outcome o = download(peer.url("/a.png"), tmp.file("no/such/folder/a.png"), resume);
    EXPECT_EQ(o.report, "failed");
  }
  EXPECT_EQ(peer.connectionCount(), 0);
}

TEST(RemoteDownloader, UnreachableServerDeletesAFreshFileAndKeepsAPartialOne) {
  TempDir tmp;
  std::string url;
  {
    // Lives only for this block, which leaves a URL with nobody listening behind it.
    LoopbackPeer gone(PeerScript::http(200, ""));
    url = gone.url("/a.png");
  }
  Outcome fresh = download(url, tmp.file("a.png"), false);
  EXPECT_EQ(fresh.report, "failed");
  EXPECT_FALSE(fresh.exists);

  writeFile(tmp.file("b.png"), "partial");
  Outcome resumed = download(url, tmp.file("b.png"), true);
  EXPECT_EQ(resumed.report, "failed");
  EXPECT_EQ(resumed.file, "partial");
}

// The delegate is cleared while the request is in flight: the server holds its answer for 300 ms
// after the request.
TEST(RemoteDownloader, AClearedDelegateIsNotCalled) {
  TempDir tmp;
  LoopbackPeer peer(
      PeerScript().delayMs(300).send(http::response(200, "PNG", {"Content-Type: image/png"})).close());
  Live live;
  live.downloader->StartDownload(peer.url("/a.png"), tmp.file("a.png"), false);
  // The request proves that the worker is running, so the owner's release below cannot be the last
  // one.
  ASSERT_TRUE(peer.waitForRequests(1, 5000));
  live.downloader->setResponseDelegate(nullptr);
  EXPECT_EQ(live.downloader->getResponseDelegate(), nullptr);
  live.downloader->release();  // the worker's own reference keeps the downloader alive
  // Keeps the destructor of Live from releasing a second time.
  live.downloader = nullptr;
  // The empty list means something only after the worker has ended; checked earlier, it could just
  // be too soon.
  EXPECT_TRUE(live.watcher.waitFor(kWorkerEnded));
  EXPECT_TRUE(live.recorder.reports().empty());
}

TEST(RemoteDownloader, PausedTransferWaitsUntilResumed) {
  TempDir tmp;
  const std::string body = makeBody(1000);
  // The 3 s gap is the window in which the pause has to land, with exactly half the body
  // delivered.
  LoopbackPeer peer(PeerScript()
                        .send(http::head(200, 1000, {"Content-Type: image/png"}) + body.substr(0, 500))
                        .delayMs(3000)
                        .send(body.substr(500))
                        .close());
  Live live;
  RemoteDownloader* d = live.downloader;
  d->StartDownload(peer.url("/a.png"), tmp.file("a.png"), false);
  // Polls for at least 10 s at most, then the assertion below decides, so a stalled transfer fails
  // instead of hanging.
  for (int i = 0; i < 10000 && d->getProgress() < 50.0f; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(d->getProgress(), 50.0f);
  d->PauseDownload();
  // The server sends the rest meanwhile; a paused transfer takes none of it.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));
  // The 4.5 s sleep outlasts the server's 3 s gap, so an unpaused transfer would have finished and
  // reported by now.
  EXPECT_TRUE(live.recorder.reports().empty());
  EXPECT_EQ(d->getProgress(), 50.0f);
  d->ResumeDownload();
  EXPECT_EQ(live.recorder.wait(), "completed");
  EXPECT_EQ(readFile(tmp.file("a.png")), body);
}
