/*
 * Answers the game's analytics posts and lets tests script failures for them. Each endpoint
 * handler first calls take() for at most one scripted fault, then answered(), which may finish the
 * reply before anything is stored. Otherwise the handler does its work, and the two storing
 * handlers check for "loseack" only afterwards. mutex_ guards the fault queues and the offline
 * flag, while events, posts and uploads sit behind the World's own lock; the two locks are not
 * held together here.
 */
#include "http/TrackerFront.h"

#include "core/ErrorReports.h"
#include "core/Time.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

void sendJson(httplib::Response& res, const Json::Value& v, int status = 200) {
  res.status = status;
  res.set_content(compactJson(v) + "\n", "application/json");
}

void sendText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "text/plain");
}

// The first field of that name wins. An absent field gives an empty string, which handleInHouse
// then fails to parse and refuses.
std::string fieldOf(const FormFields& fields, const std::string& name) {
  for (const auto& f : fields)
    if (f.first == name) return f.second;
  return "";
}

}  // namespace

// Uses up one queued fault per request. After "refuse" with times 2 and then "drop", three
// requests get refuse, refuse and drop, and the fourth is served normally.
std::optional<TrackerFront::Fault> TrackerFront::take(const std::string& endpoint) {
  engine::MutexLock lock(mutex_);
  // Checked before the queue, so requests made while offline use up no scripted fault.
  if (offline_) return Fault{"drop", 0};
  auto it = faults_.find(endpoint);
  if (it == faults_.end() || it->second.empty()) return std::nullopt;
  // Copied out first, because pop_front destroys the element. The caller then works on its own
  // copy without the lock.
  Fault f = it->second.front();
  it->second.pop_front();
  return f;
}

// After true the reply is complete and the caller must return without storing anything; after
// false it carries on.
bool TrackerFront::answered(const std::optional<Fault>& fault, httplib::Response& res) {
  if (!fault) return false;
  // The wait comes before the kind is looked at, and with mutex_ released, so a long delay does
  // not block other requests or the control routes. A false result from waitMs ends the request
  // with 503.
  if (fault->delayMs > 0 && !pause_.waitMs(fault->delayMs)) {
    sendText(res, 503, "stopping\n");
    return true;
  }
  if (fault->kind == "refuse") {
    setRequestNote("tracker fault refuse");
    sendText(res, 200, "0");
    return true;
  }
  if (fault->kind == "drop") {
    setRequestNote("tracker fault drop");
    sendText(res, 503, "");
    return true;
  }
  if (fault->kind == "garbage") {
    setRequestNote("tracker fault garbage");
    sendText(res, 200, "<html>gateway</html>");
    return true;
  }
  return false;  // "delay" and "loseack" go on
}

void TrackerFront::install(httplib::Server& server) {
  // Read through a content reader: the library's limit for parsed forms is
  // far below a batch; the server's body limit still holds.
  auto whole = [](const httplib::ContentReader& reader, std::string& body) {
    // Chunks are appended as they arrive, and returning true asks the library for the next one.
    // The reader itself returns false when reading fails, which the callers answer with 413.
    return reader([&](const char* data, size_t length) {
      body.append(data, length);
      return true;
    });
  };
  // whole is captured by copy because it is local to install(), while the handler lives on in the
  // server. this is kept as well, so the TrackerFront must outlive the server's use of it.
  server.Post(kInHousePath, [this, whole](const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& reader) {
    std::string body;
    if (!whole(reader, body)) return sendText(res, 413, "Payload Too Large\n");
    handleInHouse(req, body, res);
  });
  server.Post(kEventPath, [this, whole](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
    std::string body;
    if (!whole(reader, body)) return sendText(res, 413, "Payload Too Large\n");
    handleUpload(body, res);
  });
  server.Post(kTimePath, [this](const httplib::Request&, httplib::Response& res) { handleTime(res); });

  server.Post("/control/tracker/fault", [this](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!parseJson(req.body, body) || !body.isObject())
      return sendJson(res, Json::Value("not a JSON object"), 400);
    // A missing member reads as an empty string, which matches no known endpoint or kind and ends
    // in the 400 below.
    const std::string endpoint = body["endpoint"].asString(), kind = body["kind"].asString();
    const bool knownEndpoint = endpoint == "inhouse" || endpoint == "aam" || endpoint == "time";
    const bool knownKind =
        kind == "refuse" || kind == "drop" || kind == "loseack" || kind == "garbage" || kind == "delay";
    const int times = body.isMember("times") ? body["times"].asInt() : 1;
    if (!knownEndpoint || !knownKind || times < 1 || times > 1000) {
      Json::Value error(Json::objectValue);
      error["error"] = "endpoint inhouse|aam|time, kind refuse|drop|loseack|garbage|delay, times 1..1000";
      return sendJson(res, error, 400);
    }
    Fault f{kind, body["delayMs"].asInt()};
    {
      engine::MutexLock lock(mutex_);
      // New faults join the end of the endpoint's queue, behind those still waiting.
      for (int i = 0; i < times; ++i) faults_[endpoint].push_back(f);
    }
    sendJson(res, Json::Value(Json::objectValue));
  });
  server.Post("/control/tracker/faults/clear", [this](const httplib::Request&, httplib::Response& res) {
    {
      engine::MutexLock lock(mutex_);
      // Leaves offline_ as it is; only the queues are emptied.
      faults_.clear();
    }
    sendJson(res, Json::Value(Json::objectValue));
  });
  server.Post("/control/tracker/offline", [this](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    // Only a real JSON boolean is taken; 1 or "true" gets 400.
    if (!parseJson(req.body, body) || !body.isObject() || !body["offline"].isBool())
      return sendJson(res, Json::Value("wants {\"offline\": true|false}"), 400);
    {
      engine::MutexLock lock(mutex_);
      offline_ = body["offline"].asBool();
    }
    sendJson(res, Json::Value(Json::objectValue));
  });
  server.Get("/control/tracker/events", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, world_.withLock([](World& w) { return w.trackerEvents().events(); }));
  });
  server.Get("/control/tracker/posts", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, world_.withLock([](World& w) { return w.trackerEvents().posts(); }));
  });
  server.Get("/control/tracker/uploads", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, world_.withLock([](World& w) { return w.trackerEvents().uploads(); }));
  });
  server.Post("/control/tracker/clear", [this](const httplib::Request&, httplib::Response& res) {
    {
      // This block ends before the world is locked, which keeps the two locks from nesting.
      engine::MutexLock lock(mutex_);
      faults_.clear();
      offline_ = false;
    }
    world_.withLock([](World& w) { w.trackerEvents().clear(); });
    sendJson(res, Json::Value(Json::objectValue));
  });
}

void TrackerFront::handleInHouse(const httplib::Request& req, const std::string& body,
                                 httplib::Response& res) {
  // Taken before the batch is read, so even an unreadable batch uses up a fault.
  const std::optional<Fault> fault = take("inhouse");
  if (answered(fault, res)) return;
  const std::string batchText = fieldOf(decodeForm(body), "ZephAnalyticsTracker");
  Json::Value batch;
  // 500 events pass and 501 are refused. The loop below makes it all or nothing: one element that
  // is not an object refuses the whole batch.
  bool readable = parseJson(batchText, batch) && batch.isArray() && batch.size() <= kMaxBatchEvents;
  for (const Json::Value& e : batch)
    if (!e.isObject()) readable = false;
  if (!readable) {
    // The refused body is still recorded, with zero counts, so it can be seen among the posts.
    world_.withLock([&](World& w) { w.trackerEvents().addPost(body, 0, 0, "refused"); });
    setRequestNote("tracker batch refused");
    return sendText(res, 200, "0");
  }
  const bool loseAck = fault && fault->kind == "loseack";
  int kept = 0, repeats = 0;
  // The events and the post entry that counts them go through one transact call. A batch of three
  // with one event already held gives kept 2 and repeats 1.
  world_.transact([&](World& w) {
    for (const Json::Value& e : batch) {
      if (w.trackerEvents().addEvent(e, req.get_header_value("User-Agent")))
        ++kept;
      else
        ++repeats;
    }
    w.trackerEvents().addPost(body, kept, repeats, loseAck ? "kept, acknowledgement lost" : "kept");
  });
  setRequestNote("tracker batch kept=" + std::to_string(kept) + " repeats=" + std::to_string(repeats));
  // Comes after the transaction: the events are held although the client sees a failure, so
  // sending the batch again counts them as repeats.
  if (loseAck) return sendText(res, 500, "Internal Server Error\n");
  sendText(res, 200, "1");
}

void TrackerFront::handleUpload(const std::string& body, httplib::Response& res) {
  const std::optional<Fault> fault = take("aam");
  if (answered(fault, res)) return;
  FormFields fields = decodeForm(body);
  Json::Value kept(Json::objectValue);
  std::string events;
  for (const auto& f : fields) {
    // "events" is passed on separately from the other fields. Here the last field of a name wins,
    // unlike in fieldOf.
    if (f.first == "events")
      events = f.second;
    else
      kept[f.first] = f.second;
  }
  world_.withLock([&](World& w) { w.trackerEvents().addUpload(kept, events); });
  // An absent recordCount leaves the number blank in the note. The lookup also adds a null member
  // to kept, so it must stay after addUpload.
  setRequestNote("analytics upload records=" + kept["recordCount"].asString());
  if (fault && fault->kind == "loseack") return sendText(res, 500, "Internal Server Error\n");
  sendText(res, 200, "1");
}

void TrackerFront::handleTime(httplib::Response& res) {
  const std::optional<Fault> fault = take("time");
  if (answered(fault, res)) return;
  // The clock is read after any scripted delay, so a delayed answer carries the time at which it
  // is sent.
  sendText(res, 200, std::to_string(unixWholeSecondsNow()));
}

}  // namespace localworld
