// The game's JSON-RPC client: every backend call goes through it.
//
// A caller names a method, a success and a failure callback and its string
// arguments, ended by "__null__". The client builds a JSON-RPC 2.0 request,
// {"id":1,"jsonrpc":"2.0","method":M,"params":[args...,null]} and a line
// feed, and posts it over HTTP on a detached thread of its own. The thread
// posts the reply body, or a status text when the exchange failed, as a
// notification named after the method; on the main thread the call's holder
// turns it into one call of the success callback (with the reply's "result")
// or of the failure callback (with an engine string: the status text, the raw
// body, or "JSON_ERROR" for a body that is a bare JSON value). A reply object
// succeeds when its "error" is absent, null or empty and it has a "result"
// member (of any value, null included); one with neither a result nor an
// error fails with the raw body (logged).
//
// Status texts: "DC_NO_NETWORK" (networking unavailable), "DC_SEND_ERROR" (no
// address, connection or transfer failure, time-out, a reply too large to
// keep, or an HTTP status other than 2xx), "DC_RESPONSE_ERROR" (an empty body),
// "DC_RESPONSE_TIMEOUT" (see setTimeOutRequest).
//
// A call of a method that is already in flight (sent, reply not yet
// dispatched) is dropped: nothing is sent and neither of its callbacks runs.
//
// Threads: calls, holders, the in-flight set and reply dispatch belong to the
// main thread; each request runs on its own detached thread, whose only
// contact with the rest of the system is one notification post. A checked
// build aborts on a main-thread call made from another thread
// (engine/ThreadCheck.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "jsonrpc/JsonRpcClient.h"
#include "jsonrpc/JsonRpcThread.h"

namespace quandor {

// One call waiting for its reply. It observes the method's notification from
// the call to the reply, and keeps both targets alive (retained) until it is
// destroyed, at the end of the frame of its reply, so a screen closed while
// its call is in flight is never called after it was freed.
class QNDDataConnectionHolder : public engine::Object {
 public:
  QNDDataConnectionHolder(engine::Object* successTarget, engine::ObjectHandler successCallback,
                          engine::Object* failureTarget, engine::ObjectHandler failureCallback,
                          const std::string& methodName);
  ~QNDDataConnectionHolder() override;

  // Main thread: the observer callback for the method's notification; object
  // is the posted engine string. Unmarks the method, runs exactly one of the
  // callbacks, then addToRemoveArray(). A second call does nothing.
  void Response(engine::Object* object);
  // Removes this holder's registration and hands its reference to the
  // autorelease pool.
  void addToRemoveArray();

  bool getReplied() const { return m_replied; }
  const std::string& getMethodName() const { return m_methodName; }

 private:
  void callSuccess(engine::Object* object);
  void callFailure(engine::Object* object);

  bool m_replied = false;
  engine::Object* m_successTarget;
  engine::ObjectHandler m_successCallback;
  engine::Object* m_failureTarget;
  engine::ObjectHandler m_failureCallback;
  std::string m_methodName;
};

// The set of method names in flight. Main thread only; no lock.
class QNDDataConnectionContainer {
 public:
  static QNDDataConnectionContainer* sharedQNDDataConnections();

  void SetCurrentQNDDataConnections(const std::string& name);
  bool CheckCurrentQNDDataConnections(const std::string& name) const;
  // An empty name is never unmarked.
  void RemoveCurrentQNDDataConnections(const std::string& name);
  int GetConnectionCount() const;

 private:
  QNDDataConnectionContainer();
  engine::Dictionary* m_connections;
};

// One request on its own thread. Created on the main thread with one
// reference, which the thread takes over and releases as its last act.
class QNDDataConnection : public engine::Object {
 public:
  explicit QNDDataConnection(const std::string& url);
  ~QNDDataConnection() override;

  virtual bool getGotData();
  virtual void setGotData(bool gotData);
  virtual int getTimeOut() const { return m_timeOut; }
  virtual void setTimeOut(int seconds) { m_timeOut = seconds; }

  // Main thread. Starts the request thread for method unless the method is in
  // flight, and marks it in flight. When no thread can be started the method's
  // holder gets "DC_SEND_ERROR".
  static void SendDataToServer(const std::string& url, const std::string& request, const std::string& method);

  // Starts the detached thread with a copy of request, to be posted under
  // name. False when no thread could be started.
  bool SendData(const std::string& request, const std::string& name);
  // The request thread: sends, gathers the reply, posts once, ends the
  // connection. request is a std::string* that the thread frees.
  void* MethodForThread(void* request);
  // Posts text as an engine string under name (nothing after
  // setTimeOutRequest posted its status).
  void postNotification(const std::string& name, const std::string& text);
  // Frees the request copy and releases the thread's reference.
  void DistroyQNDDataConnection(std::string* request);
  void setNotificationToBeFired(const std::string& name) { m_notificationName = name; }
  const std::string& getNotificationToBeFired() const { return m_notificationName; }

  // If no data has arrived yet, posts "DC_RESPONSE_TIMEOUT" under the
  // notification name, logs "Error: %s" and gives the request up: the thread
  // still ends by itself, but posts nothing more. Any thread.
  void setTimeOutRequest();

 private:
  Json::Rpc::Mutex m_mutex;
  bool m_gotData GUARDED_BY(m_mutex) = false;
  bool m_gaveUp GUARDED_BY(m_mutex) = false;
  int m_timeOut = 90;
  std::string m_serverURL;
  int m_threadResult = 0;
  std::string m_notificationName;
  std::string* m_threadRequest = nullptr;
  Json::Rpc::ThreadArgImpl<QNDDataConnection> m_threadArg;
  Json::Rpc::Thread m_thread;
};

class JSONRPCClient {
 public:
  // Creates the client on first use and sets its server URL.
  static void SetURL(const std::string& url);
  // The client (created on first use).
  static JSONRPCClient* sharedJSONRPCClient();

  // Main thread. Calls method on the client's server URL. The arguments are
  // C strings (or std::string); the list ends at the first "__null__" (or
  // null pointer), and at the last argument when there is none.
  template <class... Args>
  static void CallServerMethodWithParams(engine::Object* successTarget, engine::ObjectHandler successCallback,
                                         engine::Object* failureTarget, engine::ObjectHandler failureCallback,
                                         const char* method, const Args&... args) {
    Call(sharedJSONRPCClient()->getServerURL(), successTarget, successCallback, failureTarget,
         failureCallback, method, BuildRequest(method, Collect(args...)));
  }
  // The same with an explicit URL.
  template <class... Args>
  static void CallServerURLWithParams(const std::string& url, engine::Object* successTarget,
                                      engine::ObjectHandler successCallback, engine::Object* failureTarget,
                                      engine::ObjectHandler failureCallback, const char* method,
                                      const Args&... args) {
    Call(url, successTarget, successCallback, failureTarget, failureCallback, method,
         BuildRequest(method, Collect(args...)));
  }
  // As CallServerMethodWithParams, except that an argument that parses as a
  // JSON object, array, string or null is sent as the text
  // arg + "|" + number + "|" + MD5(arg + "|" + number + "|" + key).
  template <class... Args>
  static void CallServerMethodWithHashing(engine::Object* successTarget,
                                          engine::ObjectHandler successCallback,
                                          engine::Object* failureTarget,
                                          engine::ObjectHandler failureCallback, const std::string& key,
                                          int number, const char* method, const Args&... args) {
    Call(sharedJSONRPCClient()->getServerURL(), successTarget, successCallback, failureTarget,
         failureCallback, method, BuildHashedRequest(key, number, method, Collect(args...)));
  }

  // Registers holder (which the client takes over) for method and starts the
  // request; a method in flight drops the call and destroys the holder.
  void SendData(const std::string& url, QNDDataConnectionHolder* holder, const std::string& request,
                const std::string& method);

  // Makes sure libcurl is initialised (it is, once per process, before any
  // thread). Called at launch and on return from the background.
  static void NetworkInit();
  // Called on going to the background. Runs the JSON-RPC networking clean-up;
  // libcurl's global state is kept, because transfers may still be running
  // and a request sent after this call must still go out.
  static void NetworkCleanup();

  // The request text for method and args (args already cut at "__null__").
  static std::string BuildRequest(const std::string& method, const std::vector<std::string>& args);
  static std::string BuildHashedRequest(const std::string& key, int number, const std::string& method,
                                        const std::vector<std::string>& args);

  virtual engine::Array* getCanRemoveHolders() const { return m_canRemoveHolders; }
  virtual void setCanRemoveHolders(engine::Array* holders);
  virtual const std::string& getServerURL() const { return m_serverURL; }
  virtual void setServerURL(const std::string& url) { m_serverURL = url; }

 private:
  JSONRPCClient();
  virtual ~JSONRPCClient();

  static void Call(const std::string& url, engine::Object* successTarget,
                   engine::ObjectHandler successCallback, engine::Object* failureTarget,
                   engine::ObjectHandler failureCallback, const char* method, const std::string& request);

  static bool Add(std::vector<std::string>& out, bool& ended, const char* arg);
  static bool Add(std::vector<std::string>& out, bool& ended, const std::string& arg) {
    return Add(out, ended, arg.c_str());
  }
  template <class... Args>
  static std::vector<std::string> Collect(const Args&... args) {
    std::vector<std::string> out;
    bool ended = false;
    (void)ended;
    (Add(out, ended, args), ...);
    return out;
  }

  engine::Array* m_canRemoveHolders;
  std::string m_serverURL;
};

}  // namespace quandor

namespace Json {
namespace Rpc {

// The HTTP transport of one JSON-RPC request (libcurl). It lives on its
// request thread only.
//
// Time-outs (seconds): the connect time-out is 20; the transfer time-out
// starts at the process-wide timeoutTimer (45, or 60 after a transfer timed
// out without receiving anything); each received chunk extends it to the
// time so far plus this transfer's base, never beyond 180 in all. Data on any
// transfer brings timeoutTimer back to 45 while at most two silent time-outs
// were counted in the process; from the third on it stays 60. Failed
// requests are never retried here.
class HttpClient : public Client {
 public:
  static constexpr int kBaseTimeout = 45;
  static constexpr int kRaisedTimeout = 60;
  static constexpr int kMaxTimeout = 180;
  static constexpr int kConnectTimeout = 20;
  static constexpr int kSilentTimeoutsForgiven = 2;

  // The process-wide transfer time-out for new transfers (seconds) and the
  // count of silent time-outs, shared by all request threads.
  static std::atomic<int> timeoutTimer;
  static std::atomic<int> timeOutCountInASession;

  explicit HttpClient(const std::string& url);
  ~HttpClient() override;

  int Connect() override { return 0; }
  // POSTs data with the two JSON-RPC headers. 0 when a 2xx reply arrived
  // whole; otherwise the libcurl error code (CURLE_HTTP_RETURNED_ERROR for
  // another status, CURLE_WRITE_ERROR for a reply beyond QNDCurl's limit), or
  // -1 for an empty address.
  int Send(const std::string& data) override;
  // Moves the oldest received chunk into data; its length, 0 when none is left.
  int Recv(std::string& data) override;
  void Close() override {}
  int GetSocket() const override { return -1; }
  void ChangeAddress(const std::string& address) override;
  void ChangePort(uint16_t port) override;

  // The most chunks kept (-1: no limit); beyond it the oldest is dropped.
  void SetRecvListSize(int size);
  int GetRecvListSize() const;
  // Calls Recv until text arrives (or seconds pass); true when it did.
  bool WaitRecv(std::string& data);
  bool WaitRecv(std::string& data, unsigned int seconds);

  // The transfer's write callback: one chunk of size * count bytes.
  static size_t StaticRecv(char* bytes, size_t size, size_t count, void* client);
  // Keeps one chunk and extends the transfer's time-out; false when the reply
  // grew beyond QNDCurl::MaxReplyBytes() (the transfer is then cut).
  bool StoreRecv(const std::string& chunk);

  // The HTTP status of the last transfer; 0 when none arrived.
  long GetResponseStatus() const { return m_status; }

 private:
  CURL* m_curlHandle = nullptr;
  curl_slist* m_headers = nullptr;
  std::deque<std::string> m_recvList GUARDED_BY(m_recvMutex);
  int m_recvListSize = -1;
  std::size_t m_receivedBytes = 0;
  bool m_receivedAny = false;
  Mutex m_recvMutex;
  int64_t m_startMs = 0;
  int64_t m_lastDataMs = 0;
  int m_baseTimeout = kBaseTimeout;
  long m_status = 0;
  std::string m_body;
};

}  // namespace Rpc
}  // namespace Json
