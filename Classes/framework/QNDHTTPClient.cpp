/*
 * Runs one HTTP form post on its own thread and reports the outcome as a notification. The
 * constructor takes a reference for the thread and starts it; MethodForThread sets up libcurl,
 * which feeds the reply to writefunc in chunks, and then hands the text to post. Results are
 * stored before post is called, and the thread's reference is given back last.
 */
#include "framework/QNDHTTPClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDCurl.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

QNDHTTPClient* QNDHTTPClient::SendDataToServer(const std::string& url, const std::string& body,
                                               const std::string& notificationName) {
  return SendDataToServer(url, "", body, notificationName);
}

QNDHTTPClient* QNDHTTPClient::SendDataToServer(const std::string& url, const std::string& userAgent,
                                               const std::string& body, const std::string& notificationName) {
  return new QNDHTTPClient(url, userAgent, body, notificationName);
}

// Members are built in the order the header declares them, so m_body exists before m_threadArg
// takes its address, and m_threadArg before m_thread does the same.
QNDHTTPClient::QNDHTTPClient(const std::string& url, const std::string& userAgent, const std::string& body,
                             const std::string& notificationName)
    : m_body(body),
      m_url(url),
      m_userAgent(userAgent),
      m_notificationName(notificationName),
      m_threadArg(*this, &QNDHTTPClient::MethodForThread, &m_body),
      m_thread(&m_threadArg) {
  engine::log("QNDHTTPClient::QNDHTTPClient");
  QNDCurl::GlobalInit();
  // Taken before Start, because the thread may finish and release before Start returns. If Start
  // fails, no thread will give it back, so the branch below does.
  retain();  // the thread's reference
  if (!m_thread.Start(true)) {
    m_threadResult = -1;
    m_result = CURLE_FAILED_INIT;
    post("ERROR");
    release();
  }
}

QNDHTTPClient::~QNDHTTPClient() = default;

size_t QNDHTTPClient::writefunc(char* bytes, size_t size, size_t count, void* replyArg) {
  auto* reply = static_cast<std::string*>(replyArg);
  const size_t n = size * count;
  // The number the chunk starts with, read within the chunk's own bytes.
  char lead[32];
  // A libcurl chunk has no terminator, so at most 31 bytes are copied and closed with a zero for
  // strtol: "12;ok" prints 12, "ok" prints 0.
  const size_t leadLength = n < sizeof lead - 1 ? n : sizeof lead - 1;
  std::memcpy(lead, bytes, leadLength);
  lead[leadLength] = '\0';
  std::printf("%d", static_cast<int>(std::strtol(lead, nullptr, 10)));
  // Returning less than n makes libcurl fail with CURLE_WRITE_ERROR, which leads to "ERROR" below.
  // A reply of exactly the limit is kept.
  if (reply->size() + n > QNDCurl::MaxReplyBytes()) return 0;
  reply->append(bytes, n);
  return n;
}

void* QNDHTTPClient::MethodForThread(void* bodyArg) {
  const std::string& body = *static_cast<std::string*>(bodyArg);
  char errors[CURL_ERROR_SIZE];
  QNDCurl::HandleOptions options;
  options.purpose = "form post";
  options.connectTimeoutMs = QNDCurl::Milliseconds(kConnectTimeout);
  options.transferTimeoutMs = QNDCurl::Milliseconds(kTransferTimeout);
  options.maxFileSize = static_cast<curl_off_t>(QNDCurl::MaxReplyBytes());
  options.errorBuffer = errors;
  m_curlHandle = QNDCurl::MakeHandle(options);
  std::string reply;
  // The chain stops at the first failure. libcurl does not copy CURLOPT_POSTFIELDS, so body must
  // stay unchanged until the transfer ends; the explicit size lets it contain zero bytes.
  const bool ready =
      m_curlHandle && curl_easy_setopt(m_curlHandle, CURLOPT_URL, m_url.c_str()) == CURLE_OK &&
      curl_easy_setopt(m_curlHandle, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
      curl_easy_setopt(m_curlHandle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
          CURLE_OK &&
      curl_easy_setopt(m_curlHandle, CURLOPT_WRITEFUNCTION, &QNDHTTPClient::writefunc) == CURLE_OK &&
      curl_easy_setopt(m_curlHandle, CURLOPT_WRITEDATA, static_cast<void*>(&reply)) == CURLE_OK &&
      (m_userAgent.empty() ||
       curl_easy_setopt(m_curlHandle, CURLOPT_USERAGENT, m_userAgent.c_str()) == CURLE_OK);
  if (!ready) {
    m_result = CURLE_FAILED_INIT;
    std::fprintf(stderr, "form post: no transfer handle\n");
    if (m_curlHandle) curl_easy_cleanup(m_curlHandle);
    m_curlHandle = nullptr;
    post("ERROR");
    release();
    return nullptr;
  }

  CURLcode code = curl_easy_perform(m_curlHandle);
  const long status = QNDCurl::ResponseStatus(m_curlHandle);
  // Status and result are set before the notification goes out, so its receiver can read them.
  m_status.store(status);
  m_result = code;
  if (code != CURLE_OK) {
    std::fprintf(stderr, "curl_easy_perform() failed: %s\n", errors[0] ? errors : curl_easy_strerror(code));
    post("ERROR");
  } else if (!QNDCurl::IsSuccessStatus(status)) {
    // An error page is not the receiver's reply: report the failure.
    std::fprintf(stderr, "HTTP status %ld\n", status);
    m_result = CURLE_HTTP_RETURNED_ERROR;
    post("ERROR");
  } else {
    post(reply);
  }
  curl_easy_cleanup(m_curlHandle);
  m_curlHandle = nullptr;
  // This may delete the client if the caller has already released it, so no member may be touched
  // afterwards.
  release();
  return nullptr;
}

void QNDHTTPClient::post(const std::string& text) {
  auto* posted = new engine::String(text);
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(m_notificationName, posted);
  posted->release();
}

}  // namespace quandor
