// One HTTP form post on a detached thread of its own.
//
// The client POSTs the body exactly as given (the callers build it as
// percent-encoded form text; it goes with libcurl's default content type,
// application/x-www-form-urlencoded) and posts the outcome as an engine string
// under the caller's notification name: the reply body for a 2xx status, or
// "ERROR" for anything else (no transfer handle, connection failure, time-out,
// another HTTP status, a reply too large to keep). Every post ends in exactly
// one notification. No retries, no redirects followed; TLS peer and host-name
// verification are on.
//
// Time-outs: 20 s to connect, 60 s for the whole exchange.
//
// Ownership: SendDataToServer returns the client with one reference, which
// belongs to the caller. The thread holds its own reference until it ends,
// so the caller may release the client at any time.
// Threads: SendDataToServer may be called from any thread (normally the main
// thread); receivers of the notification run on the main thread.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "engine/Object.h"
#include "jsonrpc/JsonRpcThread.h"

namespace quandor {

class QNDHTTPClient : public engine::Object {
 public:
  static constexpr int kConnectTimeout = 20;
  static constexpr int kTransferTimeout = 60;

  // The same as the next form with no user agent.
  static QNDHTTPClient* SendDataToServer(const std::string& url, const std::string& body,
                                         const std::string& notificationName);
  // Starts the post. userAgent "" sends no User-Agent header of ours.
  static QNDHTTPClient* SendDataToServer(const std::string& url, const std::string& userAgent,
                                         const std::string& body, const std::string& notificationName);

  // Logs "QNDHTTPClient::QNDHTTPClient" and starts the thread at once.
  QNDHTTPClient(const std::string& url, const std::string& userAgent, const std::string& body,
                const std::string& notificationName);
  ~QNDHTTPClient() override;

  // The transfer's write callback: appends size * count bytes to reply (a
  // std::string*) and writes the number the chunk starts with to standard
  // output. Returns 0, which cuts the transfer, once the reply would grow
  // beyond QNDCurl::MaxReplyBytes().
  static size_t writefunc(char* bytes, size_t size, size_t count, void* reply);
  // The thread: one transfer, one notification. body is this client's copy.
  void* MethodForThread(void* body);

  // The libcurl result of the transfer (CURLE_OK on success); only meaningful
  // once the notification has been posted.
  int getResult() const { return m_result; }
  // The HTTP status of the reply (0 when none arrived); only meaningful once
  // the notification has been posted.
  long getStatus() const { return m_status.load(); }
  const std::string& getNotificationName() const { return m_notificationName; }

 private:
  void post(const std::string& text);

  CURL* m_curlHandle = nullptr;
  int m_result = CURLE_OK;
  std::atomic<long> m_status{0};
  std::string m_body;
  std::string m_url;
  std::string m_userAgent;
  int m_threadResult = 0;
  std::string m_notificationName;
  Json::Rpc::ThreadArgImpl<QNDHTTPClient> m_threadArg;
  Json::Rpc::Thread m_thread;
  Json::Rpc::Mutex m_mutex;
};

}  // namespace quandor
