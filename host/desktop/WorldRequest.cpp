/*
 * Performs one blocking HTTP exchange through libcurl and returns the reply as a JSON object. A
 * given body is serialised first and sent as a POST. The reply gathers in a local string through
 * collect and is parsed only once the transfer has succeeded with status 200.
 */
#include "WorldRequest.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace host {

namespace {

// libcurl may deliver the reply in several pieces, so each is appended; returning a different byte
// count would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

bool requestWorldJson(const std::string& url, const Json::Value* body, Json::Value& answer,
                      long timeoutSeconds) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::string reply, payload;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (body) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    payload = Json::writeString(writer, *body);
    // libcurl keeps this pointer without copying, so payload is declared outside the block to
    // outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  // Timeouts must not use signals, as callers are worker threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK || status != 200) return false;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(reply.data(), reply.data() + reply.size(), &answer, &errors) && answer.isObject();
}

}  // namespace host
