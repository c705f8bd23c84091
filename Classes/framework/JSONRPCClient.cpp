/*
 * Turns a method call into an HTTP POST on a thread of its own and brings the outcome back to
 * exactly one callback. Call wraps the callbacks in a QNDDataConnectionHolder, SendData registers
 * it as observer of the method name, and QNDDataConnection runs an HttpClient on the request
 * thread. Reply body and failure status travel back the same way, as a string posted under that
 * name, which Response sorts into success or failure. The method name is therefore the key that
 * ties observer, in-flight mark and reply together. Request threads share only HttpClient's two
 * atomic time-out counters.
 */
#include "framework/JSONRPCClient.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/Log.h"
#include "engine/String.h"
#include "engine/ThreadCheck.h"
#include "framework/MD5.h"
#include "framework/QNDCurl.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "jsonrpc/JsonRpcNetworking.h"

namespace quandor {

namespace {

// Statuses reach the holder through the same notification as reply bodies, so only their text
// tells them apart. A new status must also be added to isStatusText, or Response would take it for
// a reply body.
const char* const kNoNetwork = "DC_NO_NETWORK";
const char* const kSendError = "DC_SEND_ERROR";
const char* const kResponseError = "DC_RESPONSE_ERROR";
const char* const kResponseTimeout = "DC_RESPONSE_TIMEOUT";

bool hasAsciiLetter(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// True when the number the reader took from text was written as a JSON
// number. The reader is lenient: it reads "007" as 7 and "-" as 0, which would
// change a digit code or a dash into another value; such texts go as strings.
// An integer too long for 64 bits, which the reader turns into an inexact
// real, also goes as its text.
bool isPlainJsonNumber(const std::string& text, const Json::Value& value) {
  // Walks the JSON number grammar over the first token: optional minus, whole part, optional
  // fraction, optional exponent. For "-12.5" the index goes 1 after the minus, 3 after "12", 4
  // after the point and 5 after the last digit, which is the token's length, so the text counts as
  // a number.
  std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  std::size_t e = text.find_first_not_of("0123456789+-.eE", b);
  const std::string token = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  if (token.empty()) return true;  // a comment came first: the reader's value stands
  std::size_t i = 0;
  // Steps over a run of digits and returns its length; 0 means that a digit the grammar requires
  // is missing.
  auto digits = [&] {
    std::size_t start = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i - start;
  };
  if (i < token.size() && token[i] == '-') ++i;
  // A leading zero must stand alone in the whole part. For "007" the index stops at 1, no point or
  // exponent follows, and the length check at the end rejects the text.
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  bool integral = true;
  if (i < token.size() && token[i] == '.') {
    ++i;
    integral = false;
    if (digits() == 0) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    integral = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != token.size()) return false;
  // A token without fraction or exponent that the reader still made a real did not fit an integer
  // type, as with 25 digits; sending the value would lose digits.
  return !(integral && value.type() == Json::realValue);
}

// One argument as it goes into "params".
Json::Value argumentValue(const std::string& text) {
  // Text that parses as an object, array, string or null goes in as that JSON value, so {"a":1}
  // becomes a nested object and not a quoted string. Blank text, and text the reader refuses, goes
  // as a JSON string.
  Json::Reader reader(Json::Features::all());
  Json::Value value;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos || !reader.parse(text, value, false))
    return Json::Value(text);
  if (value.isNumeric() || value.isBool()) {
    // A letter in the text keeps it a string even when the reader found a number or boolean:
    // "true" is sent as "true" in quotes and "1e5" as the text 1e5, while "42" becomes the number
    // 42.
    if (hasAsciiLetter(text) || !isPlainJsonNumber(text, value)) return Json::Value(text);
  }
  return value;
}

// Picks the arguments that BuildHashedRequest signs. Numbers, booleans, blank text and text that
// does not parse give false and go through argumentValue instead.
bool isJsonTextKind(const std::string& text) {
  Json::Reader reader(Json::Features::all());
  Json::Value value;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos || !reader.parse(text, value, false))
    return false;
  return value.isObject() || value.isArray() || value.isString() || value.isNull();
}

// The id can be the same in each request because replies are matched by the method's notification
// name, not by id.
Json::Value requestObject(const std::string& method) {
  Json::Value root(Json::objectValue);
  root["jsonrpc"] = "2.0";
  root["id"] = 1;
  root["method"] = method;
  return root;
}

// Changes both arguments: the null lands at index count, one past the last argument, so count must
// equal the number of entries already in params. With no arguments, params becomes [null].
std::string writeRequest(Json::Value& root, Json::Value& params, std::size_t count) {
  params[static_cast<Json::ArrayIndex>(count)] = Json::Value();  // the closing null
  root["params"] = params;
  Json::FastWriter writer;
  return writer.write(root);
}

bool isStatusText(const std::string& text) {
  return text == kNoNetwork || text == kSendError || text == kResponseError || text == kResponseTimeout;
}

// "error" absent, null (which the parser gives as an empty string) or an
// empty object means success; anything else carries an error.
bool carriesError(engine::Object* error) {
  // The type decides what counts as empty: {} has count 0 and "" has no text, so neither is an
  // error, while {"code":5} is one.
  if (!error) return false;
  if (auto* d = dynamic_cast<engine::Dictionary*>(error)) return d->count() != 0;
  if (auto* s = dynamic_cast<engine::String*>(error)) return !s->text().empty();
  return true;
}

}  // namespace

// ---- QNDDataConnectionHolder

QNDDataConnectionHolder::QNDDataConnectionHolder(engine::Object* successTarget,
                                                 engine::ObjectHandler successCallback,
                                                 engine::Object* failureTarget,
                                                 engine::ObjectHandler failureCallback,
                                                 const std::string& methodName)
    : m_successTarget(successTarget),
      m_successCallback(successCallback),
      m_failureTarget(failureTarget),
      m_failureCallback(failureCallback),
      m_methodName(methodName) {
  // Each target gets its own reference, even when both are the same object; the destructor gives
  // back both.
  engine::safeRetain(m_successTarget);
  engine::safeRetain(m_failureTarget);
}

QNDDataConnectionHolder::~QNDDataConnectionHolder() {
  engine::safeRelease(m_successTarget);
  engine::safeRelease(m_failureTarget);
}

void QNDDataConnectionHolder::callSuccess(engine::Object* object) {
  if (m_successTarget && m_successCallback) (m_successTarget->*m_successCallback)(object);
}

void QNDDataConnectionHolder::callFailure(engine::Object* object) {
  if (m_failureTarget && m_failureCallback) (m_failureTarget->*m_failureCallback)(object);
}

// Sorts the posted text in a fixed order: no string at all, a status, text that does not parse, a
// non-object, an object with an error, an object without a result, and last a success. Each step
// relies on the earlier ones having been ruled out.
void QNDDataConnectionHolder::Response(engine::Object* object) {
  QND_ASSERT_MAIN_THREAD();
  // A callback may call the same method again while this holder is still registered; the flag
  // makes a further notification under that name harmless to it.
  if (m_replied) return;
  m_replied = true;
  // The mark goes before the callbacks run. Otherwise a callback that calls the same method again
  // would have its new call dropped as still in flight.
  QNDDataConnectionContainer::sharedQNDDataConnections()->RemoveCurrentQNDDataConnections(m_methodName);

  auto* posted = dynamic_cast<engine::String*>(object);
  const std::string text = posted ? posted->text() : std::string();
  if (!posted) {
    auto* status = new engine::String(kResponseError);
    callFailure(status);
    status->release();
  } else if (isStatusText(text)) {
    callFailure(posted);
  } else {
    engine::Object* reply = QNDJSONParser::ParseData(text);
    auto* dictionary = dynamic_cast<engine::Dictionary*>(reply);
    if (!reply) {
      engine::log("QNDJSONParser no Data");
      callFailure(posted);
    } else if (!dictionary) {
      auto* jsonError = new QNDString("JSON_ERROR", QNDString::Kind::String);
      callFailure(jsonError);
      jsonError->release();
    } else if (carriesError(dictionary->objectForKey("error"))) {
      callFailure(posted);
    } else if (!dictionary->hasKey("result")) {
      // Neither a result nor an error: the call did not happen as far as the
      // caller can know, so it is not a success.
      engine::log("[JSONRPCClient] the reply to %s carries neither a result nor an error",
                  m_methodName.c_str());
      callFailure(posted);
    } else {
      callSuccess(dictionary->objectForKey("result"));
    }
  }
  addToRemoveArray();
}

// Must be the holder's last step. Deregistration comes first, so the notification center no longer
// knows the holder when it dies, and autorelease rather than release keeps the object alive while
// Response is still returning through it.
void QNDDataConnectionHolder::addToRemoveArray() {
  QND_ASSERT_MAIN_THREAD();
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, m_methodName);
  autorelease();
}

// ---- QNDDataConnectionContainer

QNDDataConnectionContainer::QNDDataConnectionContainer()
    : m_connections(engine::Dictionary::createRetained()) {}

QNDDataConnectionContainer* QNDDataConnectionContainer::sharedQNDDataConnections() {
  // Created on first use and never deleted, so the pointer stays valid until the process ends.
  static auto* container = new QNDDataConnectionContainer();
  return container;
}

void QNDDataConnectionContainer::SetCurrentQNDDataConnections(const std::string& name) {
  QND_ASSERT_MAIN_THREAD();
  auto* text = new engine::String(name);
  // Only the key matters to the lookups; the string stored under it merely fills the value slot.
  m_connections->setObject(text, name);
  text->release();
}

bool QNDDataConnectionContainer::CheckCurrentQNDDataConnections(const std::string& name) const {
  QND_ASSERT_MAIN_THREAD();
  return m_connections->hasKey(name);
}

void QNDDataConnectionContainer::RemoveCurrentQNDDataConnections(const std::string& name) {
  QND_ASSERT_MAIN_THREAD();
  if (name.empty()) return;
  m_connections->removeObjectForKey(name);
}

int QNDDataConnectionContainer::GetConnectionCount() const {
  QND_ASSERT_MAIN_THREAD();
  return static_cast<int>(m_connections->count());
}

// ---- QNDDataConnection

QNDDataConnection::QNDDataConnection(const std::string& url)
    : m_serverURL(url),
      m_threadArg(*this, &QNDDataConnection::MethodForThread, nullptr),
      m_thread(&m_threadArg) {}

QNDDataConnection::~QNDDataConnection() = default;

bool QNDDataConnection::getGotData() {
  Json::Rpc::ScopedLock lock(m_mutex);
  return m_gotData;
}

void QNDDataConnection::setGotData(bool gotData) {
  Json::Rpc::ScopedLock lock(m_mutex);
  m_gotData = gotData;
}

void QNDDataConnection::SendDataToServer(const std::string& url, const std::string& request,
                                         const std::string& method) {
  QND_ASSERT_MAIN_THREAD();
  QNDDataConnectionContainer* inFlight = QNDDataConnectionContainer::sharedQNDDataConnections();
  if (inFlight->CheckCurrentQNDDataConnections(method)) return;
  // This one reference passes to the thread on a successful start. If the start fails, no thread
  // will release it, so it is released below after the status has been posted.
  auto* connection = new QNDDataConnection(url);
  connection->setNotificationToBeFired(method);
  engine::log("Notification Received : %s", method.c_str());
  engine::log("STARTING THREAD FROM GAME");
  if (!connection->SendData(request, method)) {
    // No thread: answer the call now rather than leave it in flight forever.
    connection->postNotification(method, kSendError);
    connection->release();
  }
  inFlight->SetCurrentQNDDataConnections(method);
}

bool QNDDataConnection::SendData(const std::string& request, const std::string& name) {
  // libcurl's global set-up has to be done before request threads use the library, so it happens
  // here on the calling side and not first in the thread.
  QNDCurl::GlobalInit();
  m_notificationName = name;
  // The thread outlives the caller's string, so it works on a heap copy. The thread frees that
  // copy through DistroyQNDDataConnection; after a failed start it is freed here.
  m_threadRequest = new std::string(request);
  m_threadArg.SetArg(m_threadRequest);
  m_threadResult = 0;
  // Once started, the thread owns the connection and may already have ended
  // it: nothing here touches the object after a successful start.
  if (m_thread.Start(true)) return true;
  m_threadResult = -1;
  delete m_threadRequest;
  m_threadRequest = nullptr;
  return false;
}

void* QNDDataConnection::MethodForThread(void* arg) {
  auto* request = static_cast<std::string*>(arg);
  // Refers to a member of this connection, so it must not be used once DistroyQNDDataConnection
  // has run, since that may destroy the object.
  const std::string& name = m_notificationName;
  if (!networking::init()) {
    engine::log("Networking initialization: failed");
    postNotification(name, kNoNetwork);
    DistroyQNDDataConnection(request);
    return nullptr;
  }
  engine::log("Sending Request: %s", name.c_str());
  {
    // The inner block ends the client, and with it the curl handle, before the networking clean-up
    // and before the connection is released.
    Json::Rpc::HttpClient client(m_serverURL);
    if (client.Send(*request) != 0) {
      engine::log("Error: %s", name.c_str());
      postNotification(name, kSendError);
    } else {
      std::string reply;
      std::string chunk;
      // Send returns only after the transfer has ended, so this loop does not wait: it joins the
      // queued chunks in order of arrival and stops when Recv returns 0.
      while (client.Recv(chunk) > 0) {
        if (!chunk.empty()) {
          setGotData(true);
          reply += chunk;
        }
        chunk.clear();
      }
      if (!reply.empty()) {
        postNotification(name, reply);
      } else {
        postNotification(name, kResponseError);
        engine::log("Error: while receiving data! %s", name.c_str());
      }
    }
    client.Close();
  }
  networking::cleanup();
  DistroyQNDDataConnection(request);
  return nullptr;
}

// Once the request has been given up, the thread's later reply or status is dropped here. The lock
// covers only the flag, so the notification center is called without it.
void QNDDataConnection::postNotification(const std::string& name, const std::string& text) {
  {
    Json::Rpc::ScopedLock lock(m_mutex);
    if (m_gaveUp) return;
  }
  auto* posted = new engine::String(text);
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, posted);
  posted->release();
}

void QNDDataConnection::DistroyQNDDataConnection(std::string* request) {
  delete request;
  // Has to come last, because it may drop the final reference and destroy the connection on the
  // request thread.
  release();
}

void QNDDataConnection::setTimeOutRequest() {
  {
    Json::Rpc::ScopedLock lock(m_mutex);
    if (m_gotData || m_gaveUp) return;
  }
  // postNotification takes m_mutex itself, so the lock of the check above has ended by now.
  // m_gaveUp is set only after the post, since postNotification stays silent once the flag is
  // true.
  postNotification(m_notificationName, kResponseTimeout);
  engine::log("Error: %s", m_notificationName.c_str());
  Json::Rpc::ScopedLock lock(m_mutex);
  m_gaveUp = true;
}

// ---- JSONRPCClient

JSONRPCClient::JSONRPCClient() : m_canRemoveHolders(engine::Array::createRetained()) {}

JSONRPCClient::~JSONRPCClient() { engine::safeRelease(m_canRemoveHolders); }

JSONRPCClient* JSONRPCClient::sharedJSONRPCClient() {
  static auto* client = new JSONRPCClient();
  return client;
}

void JSONRPCClient::SetURL(const std::string& url) { sharedJSONRPCClient()->setServerURL(url); }

void JSONRPCClient::setCanRemoveHolders(engine::Array* holders) {
  engine::assignRetained(m_canRemoveHolders, holders);
}

// Once ended is set, every later argument is ignored. Collect over "7", "__null__", "x" yields
// just "7", and BuildRequest then writes params as [7,null].
bool JSONRPCClient::Add(std::vector<std::string>& out, bool& ended, const char* arg) {
  if (ended) return false;
  if (!arg || std::strcmp(arg, "__null__") == 0) {
    ended = true;
    return false;
  }
  out.emplace_back(arg);
  return true;
}

std::string JSONRPCClient::BuildRequest(const std::string& method, const std::vector<std::string>& args) {
  Json::Value root = requestObject(method);
  Json::Value params(Json::arrayValue);
  for (std::size_t i = 0; i < args.size(); ++i)
    params[static_cast<Json::ArrayIndex>(i)] = argumentValue(args[i]);
  return writeRequest(root, params, args.size());
}

std::string JSONRPCClient::BuildHashedRequest(const std::string& key, int number, const std::string& method,
                                              const std::vector<std::string>& args) {
  Json::Value root = requestObject(method);
  Json::Value params(Json::arrayValue);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (isJsonTextKind(arg)) {
      // With argument [1,2], number 5 and key K, the signed part is "[1,2]|5", the digest is taken
      // over "[1,2]|5|K", and the parameter is "[1,2]|5|" followed by the digest. The key enters
      // only the digest. The argument's text is used exactly as given, because writing it out anew
      // could change the bytes being hashed.
      const std::string signedPart = arg + "|" + std::to_string(number);
      params[static_cast<Json::ArrayIndex>(i)] = signedPart + "|" + MD5::digestString(signedPart + "|" + key);
    } else {
      params[static_cast<Json::ArrayIndex>(i)] = argumentValue(arg);
    }
  }
  return writeRequest(root, params, args.size());
}

void JSONRPCClient::Call(const std::string& url, engine::Object* successTarget,
                         engine::ObjectHandler successCallback, engine::Object* failureTarget,
                         engine::ObjectHandler failureCallback, const char* method,
                         const std::string& request) {
  QND_ASSERT_MAIN_THREAD();
  const std::string name = method ? method : "";
  // The holder starts with one reference, which SendData takes over: it is released there if the
  // call is dropped, and otherwise by the holder after its reply.
  auto* holder =
      new QNDDataConnectionHolder(successTarget, successCallback, failureTarget, failureCallback, name);
  sharedJSONRPCClient()->SendData(url, holder, request, name);
}

void JSONRPCClient::SendData(const std::string& url, QNDDataConnectionHolder* holder,
                             const std::string& request, const std::string& method) {
  QND_ASSERT_MAIN_THREAD();
  // Checked before registering. A second holder under the same name would also be notified by the
  // first call's reply and run its callbacks for a request that was never sent.
  if (QNDDataConnectionContainer::sharedQNDDataConnections()->CheckCurrentQNDDataConnections(method)) {
    holder->release();  // dropped: neither callback runs
    return;
  }
  // Registration precedes the send so that even an immediate reply or a failed thread start finds
  // its observer.
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      holder, ENGINE_OBJECT_HANDLER(QNDDataConnectionHolder::Response), method, nullptr);
  QNDDataConnection::SendDataToServer(url, request, method);
}

void JSONRPCClient::NetworkInit() { QNDCurl::GlobalInit(); }

void JSONRPCClient::NetworkCleanup() { networking::cleanup(); }

}  // namespace quandor

namespace Json {
namespace Rpc {

using quandor::QNDCurl;

// Atomic because several request threads may read and change them at once; both carry over from
// one transfer to the next.
std::atomic<int> HttpClient::timeoutTimer{HttpClient::kBaseTimeout};
std::atomic<int> HttpClient::timeOutCountInASession{0};

namespace {
int64_t steadyMs() {
  // The steady clock does not jump when the device's time is changed, so elapsed times and
  // deadlines computed from it hold.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sets one option during set-up; a failure is written out and ends the set-up.
template <class V>
bool setOption(CURL* handle, CURLoption option, V value) {
  CURLcode code = curl_easy_setopt(handle, option, value);
  if (code == CURLE_OK) return true;
  std::fprintf(stderr, "%s\n", curl_easy_strerror(code));
  return false;
}
}  // namespace

HttpClient::HttpClient(const std::string& url) : Client(url, 0) {
  // The handle stays null when libcurl cannot be set up. Send then reports CURLE_FAILED_INIT, and
  // the address and port setters skip their curl calls.
  m_curlHandle = QNDCurl::GlobalInit() ? curl_easy_init() : nullptr;
  if (!m_curlHandle) return;
  m_headers = curl_slist_append(m_headers, "Content-Type: application/json-rpc");
  m_headers = curl_slist_append(m_headers, "Accept: application/json-rpc");
  QNDCurl::ApplyTransportSecurity(m_curlHandle);
  setOption(m_curlHandle, CURLOPT_WRITEFUNCTION, &HttpClient::StaticRecv) &&
      setOption(m_curlHandle, CURLOPT_WRITEDATA, static_cast<void*>(this)) &&
      setOption(m_curlHandle, CURLOPT_HTTPHEADER, m_headers) && setOption(m_curlHandle, CURLOPT_POST, 1L) &&
      setOption(m_curlHandle, CURLOPT_URL, m_address.c_str());
}

HttpClient::~HttpClient() {
  // The handle goes first because it still points to the header list, which libcurl does not copy.
  if (m_curlHandle) curl_easy_cleanup(m_curlHandle);
  curl_slist_free_all(m_headers);
}

void HttpClient::ChangeAddress(const std::string& address) {
  Client::ChangeAddress(address);
  if (m_curlHandle) curl_easy_setopt(m_curlHandle, CURLOPT_URL, m_address.c_str());
}

void HttpClient::ChangePort(uint16_t port) {
  Client::ChangePort(port);
  if (m_curlHandle) curl_easy_setopt(m_curlHandle, CURLOPT_PORT, static_cast<long>(port));
}

int HttpClient::Send(const std::string& data) {
  if (m_address.empty()) return -1;
  if (!m_curlHandle) return CURLE_FAILED_INIT;
  // The counters start afresh for each transfer, so the size limit and the test for a silent
  // time-out concern this transfer alone.
  m_startMs = m_lastDataMs = steadyMs();
  m_receivedAny = false;
  m_receivedBytes = 0;
  m_status = 0;
  // Keeps libcurl from using signals for its time-outs, which does not work in a process with
  // several threads.
  curl_easy_setopt(m_curlHandle, CURLOPT_NOSIGNAL, 1L);
  const int base = timeoutTimer.load();
  std::printf("\ncurl_easy_setopt(m_curlHandle, CURLOPT_TIMEOUT, timeoutTimer)%d\n", base);
  curl_easy_setopt(m_curlHandle, CURLOPT_TIMEOUT_MS, QNDCurl::Milliseconds(base));
  // Remembered for StoreRecv, because another request thread may change timeoutTimer while this
  // transfer runs.
  m_baseTimeout = base;
  curl_easy_setopt(m_curlHandle, CURLOPT_CONNECTTIMEOUT_MS, QNDCurl::Milliseconds(kConnectTimeout));
  curl_easy_setopt(m_curlHandle, CURLOPT_TCP_NODELAY, 1L);
  // Kept in a member because CURLOPT_POSTFIELDS stores only the pointer; the text must stay
  // unchanged until curl_easy_perform returns.
  m_body = Encapsulate(data);
  curl_easy_setopt(m_curlHandle, CURLOPT_URL, m_address.c_str());
  curl_easy_setopt(m_curlHandle, CURLOPT_POSTFIELDS, m_body.c_str());
  curl_easy_setopt(m_curlHandle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size()));
  // Blocks for the whole transfer and calls StaticRecv on this same thread for the data that
  // arrives.
  CURLcode code = curl_easy_perform(m_curlHandle);
  m_status = QNDCurl::ResponseStatus(m_curlHandle);
  int result = 0;
  if (code != CURLE_OK) {
    std::fprintf(stderr, "%s\n", curl_easy_strerror(code));
    result = code;
  } else if (!QNDCurl::IsSuccessStatus(m_status)) {
    // An error page, a proxy's answer or a redirect is not the backend's reply.
    std::fprintf(stderr, "HTTP status %ld\n", m_status);
    result = CURLE_HTTP_RETURNED_ERROR;
  }
  // Only a time-out without a single byte counts, which includes one while connecting. The third
  // makes the count 3, above the 2 forgiven, so StoreRecv no longer lowers the timer again.
  if (code == CURLE_OPERATION_TIMEDOUT && !m_receivedAny) {
    timeoutTimer.store(kRaisedTimeout);
    timeOutCountInASession.fetch_add(1);
  }
  m_lastDataMs = steadyMs();
  return result;
}

size_t HttpClient::StaticRecv(char* bytes, size_t size, size_t count, void* client) {
  const size_t n = size * count;
  // Returning another number than n tells libcurl that the write failed, and Send then returns
  // CURLE_WRITE_ERROR.
  if (!static_cast<HttpClient*>(client)->StoreRecv(std::string(bytes, n))) return 0;  // cuts the transfer
  return n;
}

bool HttpClient::StoreRecv(const std::string& chunk) {
  ScopedLock lock(m_recvMutex);
  const int64_t now = steadyMs();
  // libcurl measures this limit from the start of the transfer, so the time already spent is added
  // in. With a base of 45, a chunk at 30 s moves the limit to 75 s; one at 150 s would give 195
  // and is held to 180.
  const long extended = static_cast<long>(now - m_startMs) + QNDCurl::Milliseconds(m_baseTimeout);
  curl_easy_setopt(m_curlHandle, CURLOPT_TIMEOUT_MS, std::min(QNDCurl::Milliseconds(kMaxTimeout), extended));
  m_lastDataMs = now;
  std::printf("\nRequest response delay %lld", static_cast<long long>((now - m_startMs) / 1000));
  if (timeOutCountInASession.load() <= kSilentTimeoutsForgiven) timeoutTimer.store(kBaseTimeout);
  m_receivedAny = true;
  m_receivedBytes += chunk.size();
  // Counts all bytes received, including those of chunks already dropped from the list, so a short
  // list does not raise the limit. The chunk that exceeds it is not stored.
  if (m_receivedBytes > QNDCurl::MaxReplyBytes()) return false;
  m_recvList.push_back(chunk);
  // The default of -1 skips this, and 0 discards each chunk at once. With 2, starting from an
  // empty list, the third chunk pushes out the first.
  if (m_recvListSize >= 0 && m_recvList.size() > static_cast<std::size_t>(m_recvListSize))
    m_recvList.pop_front();
  return true;
}

// Does not wait, and leaves data untouched when the list is empty.
int HttpClient::Recv(std::string& data) {
  ScopedLock lock(m_recvMutex);
  if (m_recvList.empty()) return 0;
  data = std::move(m_recvList.front());
  m_recvList.pop_front();
  return static_cast<int>(data.size());
}

void HttpClient::SetRecvListSize(int size) {
  ScopedLock lock(m_recvMutex);
  m_recvListSize = size;
}

int HttpClient::GetRecvListSize() const { return m_recvListSize; }

bool HttpClient::WaitRecv(std::string& data) {
  while (Recv(data) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

bool HttpClient::WaitRecv(std::string& data, unsigned int seconds) {
  const int64_t until = steadyMs() + QNDCurl::Milliseconds(static_cast<int>(seconds));
  // Recv is tried before the clock is read, so even 0 seconds makes one attempt and picks up a
  // chunk that is already queued.
  while (Recv(data) == 0) {
    if (steadyMs() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace Rpc
}  // namespace Json
