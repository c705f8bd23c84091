// Download throughput over loopback: the game's downloader against the curl
// command-line tool, both fetching the same 50 MB file from the same local
// HTTP server into a file. Prints each one's throughput and their ratio.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Thread.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/RemoteDownloader.h"

namespace {

// 50 * 2^20 = 52,428,800 bytes. Both benchmarks compare the size on disk with this to tell a whole
// file from a partial one.
constexpr std::size_t kFileSize = 50u << 20;
constexpr int kRuns = 5;

// The local file server: one 50 MB zip, streamed from memory.
class FileServer {
 public:
  FileServer() : data_(kFileSize) {
    // Fills the body with a repeatable pattern, not a real archive: each byte is bits 24 to 31 of
    // the product, so the first three are 0x00, 0x9E and 0x3C.
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] = char(i * 2654435761u >> 24);
    server_.Get("/bundle.zip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(data_.size(), "application/zip",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // The library calls the provider again with a new offset until
                                 // the whole length is sent. At most 1 MiB goes out per call, so a
                                 // full download takes about 50 calls.
                                 sink.write(data_.data() + offset, std::min<std::size_t>(length, 1u << 20));
                                 return true;
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Listening blocks, hence the thread. The port is bound before it starts, so url() is valid,
    // and the constructor returns only once the server is running.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FileServer() {
    // stop() must come before join(), because the thread stays in its listening loop until then.
    // Both happen before the members that the handler reads are destroyed.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/bundle.zip"; }

 private:
  std::vector<char> data_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Points at main's local server and is set only while the benchmarks run.
FileServer* gServer = nullptr;
std::vector<double> gDownloaderSeconds;
std::vector<double> gCurlSeconds;

std::string targetPath(const char* who) {
  return "/tmp/qnd_download_bench_" + std::to_string(getpid()) + who;
}

long long sizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Turns the downloader's callbacks into a blocking wait. The flag is set under the lock, so a
// callback that arrives before wait() is not lost.
class Waiter : public quandor::RemoteDownloaderResponse {
 public:
  void DownloadCompleted(const std::string&) override { finish(true); }
  void DownloadFailed(const std::string&) override { finish(false); }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_; });
    // Resets the flag so that the same object can wait for the next iteration's download.
    finished_ = false;
    return ok_;
  }

 private:
  void finish(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    ok_ = ok;
    finished_ = true;
    done_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool ok_ = false;
};

void BM_RemoteDownloader(benchmark::State& state) {
  const std::string path = targetPath("_downloader.zip");
  Waiter waiter;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto* downloader = new quandor::RemoteDownloader(&waiter);
    downloader->StartDownload(gServer->url(), path, false);
    bool ok = waiter.wait();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    // From here on the work falls outside the recorded time, which ended when the waiter woke up.
    downloader->release();
    quandor::QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
    if (!ok || sizeOf(path) != (long long)kFileSize) {
      // A failed run adds no time to the median. The break is needed because SkipWithError does
      // not leave the loop by itself.
      state.SkipWithError("the download did not arrive whole");
      break;
    }
    gDownloaderSeconds.push_back(seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
  std::remove(path.c_str());
}

void BM_CurlCommandLine(benchmark::State& state) {
  const std::string path = targetPath("_curl.zip");
  // With -f an HTTP error gives a non-zero exit status instead of a saved error page. The measured
  // time includes starting the shell and the curl process.
  const std::string command = "curl -s -f -o " + path + " " + gServer->url();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (status != 0 || sizeOf(path) != (long long)kFileSize) {
      state.SkipWithError("curl did not fetch the file (is the curl tool installed?)");
      break;
    }
    gCurlSeconds.push_back(seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
  std::remove(path.c_str());
}

// Manual time makes the library use the value given to SetIterationTime, leaving out the size
// check and cleanup.
BENCHMARK(BM_CurlCommandLine)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteDownloader)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sorts its own copy. With five runs it returns the third value, with an even count the upper of
// the middle two, and for no runs 0, which makes main print no comparison.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  engine::markMainThread();
  benchmark::Initialize(&argc, argv);
  FileServer server;
  gServer = &server;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gServer = nullptr;

  const double mb = double(kFileSize) / (1 << 20);
  double downloader = median(gDownloaderSeconds), curl = median(gCurlSeconds);
  if (downloader > 0 && curl > 0) {
    std::printf("\n50 MB over loopback, median of %d runs:\n", kRuns);
    std::printf("  RemoteDownloader  %8.1f MB/s\n", mb / downloader);
    std::printf("  curl command line %8.1f MB/s\n", mb / curl);
    // Throughput is the inverse of time, so the times are divided the other way round: 0.10 s for
    // the downloader against 0.05 s for curl is 500 against 1000 MB/s, a ratio of 0.50.
    std::printf("  throughput ratio (RemoteDownloader / curl): %.2f\n", curl / downloader);
  }
  return 0;
}
