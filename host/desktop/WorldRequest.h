// One JSON request from a desktop stand-in to the local world, for the
// stand-ins' worker threads (any thread; each call is independent).
#pragma once

#include <json/value.h>

#include <string>

namespace host {

// GETs url, or POSTs body as JSON when body is given; waits at most
// timeoutSeconds. True with answer set to the reply when the world answered
// 200 with a JSON object; false otherwise (answer then unspecified).
bool requestWorldJson(const std::string& url, const Json::Value* body, Json::Value& answer,
                      long timeoutSeconds);

}  // namespace host
