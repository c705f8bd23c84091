// The asset server: GET (and HEAD) "/assets/<path>" answers the file at
// <path> below the world's assets folder with its Content-Type (see
// AssetStore::contentType) and honours a "Range" request with 206 and the
// bytes asked for (416 for a range past the end). Paths that leave the
// folder, or name no file, get 404. Handlers run on the server's threads and
// only read the immutable store.
#pragma once

#include <httplib.h>

#include "core/World.h"

namespace localworld {

class AssetServer {
 public:
  static constexpr const char* kPrefix = "/assets/";

  explicit AssetServer(const World& world) : world_(world) {}
  void install(httplib::Server& server);

 private:
  void serve(const httplib::Request& req, httplib::Response& res) const;

  const World& world_;
};

}  // namespace localworld
