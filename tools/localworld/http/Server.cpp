/*
 * Ties the world, its fronts and the HTTP server together. The constructor sets the HTTP limits,
 * gives the world its assets and keys, and adds the routes; bind() must then get the port before
 * run() serves on it. The logger adds the note a handler left on the same thread to the request's
 * line.
 */
#include "http/Server.h"

#include "http/OfferWallFront.h"
#include "http/RewardsClubFront.h"
#include "http/SocialFront.h"
#include "http/StoreFront.h"

#include <stdexcept>

namespace localworld {

namespace {
// A scripted delay holds its worker for the whole wait, so this bounds how many can wait before
// other requests queue.
constexpr size_t kWorkerThreads = 32;

// A log value as one line of plain ASCII: control bytes, bytes beyond ASCII
// and the backslash are written as \xNN, so no value can start a line of its
// own or pass for another.
std::string logSafe(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so bytes above 0x7f compare and index as 128 to 255, not as negative numbers.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '\\') {
      out += "\\x";
      // High half first: a newline, 0x0a, gives the digits 0 and a.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
}  // namespace

Server::Server(const ServerOptions& options)
    : options_(options), world_(options.dbPath, options.fixturesDir) {
  http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  http_.set_payload_max_length(options_.maxBodyBytes);
  http_.set_keep_alive_timeout(2);
  world_.setAssets(AssetStore::load(options_.assetsDir));
  front_.install(http_);
  assets_.install(http_);
  tracker_.install(http_);
  control_.install(http_);
  world_.setStoreKey(options_.storeKey);
  world_.setRewardsSalt(options_.rewardsSalt);
  installRewardsClubRoutes(http_, world_);
  installOfferWallRoutes(http_, world_);
  installSocialRoutes(http_, world_);
  installStoreRoutes(http_, world_);
  FILE* log = options_.log;
  http_.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
    // Taken even when there is no log, so the note does not linger on the thread.
    std::string note = takeRequestNote();
    if (!log) return;
    std::fprintf(log, "[localworld] %s %s %d%s%s\n", logSafe(req.method).c_str(), logSafe(req.path).c_str(),
                 res.status, note.empty() ? "" : " ", logSafe(note).c_str());
    std::fflush(log);
  });
}

Server::~Server() { stop(); }

int Server::bind() {
  if (options_.port == 0) {
    port_ = http_.bind_to_any_port(options_.host.c_str());
  } else {
    port_ = http_.bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1;
  }
  // Both ways of binding leave -1 on failure.
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  }
  return port_;
}

void Server::run() { http_.listen_after_bind(); }

void Server::stop() {
  // Delays end first, so handlers waiting in them can return and free their workers for the
  // shutdown.
  pause_.stop();
  http_.stop();
}

}  // namespace localworld
