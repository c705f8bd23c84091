// MD5 digests (RFC 1321) for download integrity checks and signed calls.
//
// The incremental C interface works on one caller-owned state record; the MD5
// class wraps it into one-shot digests given as 32 lower-case hex digits.
// Everything here is reentrant: any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

// The running state of one digest.
struct QNDmd5_state {
  uint32_t count[2];  // message length in bits, low word first
  uint32_t abcd[4];   // the four chaining words
  uint8_t buf[64];    // the block being filled
};

// Starts a digest: chaining words 67452301 EFCDAB89 98BADCFE 10325476, length 0.
void QNDmd5_init(QNDmd5_state* state);
// Adds length bytes; the message may arrive in pieces of any size.
void QNDmd5_append(QNDmd5_state* state, const uint8_t* bytes, size_t length);
// Pads the message and writes the 16-byte digest. The state is spent afterwards.
void QNDmd5_finish(QNDmd5_state* state, uint8_t digest[16]);
}

class MD5 {
 public:
  // The digest of the text's bytes up to its first NUL, as 32 lower-case hex
  // digits. Logs "hex_output <digest>".
  static std::string digestString(const std::string& text);
  // The digest of the whole file at path, as 32 lower-case hex digits; "" when
  // the file is missing, unreadable or empty ("" never equals a digest). The
  // file is read in blocks, so its size does not matter.
  static std::string digestFile(const std::string& path);
};
