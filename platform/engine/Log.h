// The engine log: printf-style lines, written to standard error with a tag,
// like the device's system log. Tests may install a sink to capture lines.
// Safe from any thread; the sink is called under the log's lock.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);

// printf-style formatting into a string of whatever length the text needs.
std::string formatV(const char* format, va_list args);

// Installs a sink that receives every line (without a trailing line feed);
// an empty function restores standard error. Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
