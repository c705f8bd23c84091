/*
 * Serves files from the world's asset store. The route's pattern captures everything after the
 * prefix, the store resolves that to a file path, and the file is read whole into memory before
 * the reply is set.
 */
#include "http/AssetServer.h"

#include <fstream>
#include <sstream>

#include "http/HttpFront.h"

namespace localworld {

void AssetServer::install(httplib::Server& server) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
  server.Get(R"(/assets/(.*))", handler);
}

void AssetServer::serve(const httplib::Request& req, httplib::Response& res) const {
  std::string path;
  if (!world_.assets().resolve(req.matches[1].str(), &path)) {
    res.status = 404;
    res.set_content("no such asset", "text/plain");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  // A failed open shows here. An empty file sets the fail bit of body, not of in, so it still goes
  // out as an empty 200.
  if (!in) {
    res.status = 500;
    res.set_content("asset unreadable", "text/plain");
    return;
  }
  // The server cuts a "Range" request down to the bytes asked for (206).
  res.set_content(body.str(), AssetStore::contentType(path));
  setRequestNote("asset");
}

}  // namespace localworld
