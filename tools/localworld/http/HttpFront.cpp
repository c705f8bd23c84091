/*
 * Answers JSON-RPC calls and error reports. A call passes the parse, UTF-8, shape, params and
 * method checks; then a scripted fault may delay it or replace its reply, and otherwise the
 * backend runs it. Handlers leave a note for the request log line, and calls past the shape check
 * also go to the call log unless their delay is cut short. The note is thread-local, so whoever
 * takes it must run on the handler's thread.
 */
#include "http/HttpFront.h"

#include "core/TypedForm.h"

namespace localworld {

namespace {

thread_local std::string tRequestNote;

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p++;
    if (c < 0x80) continue;
    int more = 0;
    // least is the smallest code point that needs this many bytes, so a smaller result is an
    // overlong form: C0 80 decodes to 0, below 0x80, and is refused, while C3 A9 gives 0xE9 and
    // passes.
    unsigned int code = 0, least = 0;
    if ((c & 0xe0) == 0xc0) {
      more = 1, code = c & 0x1f, least = 0x80;
    } else if ((c & 0xf0) == 0xe0) {
      more = 2, code = c & 0x0f, least = 0x800;
    } else if ((c & 0xf8) == 0xf0) {
      more = 3, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before the loop below could read past
    // it.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xc0) != 0x80) return false;
      code = (code << 6) | (*p & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
  }
  return true;
}

// Every text and member name of a parsed request is UTF-8 (escapes such as a
// lone "\udc00" decode to bytes that are not).
bool allUtf8(const Json::Value& value) {
  if (value.isString()) return isUtf8(value.asString());
  if (value.isArray()) {
    for (const Json::Value& v : value)
      if (!allUtf8(v)) return false;
  } else if (value.isObject()) {
    for (const std::string& name : value.getMemberNames())
      if (!isUtf8(name) || !allUtf8(value[name])) return false;
  }
  // Numbers, booleans and null hold no text, and empty arrays and objects pass too.
  return true;
}

const char* kJsonRpcType = "application/json-rpc";

// Errors go out with HTTP status 200 as well; a client tells them apart by the "error" member in
// the body.
void sendRpc(httplib::Response& res, const Json::Value& reply) {
  res.status = 200;
  res.set_content(compactJson(reply) + "\n", kJsonRpcType);
}

Json::Value rpcEnvelope(const Json::Value& id) {
  Json::Value reply(Json::objectValue);
  reply["jsonrpc"] = "2.0";
  reply["id"] = id;
  return reply;
}

void sendRpcError(httplib::Response& res, const Json::Value& id, int code, const std::string& message) {
  Json::Value reply = rpcEnvelope(id);
  reply["error"]["code"] = code;
  reply["error"]["message"] = message;
  sendRpc(res, reply);
}

// Answers with a fault in place of the method's reply.
void sendFault(httplib::Response& res, const Fault& fault, const Json::Value& id) {
  switch (fault.kind) {
    case Fault::Kind::Error:
      sendRpcError(res, id, fault.code, fault.message);
      break;
    case Fault::Kind::Http500:
      res.status = 500;
      res.set_content("Internal Server Error\n", "text/plain");
      break;
    case Fault::Kind::Garbage:
      res.status = 200;
      // Cut-off JSON inside HTML, so a client that trusts the 200 still fails when it parses the
      // body.
      res.set_content("<html><body>502 upstream garbage {\"jsonrpc\":", "text/html");
      break;
    case Fault::Kind::NoResult:
      // The envelope alone, with neither "result" nor "error".
      sendRpc(res, rpcEnvelope(id));
      break;
    case Fault::Kind::Empty:
      res.status = 200;
      res.set_content("", kJsonRpcType);
      break;
    case Fault::Kind::Result: {
      Json::Value reply = rpcEnvelope(id);
      reply["result"] = fault.result;
      sendRpc(res, reply);
      break;
    }
    // handleJsonRpc() does not pass this kind on: after the wait it makes the real call instead.
    case Fault::Kind::Delay:
      break;
  }
}

}  // namespace

// The deadline is fixed once, so a wake-up without stop() resumes the same wait instead of
// starting it over. At the time-out stopping_ is read again, since stop() may have come at the
// same moment. Nothing resets the flag, so after stop() each call returns false at once.
bool Pause::waitMs(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  engine::MutexLock lock(mutex_);
  while (!stopping_) {
    if (cv_.wait_until(lock.native(), deadline) == std::cv_status::timeout) return !stopping_;
  }
  return false;
}

void Pause::stop() {
  engine::MutexLock lock(mutex_);
  // Set under the lock, so a waiter cannot miss it between testing the flag and going to sleep.
  // Several workers may be waiting, hence notify_all().
  stopping_ = true;
  cv_.notify_all();
}

void setRequestNote(const std::string& note) { tRequestNote = note; }

// Taking the note empties it, so it cannot show up again in the line of the next request this
// thread serves.
std::string takeRequestNote() {
  std::string note;
  note.swap(tRequestNote);
  return note;
}

void HttpFront::install(httplib::Server& server) {
  server.Post(kJsonRpcPath,
              [this](const httplib::Request& req, httplib::Response& res) { handleJsonRpc(req, res); });
  // Read through a content reader, so a long form body is not cut off by the
  // library's small limit for parsed forms; the server's body limit still holds.
  server.Post(kErrorTrackerPath, [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
    std::string body;
    reader([&](const char* data, size_t length) {
      body.append(data, length);
      return true;
    });
    handleErrorReport(req, res, body);
  });
}

void HttpFront::handleJsonRpc(const httplib::Request& req, httplib::Response& res) {
  Json::Value request;
  std::string why;
  if (!parseJson(req.body, request, &why)) {
    setRequestNote("parse error");
    // No id can be read from a body that does not parse, so the reply carries null.
    sendRpcError(res, Json::Value::nullSingleton(), kParseError, "Parse error");
    return;
  }
  // Kept texts are served back in replies, which must stay valid JSON.
  if (!allUtf8(request)) {
    setRequestNote("parse error: not UTF-8");
    sendRpcError(res, Json::Value::nullSingleton(), kParseError, "Parse error: text that is not UTF-8");
    return;
  }
  // isObject() must come first: looking up a member by name in an array or a text is an error in
  // JsonCpp.
  if (!request.isObject() || !request["method"].isString() || request["method"].asString().empty()) {
    setRequestNote("invalid request");
    sendRpcError(res, request.isObject() ? request["id"] : Json::Value::nullSingleton(), kInvalidRequest,
                 "Invalid Request");
    return;
  }
  // A missing id reads as null, so a call without one is still answered, with a null id.
  const Json::Value id = request["id"];
  const std::string method = request["method"].asString();
  // Missing params count as an empty array, but an explicit null is kept and refused below.
  Json::Value params = request.isMember("params") ? request["params"] : Json::Value(Json::arrayValue);
  // Looked up before the checks below so that refused calls are logged with their player too;
  // params may therefore be of any JSON kind here.
  const std::string player = backend_.playerOf(method, params);
  std::string note = method + (player.empty() ? "" : " player=" + player);

  if (!params.isArray()) {
    setRequestNote(note + " invalid params");
    calls_.add(method, player, params, "error " + std::to_string(kInvalidParams));
    sendRpcError(res, id, kInvalidParams, "Invalid params: params must be an array");
    return;
  }
  if (!backend_.has(method)) {
    setRequestNote(note + " unknown method");
    calls_.add(method, player, params, "error " + std::to_string(kMethodNotFound));
    sendRpcError(res, id, kMethodNotFound, "Method not found");
    return;
  }

  // The fault book is asked only after the checks, so a refused call never reaches it.
  std::optional<Fault> fault = faults_.take(method);
  // Any kind of fault can carry a delay, and the wait comes first. Kind Delay then goes on to the
  // real call, the others to the fault's reply.
  if (fault && fault->delayMs > 0 && !pause_.waitMs(fault->delayMs)) {
    res.status = 503;
    setRequestNote(note + " stopped while delayed");
    return;
  }
  if (fault && fault->kind != Fault::Kind::Delay) {
    // The backend runs the call but its outcome is dropped, so the client sees the fault although
    // the call may have taken effect, as when a reply is lost on the way.
    if (fault->apply) backend_.call(method, params);
    std::string outcome = std::string("fault ") + kindName(fault->kind) + (fault->apply ? " (applied)" : "");
    setRequestNote(note + " " + outcome);
    calls_.add(method, player, params, outcome);
    sendFault(res, *fault, id);
    return;
  }

  RpcOutcome outcome = backend_.call(method, params);
  if (outcome.ok) {
    setRequestNote(note + " ok");
    calls_.add(method, player, params, "ok");
    Json::Value reply = rpcEnvelope(id);
    reply["result"] = outcome.result;
    sendRpc(res, reply);
  } else {
    setRequestNote(note + " error " + std::to_string(outcome.code));
    calls_.add(method, player, params, "error " + std::to_string(outcome.code));
    sendRpcError(res, id, outcome.code, outcome.message);
  }
}

// The path stands in for a method name as the fault's key. Without apply a fault refuses the
// report before it is stored; with apply the report is stored first and the answer is still a 500.
// The kind does not shape the reply here, except that Delay leads to the normal one.
void HttpFront::handleErrorReport(const httplib::Request& req, httplib::Response& res,
                                  const std::string& body) {
  std::optional<Fault> fault = faults_.take(kErrorTrackerPath);
  if (fault && fault->delayMs > 0 && !pause_.waitMs(fault->delayMs)) {
    res.status = 503;
    return;
  }
  if (fault && fault->kind != Fault::Kind::Delay && !fault->apply) {
    setRequestNote(std::string("error report refused: fault ") + kindName(fault->kind));
    res.status = 500;
    res.set_content("Internal Server Error\n", "text/plain");
    return;
  }
  FormFields fields = decodeForm(body);
  std::string tag;
  // There is no break, so the last of several error_tag fields wins.
  for (const auto& f : fields)
    if (f.first == "error_tag") tag = f.second;
  int64_t id = world_.withLock(
      [&](World& w) { return w.errorReports().add(body, fields, req.get_header_value("User-Agent")); });
  setRequestNote("error report " + std::to_string(id) + (tag.empty() ? "" : " tag=" + tag));
  if (fault && fault->kind != Fault::Kind::Delay) {
    res.status = 500;
    res.set_content("Internal Server Error\n", "text/plain");
    return;
  }
  res.status = 200;
  res.set_content("OK", "text/plain");
}

}  // namespace localworld
