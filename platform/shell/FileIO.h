// Small file operations that report failures honestly. Thread-safe: writes
// made through these functions from one process are serialised.
#pragma once

#include <string>

namespace shell {

// Replaces the file at path with bytes: written to path + ".tmp", flushed to
// disk, then renamed over path, so a reader (or the next start after a crash)
// sees the old or the new content whole, never a mix. False, with the reason in
// *error, when any step fails; the file at path is then unchanged.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Appends bytes to the file at path (created when missing). False, with the
// reason in *error, when the file cannot be opened or written.
bool appendToFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Reads the file at path whole into *out. False, with *out empty and the reason
// in *error, when it is missing, not a regular file, or cannot be read.
bool readWholeFile(const std::string& path, std::string* out, std::string* error = nullptr);

// Renames from to to (replacing to), then flushes to's folder. False, with the
// reason in *error, on failure.
bool moveFile(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace shell
