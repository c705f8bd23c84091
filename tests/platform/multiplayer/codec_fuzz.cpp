// Fuzz target for the multiplayer codec: any byte string goes through the
// frame reader in uneven pieces, and every payload through the object, client
// operation and server event decoders. Whatever decodes must encode again and
// decode to the same thing. A crash, a sanitizer report or a failed round
// trip (abort) is a finding.
//
// Built with libFuzzer (clang++ -fsanitize=fuzzer) where clang is present;
// otherwise QND_FUZZ_STANDALONE gives a main() that replays the seed files
// given on the command line and random mutations of them for a fixed count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "multiplayer/Codec.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "codec_fuzz: round trip broken: %s\n", what);
    std::abort();
  }
}

void roundTripObject(const mp::DataObjectPtr& o) {
  std::string json, error;
  if (!mp::codec::encodeObject(*o, json, error)) return;  // e.g. a double the parser rounded to infinity
  mp::DataObjectPtr back = mp::codec::decodeObject(json, error);
  check(back && *back == *o, "object");
}

void fuzzPayload(const std::string& payload) {
  std::string error;
  if (mp::DataObjectPtr o = mp::codec::decodeObject(payload, error)) roundTripObject(o);

  mp::codec::ClientOp op;
  if (mp::codec::decodeClientOp(payload, op, error)) {
    std::string json;
    check(mp::codec::encodeClientOp(op, json, error), "client operation encodes");
    mp::codec::ClientOp back;
    check(mp::codec::decodeClientOp(json, back, error), "client operation decodes");
    std::string again;
    check(mp::codec::encodeClientOp(back, again, error) && again == json, "client operation bytes");
  }

  mp::codec::ServerEvent ev;
  if (mp::codec::decodeServerEvent(payload, ev, error)) {
    std::string json;
    if (mp::codec::encodeServerEvent(ev, json, error)) {
      mp::codec::ServerEvent back;
      check(mp::codec::decodeServerEvent(json, back, error), "server event decodes");
      std::string again;
      check(mp::codec::encodeServerEvent(back, again, error) && again == json, "server event bytes");
    }
  }
}

void fuzzOne(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The whole input as one payload, then as a framed stream fed in pieces
  // whose sizes come from the input's first byte.
  fuzzPayload(bytes);
  mp::codec::FrameReader reader;
  const size_t piece = size ? 1 + data[0] % 7 : 1;
  std::string payload;
  for (size_t pos = 0; pos < size; pos += piece) {
    if (!reader.feed(bytes.data() + pos, std::min(piece, size - pos))) break;
    while (reader.next(payload)) {
      check(!payload.empty() && payload.size() <= mp::codec::kMaxFrameBytes, "frame length");
      fuzzPayload(payload);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzOne(data, size);
  return 0;
}

#ifdef QND_FUZZ_STANDALONE
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// codec_fuzz [-runs=N] [-seed=S] seed-file...
int main(int argc, char** argv) {
  long runs = 20000;
  unsigned seed = 1;
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-runs=", 0) == 0) {
      runs = std::atol(a.c_str() + 6);
    } else if (a.rfind("-seed=", 0) == 0) {
      seed = static_cast<unsigned>(std::atol(a.c_str() + 6));
    } else if (a[0] != '-') {
      std::ifstream in(a, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (seeds.empty()) seeds.push_back("{}");
  std::mt19937 rng(seed);
  for (const std::string& s : seeds) fuzzOne(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  for (long r = 0; r < runs; ++r) {
    std::string s = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
      switch (rng() % 4) {
        case 0:  // flip a byte
          if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
          break;
        case 1:  // insert a byte that JSON cares about
          s.insert(at, 1, "{}[]\":,tnv0-\\\xc3"[rng() % 15]);
          break;
        case 2:  // cut a piece
          if (!s.empty()) s.erase(at % s.size(), rng() % 16);
          break;
        case 3: {  // copy a piece of another seed in
          const std::string& o = seeds[rng() % seeds.size()];
          if (!o.empty()) {
            const size_t from = rng() % o.size();
            s.insert(at, o.substr(from, rng() % 64));
          }
          break;
        }
      }
    }
    fuzzOne(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  std::printf("codec_fuzz: %ld mutated inputs, no finding\n", runs);
  return 0;
}
#endif
