/*
 * Computes MD5 digests over a state record that the caller holds. Init must come first, then
 * appends in message order, then finish, which sends its padding and length back through append.
 * Full 64-byte blocks go to processBlock, straight from the input where possible and from the
 * state's buffer when a block arrived in pieces. The MD5 class runs this sequence on a local state
 * and turns the result into text with toHex.
 */
#include "framework/MD5.h"

#include <cstdio>
#include <cstring>

#include "engine/Log.h"

namespace {

// Needs n from 1 to 31, because shifting a 32-bit value by 32 is undefined; the shifts in kShift
// run from 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word low byte first whatever the host's byte order or the pointer's alignment:
// bytes 01 02 03 04 give 0x04030201.
inline uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Per-step shift amounts and the sine-derived constants of RFC 1321, round by round.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void processBlock(uint32_t abcd[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load32(block + 4 * i);
  uint32_t a = abcd[0], b = abcd[1], c = abcd[2], d = abcd[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // Each round visits all 16 words in its own order; here steps 16, 17 and 18 read words 1,
        // 6 and 11.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the old chaining words, so each block depends on those before
  // it.
  abcd[0] += a;
  abcd[1] += b;
  abcd[2] += c;
  abcd[3] += d;
}

std::string toHex(const uint8_t digest[16]) {
  char out[33];
  // The size 3 leaves room for a NUL, which the next pair of digits overwrites; the last one lands
  // in out[32].
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
  return std::string(out, 32);
}

}  // namespace

extern "C" {

void QNDmd5_init(QNDmd5_state* state) {
  state->count[0] = state->count[1] = 0;
  state->abcd[0] = 0x67452301;
  state->abcd[1] = 0xefcdab89;
  state->abcd[2] = 0x98badcfe;
  state->abcd[3] = 0x10325476;
}

void QNDmd5_append(QNDmd5_state* state, const uint8_t* bytes, size_t length) {
  // Bytes already waiting in buf. The low count word is enough, since 2^32 bits is a whole number
  // of blocks: 800 bits are 100 bytes, so 36 wait.
  size_t offset = (state->count[0] >> 3) & 63;
  uint64_t bits = (uint64_t(state->count[1]) << 32 | state->count[0]) + (uint64_t(length) << 3);
  state->count[0] = uint32_t(bits);
  state->count[1] = uint32_t(bits >> 32);
  if (offset) {
    // Tops up the partial block first. With 60 bytes waiting and 10 arriving, 4 complete the block
    // and 6 end up at the start of buf.
    size_t take = length < 64 - offset ? length : 64 - offset;
    std::memcpy(state->buf + offset, bytes, take);
    if (offset + take < 64) return;
    processBlock(state->abcd, state->buf);
    bytes += take;
    length -= take;
  }
  for (; length >= 64; bytes += 64, length -= 64) processBlock(state->abcd, bytes);
  if (length) std::memcpy(state->buf, bytes, length);
}

void QNDmd5_finish(QNDmd5_state* state, uint8_t digest[16]) {
  uint8_t lengthBytes[8];
  // The length is saved before padding, because append counts the padding bytes too.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = uint8_t(state->count[i >> 2] >> ((i & 3) * 8));
  static const uint8_t pad[64] = {0x80};
  size_t offset = (state->count[0] >> 3) & 63;
  // Pads with 1 to 64 bytes so that 56 are waiting: offset 3 takes 53, offset 55 takes 1 and
  // offset 56 takes 64. The 8 length bytes then complete the last block, so append processes it.
  QNDmd5_append(state, pad, ((55 - offset) & 63) + 1);
  QNDmd5_append(state, lengthBytes, 8);
  for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state->abcd[i >> 2] >> ((i & 3) * 8));
}
}

std::string MD5::digestString(const std::string& text) {
  QNDmd5_state state;
  QNDmd5_init(&state);
  QNDmd5_append(&state, reinterpret_cast<const uint8_t*>(text.c_str()), std::strlen(text.c_str()));
  uint8_t digest[16];
  QNDmd5_finish(&state, digest);
  std::string hex = toHex(digest);
  engine::log("hex_output %s", hex.c_str());
  return hex;
}

std::string MD5::digestFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  QNDmd5_state state;
  QNDmd5_init(&state);
  uint8_t block[65536];
  size_t total = 0;
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    QNDmd5_append(&state, block, n);
    total += n;
  }
  // A return of 0 from fread means either end of file or an error, and the stream can only be
  // asked which before it is closed.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || total == 0) return "";
  uint8_t digest[16];
  QNDmd5_finish(&state, digest);
  return toHex(digest);
}
