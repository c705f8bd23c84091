/*
 * Turns data objects, client operations and server events into JSON text and back, and carries
 * that text in frames with a four-byte length in front. On the way out an encode function builds
 * the payload and frame adds the length. On the way in FrameReader::feed collects bytes, next
 * hands out whole payloads and a decode function checks and reads each one. Data values travel in
 * typed wrappers that the write and read helpers walk recursively, counting depth against the same
 * limit in both directions. Failures go through one helper that fills the caller's error text,
 * logs it and returns false. The JSON parser is kept per thread, and a FrameReader holds the only
 * other state that lasts between calls.
 */
#include "Codec.h"

#include <json/json.h>

#include <boost/make_shared.hpp>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>

#include "engine/Log.h"
#include "engine/TextCodec.h"

namespace mp {
namespace codec {

namespace {

// JSON nesting allowed by the parser: each value level is a typed wrapper
// object plus its object or array, and an envelope adds a few levels.
constexpr int kJsonStackLimit = 2 * kMaxDepth + 8;

// Returns false in every case, so that a caller can record, log and give up in one return
// statement. Functions that return a pointer call it and then return a null pointer.
bool fail(std::string& error, const std::string& what) {
  error = what;
  engine::logText("multiplayer codec: " + what);
  return false;
}

// ---- writing ----

void writeString(std::string& out, const std::string& s) {
  out.push_back('"');
  engine::appendJsonEscaped(out, s, engine::JsonHex::Lower);
  out.push_back('"');
}

// A text value or key: must be UTF-8.
bool writeText(std::string& out, const std::string& s, std::string& error) {
  // The decoders here refuse text that is not UTF-8, so it is stopped before anything is sent.
  if (!isValidUtf8(s)) return fail(error, "text is not UTF-8");
  writeString(out, s);
  return true;
}

// The buffer of 24 bytes holds the longest 64-bit value, -9223372036854775808 with its 20
// characters, so the result of to_chars needs no error check.
template <class T>
void writeInteger(std::string& out, T v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// to_chars without a precision gives the shortest text that reads back as the same double,
// regardless of locale. A whole number loses its point, so 3.0 goes out as 3, and readValue
// therefore accepts an integer for a double. JSON has no form for infinity or NaN, hence the test
// first.
bool writeDouble(std::string& out, double v, std::string& error) {
  if (!std::isfinite(v)) return fail(error, "a double that is not finite cannot be sent");
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
  return true;
}

// Declared ahead because objects and arrays hold typed values and writeValue calls back into both.
bool writeObjectBody(std::string& out, const DataObject& o, int depth, std::string& error);
bool writeArrayBody(std::string& out, const DataArray& a, int depth, std::string& error);

// {"t":kind,"v":value}; depth is the nesting of the value (1 = outermost).
bool writeValue(std::string& out, const DataValue& v, int depth, std::string& error) {
  out += "{\"t\":\"";
  out += kindName(v.kind());
  out += "\",\"v\":";
  // The accessors are dereferenced without a test because each case has already matched the kind.
  // A false return leaves a half-written text in out, which must not be used.
  switch (v.kind()) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += *v.asBool() ? "true" : "false";
      break;
    case Kind::Int:
      writeInteger(out, *v.asInt());
      break;
    case Kind::Long:
      writeInteger(out, *v.asLong());
      break;
    case Kind::Double:
      if (!writeDouble(out, *v.asDouble(), error)) return false;
      break;
    case Kind::UtfString:
      if (!writeText(out, *v.asUtfString(), error)) return false;
      break;
    case Kind::Object:
      if (!writeObjectBody(out, *v.asObject(), depth, error)) return false;
      break;
    case Kind::Array:
      if (!writeArrayBody(out, *v.asArray(), depth, error)) return false;
      break;
    case Kind::IntArray: {
      out.push_back('[');
      bool first = true;
      // The named copy keeps the elements alive for the whole loop, whatever the accessor hands
      // back.
      const std::vector<int32_t> ints = *v.asIntArray();
      for (int32_t i : ints) {
        if (!first) out.push_back(',');
        first = false;
        writeInteger(out, i);
      }
      out.push_back(']');
      break;
    }
    case Kind::UtfStringArray: {
      out.push_back('[');
      bool first = true;
      const std::vector<std::string> texts = *v.asUtfStringArray();
      for (const std::string& s : texts) {
        if (!first) out.push_back(',');
        first = false;
        if (!writeText(out, s, error)) return false;
      }
      out.push_back(']');
      break;
    }
  }
  out.push_back('}');
  return true;
}

// Depth is checked on entering an object or array, not for plain values. An object at depth
// kMaxDepth may still hold numbers and texts, while an object inside it arrives with kMaxDepth + 1
// and fails the whole encoding.
bool writeObjectBody(std::string& out, const DataObject& o, int depth, std::string& error) {
  if (depth > kMaxDepth)
    return fail(error, "data nested deeper than " + std::to_string(kMaxDepth) + " levels");
  out.push_back('{');
  bool first = true;
  for (const auto& kv : o.values()) {
    if (!first) out.push_back(',');
    first = false;
    if (!writeText(out, kv.first, error)) return false;
    out.push_back(':');
    if (!writeValue(out, kv.second, depth + 1, error)) return false;
  }
  out.push_back('}');
  return true;
}

// Follows the same depth rule as writeObjectBody. Each element gets its own typed wrapper, unlike
// the elements of an int array or text array, which go out bare under one kind.
bool writeArrayBody(std::string& out, const DataArray& a, int depth, std::string& error) {
  if (depth > kMaxDepth)
    return fail(error, "data nested deeper than " + std::to_string(kMaxDepth) + " levels");
  out.push_back('[');
  bool first = true;
  for (const DataValue& v : a.values()) {
    if (!first) out.push_back(',');
    first = false;
    if (!writeValue(out, v, depth + 1, error)) return false;
  }
  out.push_back(']');
  return true;
}

// ,"key":
void writeKey(std::string& out, const char* key) {
  // The leading comma means that a first member must already be written, which is why the encoders
  // put "op" or "ev" in front. The key is not escaped, so only plain literals may be passed.
  out += ",\"";
  out += key;
  out += "\":";
}

// A null pointer is written as an empty object, so the reader sees no difference between no
// parameters and empty ones. The body is written without a typed wrapper and starts at depth 1.
bool writeParams(std::string& out, const DataObjectPtr& params, std::string& error) {
  if (!params) {
    out += "{}";
    return true;
  }
  return writeObjectBody(out, *params, 1, error);
}

// Appends a complete object of its own, so it fits both as a member's value and as an element of a
// room's user list.
bool writeUser(std::string& out, const User& u, std::string& error) {
  out += "{\"id\":";
  writeInteger(out, u.GetId());
  out += ",\"name\":";
  if (!writeText(out, u.GetName(), error)) return false;
  out.push_back('}');
  return true;
}

// Each variable is written in its ToArray form, as a bare array whose elements are typed values,
// and readRoom hands the same form to RoomVariable::FromArray. The depth count starts again at 1
// for each variable.
bool writeRoom(std::string& out, const Room& r, std::string& error) {
  out += "{\"id\":";
  writeInteger(out, r.GetId());
  out += ",\"name\":";
  if (!writeText(out, r.GetName(), error)) return false;
  out += ",\"group\":";
  if (!writeText(out, r.GetGroupId(), error)) return false;
  out += ",\"vars\":[";
  bool first = true;
  for (const auto& v : r.GetVariables()) {
    if (!first) out.push_back(',');
    first = false;
    if (!writeArrayBody(out, *v->ToArray(), 1, error)) return false;
  }
  out += "],\"users\":[";
  first = true;
  for (const auto& u : r.GetUserList()) {
    if (!first) out.push_back(',');
    first = false;
    if (!writeUser(out, *u, error)) return false;
  }
  out += "]}";
  return true;
}

// ---- reading ----

Json::CharReader& reader() {
  // One parser per thread is built on first use and then reused, so decoding on several threads
  // needs no lock. Nothing calls it again while a parse is running, because the read helpers walk
  // the finished tree.
  thread_local std::unique_ptr<Json::CharReader> r = [] {
    Json::CharReaderBuilder b;
    // Strict mode refuses comments, repeated keys and anything after the root value. It also sets
    // a stack limit of its own, so ours has to be set after it.
    Json::CharReaderBuilder::strictMode(&b.settings_);
    b.settings_["stackLimit"] = kJsonStackLimit;
    return std::unique_ptr<Json::CharReader>(b.newCharReader());
  }();
  return *r;
}

// The bytes below 0x20 that strict JSON allows: whitespace between tokens,
// never inside a text. The parser would end the frame at a NUL and read raw
// control bytes inside texts, so they are refused here.
bool controlBytesAllowed(const std::string& json, std::string& error) {
  // Follows just enough JSON to know whether a byte lies inside a text. In "a\"b" the backslash
  // sets escaped, so the next quote is skipped and only the last one ends the text. A tab between
  // tokens passes, but the same byte inside a text is refused.
  bool inText = false, escaped = false;
  for (unsigned char c : json) {
    if (c < 0x20 && (inText || (c != '\t' && c != '\n' && c != '\r')))
      return fail(error, c == 0 ? "frame holds a NUL byte" : "frame holds a raw control byte");
    if (!inText) {
      inText = c == '"';
    } else if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      inText = false;
    }
  }
  return true;
}

// Both byte checks run before the parser, so it gets only input that passed them. Root should be
// used only after a true return.
bool parseJson(const std::string& json, Json::Value& root, std::string& error) {
  if (!isValidUtf8(json)) return fail(error, "frame is not UTF-8");
  if (!controlBytesAllowed(json, error)) return false;
  std::string errs;
  bool ok = false;
  try {
    // jsoncpp reports nesting beyond stackLimit by throwing, not by returning false. The catch
    // turns that into an ordinary failure, so nothing escapes to the caller.
    ok = reader().parse(json.data(), json.data() + json.size(), &root, &errs);
  } catch (const std::exception& e) {
    return fail(error, std::string("JSON nested too deeply: ") + e.what());
  }
  if (!ok) {
    while (!errs.empty() && (errs.back() == '\n' || errs.back() == ' ')) errs.pop_back();
    return fail(error, "bad JSON: " + errs);
  }
  // Strict JSON also allows an array at the root, and looking up a key in an array makes jsoncpp
  // throw. The callers index root by key straight away, so they depend on this check.
  if (!root.isObject()) return fail(error, "frame is not a JSON object");
  return true;
}

// A missing key read through a const value comes back as null and fails here as "not a text", so
// callers need isMember only for optional keys. On the UTF-8 failure out already holds the bad
// bytes.
bool readText(const Json::Value& v, std::string& out, const std::string& what, std::string& error) {
  if (!v.isString()) return fail(error, what + " is not a text");
  out = v.asString();
  // Escapes such as a lone \udc00 decode to bytes that are not UTF-8.
  if (!isValidUtf8(out)) return fail(error, what + " is not UTF-8");
  return true;
}

// Looks at the stored type because jsoncpp's isInt is also true for a real with a whole value.
// With this test 3.0 is not taken for an integer.
bool isJsonInteger(const Json::Value& v) { return v.type() == Json::intValue || v.type() == Json::uintValue; }

bool readInt(const Json::Value& v, int& out, const std::string& what, std::string& error) {
  // The type test rules out reals and isInt then checks the range, so 2147483648 is refused
  // instead of wrapping round.
  if (!isJsonInteger(v) || !v.isInt()) return fail(error, what + " is not an int");
  out = v.asInt();
  return true;
}

// Declared ahead for the same recursion as on the writing side.
DataObjectPtr readObjectBody(const Json::Value& v, int depth, std::string& error);
DataArrayPtr readArrayBody(const Json::Value& v, int depth, std::string& error);

// Reads one typed wrapper. Depth is passed on unchanged to an object or array inside, because
// their readers do the counting and add one for each value they hold.
bool readValue(const Json::Value& j, int depth, DataValue& out, std::string& error) {
  // isObject has to come first, since the key lookups after it are valid only on an object. The
  // size test refuses a wrapper with extra members.
  if (!j.isObject() || j.size() != 2 || !j.isMember("t") || !j.isMember("v") || !j["t"].isString()) {
    return fail(error, "a typed value is not {\"t\":kind,\"v\":value}");
  }
  Kind kind;
  const std::string t = j["t"].asString();
  // The name comes from the peer, so only its first 16 bytes go into the message and the log.
  if (!kindFromName(t, kind)) return fail(error, "unknown value kind \"" + t.substr(0, 16) + "\"");
  const Json::Value& v = j["v"];
  const std::string wrong = std::string("value of kind \"") + kindName(kind) + "\" has the wrong JSON type";
  switch (kind) {
    case Kind::Null:
      if (!v.isNull()) return fail(error, wrong);
      out = DataValue();
      return true;
    case Kind::Bool:
      if (!v.isBool()) return fail(error, wrong);
      out = DataValue::Bool(v.asBool());
      return true;
    case Kind::Int:
      if (!isJsonInteger(v) || !v.isInt()) return fail(error, wrong);
      out = DataValue::Int(v.asInt());
      return true;
    case Kind::Long:
      // A value above the signed 64-bit range can still parse as an unsigned integer, and isInt64
      // refuses it.
      if (!isJsonInteger(v) || !v.isInt64()) return fail(error, wrong);
      out = DataValue::Long(v.asInt64());
      return true;
    case Kind::Double:
      // Integers are let in because writeDouble sends 3.0 as 3. The bool test keeps true and false
      // from counting as numbers.
      if (!v.isNumeric() || v.isBool()) return fail(error, wrong);
      // A number too large for a double parses as infinity, which cannot be sent back.
      if (!std::isfinite(v.asDouble())) return fail(error, "a double that is not finite");
      out = DataValue::Double(v.asDouble());
      return true;
    case Kind::UtfString: {
      std::string s;
      if (!readText(v, s, "a text value", error)) return false;
      out = DataValue::UtfString(std::move(s));
      return true;
    }
    case Kind::Object: {
      DataObjectPtr o = readObjectBody(v, depth, error);
      if (!o) return false;
      out = DataValue::Object(o);
      return true;
    }
    case Kind::Array: {
      DataArrayPtr a = readArrayBody(v, depth, error);
      if (!a) return false;
      out = DataValue::Array(a);
      return true;
    }
    case Kind::IntArray: {
      if (!v.isArray()) return fail(error, wrong);
      std::vector<int32_t> ints;
      ints.reserve(v.size());
      for (const Json::Value& e : v) {
        // One bad element refuses the whole array, so a receiver does not get a shortened list.
        if (!isJsonInteger(e) || !e.isInt())
          return fail(error, "an int array holds a value that is not an int");
        ints.push_back(e.asInt());
      }
      out = DataValue::IntArray(std::move(ints));
      return true;
    }
    case Kind::UtfStringArray: {
      if (!v.isArray()) return fail(error, wrong);
      std::vector<std::string> texts;
      texts.reserve(v.size());
      for (const Json::Value& e : v) {
        std::string s;
        if (!readText(e, s, "a text array element", error)) return false;
        texts.push_back(std::move(s));
      }
      out = DataValue::UtfStringArray(std::move(texts));
      return true;
    }
  }
  // Each case above returns, so this is reached only by a kind that has no case.
  return fail(error, wrong);
}

// A null result means failure with error already filled in, while an empty JSON object gives a
// non-null empty one. What was read before a failure is dropped with the local object.
DataObjectPtr readObjectBody(const Json::Value& v, int depth, std::string& error) {
  if (depth > kMaxDepth) {
    fail(error, "data nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return DataObjectPtr();
  }
  if (!v.isObject()) {
    fail(error, "a data object is not a JSON object");
    return DataObjectPtr();
  }
  DataObjectPtr o = DataObject::Create();
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string key = it.name();
    // The frame's bytes were checked before parsing, but an escape in a key can still decode to
    // bytes that are not UTF-8.
    if (!isValidUtf8(key)) {
      fail(error, "a key is not UTF-8");
      return DataObjectPtr();
    }
    DataValue value;
    if (!readValue(*it, depth + 1, value, error)) return DataObjectPtr();
    o->Put(key, std::move(value));
  }
  return o;
}

DataArrayPtr readArrayBody(const Json::Value& v, int depth, std::string& error) {
  if (depth > kMaxDepth) {
    fail(error, "data nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return DataArrayPtr();
  }
  if (!v.isArray()) {
    fail(error, "a data array is not a JSON array");
    return DataArrayPtr();
  }
  DataArrayPtr a = DataArray::Create();
  for (const Json::Value& e : v) {
    DataValue value;
    if (!readValue(e, depth + 1, value, error)) return DataArrayPtr();
    a->Add(std::move(value));
  }
  return a;
}

// "p" or "data": a data object, {} when the key is missing.
DataObjectPtr readParams(const Json::Value& root, const char* key, std::string& error) {
  // Only a missing key counts as empty. A key that is present with null is not an object and fails
  // in readObjectBody.
  if (!root.isMember(key)) return DataObject::Create();
  return readObjectBody(root[key], 1, error);
}

UserPtr readUser(const Json::Value& v, std::string& error) {
  int id = 0;
  std::string name;
  // A missing user arrives as null and is caught here, before the lookups of "id" and "name" that
  // need an object.
  if (!v.isObject()) {
    fail(error, "a user is not an object");
    return UserPtr();
  }
  if (!readInt(v["id"], id, "a user's \"id\"", error) ||
      !readText(v["name"], name, "a user's \"name\"", error)) {
    return UserPtr();
  }
  return boost::make_shared<User>(id, name);
}

// Id and name are required. Without "group" the group stays empty, and without "vars" or "users"
// those lists do. One bad variable or user refuses the whole room, so a caller does not see a
// partly filled one.
RoomPtr readRoom(const Json::Value& v, std::string& error) {
  if (!v.isObject()) {
    fail(error, "a room is not an object");
    return RoomPtr();
  }
  int id = 0;
  std::string name, group;
  if (!readInt(v["id"], id, "a room's \"id\"", error) ||
      !readText(v["name"], name, "a room's \"name\"", error)) {
    return RoomPtr();
  }
  if (v.isMember("group") && !readText(v["group"], group, "a room's \"group\"", error)) return RoomPtr();
  RoomPtr room = boost::make_shared<Room>(id, name, group);
  if (v.isMember("vars")) {
    const Json::Value& vars = v["vars"];
    if (!vars.isArray()) {
      fail(error, "a room's \"vars\" is not an array");
      return RoomPtr();
    }
    for (const Json::Value& e : vars) {
      DataArrayPtr form = readArrayBody(e, 1, error);
      if (!form) return RoomPtr();
      // The array may hold well-formed values and still not describe a variable, in which case
      // FromArray gives null.
      RoomVariablePtr var = RoomVariable::FromArray(*form);
      if (!var) {
        fail(error, "a room variable is not [name, type, value]");
        return RoomPtr();
      }
      room->AddVariable(var);
    }
  }
  if (v.isMember("users")) {
    const Json::Value& users = v["users"];
    if (!users.isArray()) {
      fail(error, "a room's \"users\" is not an array");
      return RoomPtr();
    }
    for (const Json::Value& e : users) {
      UserPtr u = readUser(e, error);
      if (!u) return RoomPtr();
      room->AddUser(u);
    }
  }
  return room;
}

// The encoder and the decoder both refuse these types, so a frame cannot pass for one of the
// client's own connection events.
bool isLocalEvent(EventType t) {
  return t == EventType::CONNECTION || t == EventType::CONNECTION_LOST || t == EventType::SFS_SOCKET_ERROR;
}

bool carriesMessage(EventType t) {
  return t == EventType::LOGIN_ERROR || t == EventType::ROOM_JOIN_ERROR ||
         t == EventType::ROOM_CREATION_ERROR || t == EventType::PRIVATE_MESSAGE;
}

bool carriesRoom(EventType t) {
  return t == EventType::ROOM_JOIN || t == EventType::ROOM_REMOVE || t == EventType::ROOM_VARIABLES_UPDATE;
}

// These names have to stay the same as those compared in decodeClientOp, or an operation would no
// longer read back.
const char* opName(ClientOp::Kind k) {
  switch (k) {
    case ClientOp::Kind::Login:
      return "login";
    case ClientOp::Kind::Logout:
      return "logout";
    case ClientOp::Kind::Join:
      return "join";
    case ClientOp::Kind::Leave:
      return "leave";
    case ClientOp::Kind::Extension:
      return "ext";
  }
  return "";
}

}  // namespace

// ---- frames ----

std::string frame(const std::string& payload) {
  // An empty payload is refused because FrameReader treats a length of 0 as an error. The empty
  // string returned on failure cannot be mistaken for a frame, since a real one has at least five
  // bytes.
  if (payload.empty() || payload.size() > kMaxFrameBytes) {
    std::string error;
    fail(error, "a payload of " + std::to_string(payload.size()) + " bytes cannot be framed");
    return std::string();
  }
  std::string out;
  out.reserve(4 + payload.size());
  const uint32_t n = static_cast<uint32_t>(payload.size());
  // The length goes out with its highest byte first and does not count its own four bytes. A
  // payload of 300 bytes gets 00 00 01 2c in front.
  out.push_back(static_cast<char>((n >> 24) & 0xff));
  out.push_back(static_cast<char>((n >> 16) & 0xff));
  out.push_back(static_cast<char>((n >> 8) & 0xff));
  out.push_back(static_cast<char>(n & 0xff));
  out += payload;
  return out;
}

namespace {
// The bytes are read as unsigned because a plain char may be signed, and 0xff would then spread
// its sign over the higher bits. 00 00 01 2c gives 256 + 44 = 300.
uint32_t readLength(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}
}  // namespace

// Takes pieces of any size, so a header or payload may be split over several calls. A failure is
// final: the stream has lost its frame boundaries, and later calls return false without adding
// data.
bool FrameReader::feed(const char* data, std::size_t size) {
  if (failed_) return false;
  buffer_.append(data, size);
  // Check every complete header now, so an oversized frame is refused before
  // its bytes pile up.
  std::size_t pos = offset_;
  // With 12 unread bytes and a first length of 3, pos moves to 7. The next header is complete
  // there, and if it says 10 it is checked against the limit now, although only 1 byte of its
  // payload has come.
  while (buffer_.size() - pos >= 4) {
    const uint32_t n = readLength(buffer_.data() + pos);
    if (n == 0 || n > kMaxFrameBytes) {
      failed_ = true;
      // This also drops whole frames that were waiting, so drain next after each feed to keep
      // those that came before the bad header.
      buffer_.clear();
      offset_ = 0;
      return fail(error_, n == 0 ? "frame of length 0 refused"
                                 : "frame of " + std::to_string(n) + " bytes exceeds the limit of " +
                                       std::to_string(kMaxFrameBytes));
    }
    if (buffer_.size() - pos - 4 < n) break;
    pos += 4 + n;
  }
  return true;
}

// Hands out one payload per call, so call it until it returns false. The length needs no second
// limit check because feed has already examined each complete header. The subtractions cannot
// wrap, since offset_ never passes the end of the buffer.
bool FrameReader::next(std::string& payload) {
  if (failed_ || buffer_.size() - offset_ < 4) return false;
  const uint32_t n = readLength(buffer_.data() + offset_);
  if (buffer_.size() - offset_ - 4 < n) return false;
  payload.assign(buffer_, offset_ + 4, n);
  offset_ += 4 + n;
  // Erasing the front after each frame would move the rest every time, so read bytes stay until
  // they exceed both 64 KiB and half the buffer. With 100000 of 150000 bytes read, the last 50000
  // are moved to the front; with 100000 of 300000 nothing moves yet.
  if (offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  } else if (offset_ > 64 * 1024 && offset_ * 2 > buffer_.size()) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  return true;
}

// ---- objects ----

bool encodeObject(const DataObject& object, std::string& json, std::string& error) {
  // Clears what the caller's string held. On false it is left with an incomplete text.
  json.clear();
  return writeObjectBody(json, object, 1, error);
}

DataObjectPtr decodeObject(const std::string& json, std::string& error) {
  Json::Value parsed;
  const Json::Value& root = parsed;  // const: reading a missing key adds nothing
  if (!parseJson(json, parsed, error)) return DataObjectPtr();
  // The outermost object is bare, and only the values inside it carry typed wrappers.
  return readObjectBody(root, 1, error);
}

// ---- client operations ----

bool encodeClientOp(const ClientOp& op, std::string& json, std::string& error) {
  // Refuses the same gaps that decodeClientOp refuses, such as a leave without a room or an empty
  // command, so these show up at the sender.
  std::string& out = json;
  out.clear();
  out += "{\"op\":\"";
  out += opName(op.kind);
  out.push_back('"');
  switch (op.kind) {
    case ClientOp::Kind::Login:
      writeKey(out, "user");
      if (!writeText(out, op.user, error)) return false;
      writeKey(out, "pass");
      if (!writeText(out, op.password, error)) return false;
      writeKey(out, "zone");
      if (!writeText(out, op.zone, error)) return false;
      // A login without parameters leaves "p" out, whereas an extension request writes it in every
      // case, as {} when there are none.
      if (op.params) {
        writeKey(out, "p");
        if (!writeParams(out, op.params, error)) return false;
      }
      break;
    case ClientOp::Kind::Logout:
      break;
    case ClientOp::Kind::Join:
      writeKey(out, "name");
      if (!writeText(out, op.roomName, error)) return false;
      break;
    case ClientOp::Kind::Leave:
      if (op.roomId < 0) return fail(error, "a leave operation needs a room");
      writeKey(out, "room");
      writeInteger(out, op.roomId);
      break;
    case ClientOp::Kind::Extension:
      if (op.cmd.empty()) return fail(error, "an extension request needs a command");
      writeKey(out, "cmd");
      if (!writeText(out, op.cmd, error)) return false;
      writeKey(out, "room");
      // A negative id stands for no room and travels as null. The decoder refuses a negative
      // number, which leaves null as the one written form.
      if (op.roomId < 0) {
        out += "null";
      } else {
        writeInteger(out, op.roomId);
      }
      writeKey(out, "p");
      if (!writeParams(out, op.params, error)) return false;
      break;
  }
  out.push_back('}');
  return true;
}

bool decodeClientOp(const std::string& json, ClientOp& op, std::string& error) {
  Json::Value parsed;
  const Json::Value& root = parsed;  // const: reading a missing key adds nothing
  if (!parseJson(json, parsed, error)) return false;
  std::string name;
  if (!readText(root["op"], name, "\"op\"", error)) return false;
  // Starts from a fresh operation so that no field of an earlier decode remains. On a later
  // failure op may be partly filled and should be ignored.
  op = ClientOp();
  if (name == "login") {
    op.kind = ClientOp::Kind::Login;
    if (!readText(root["user"], op.user, "\"user\"", error) ||
        !readText(root["pass"], op.password, "\"pass\"", error) ||
        !readText(root["zone"], op.zone, "\"zone\"", error)) {
      return false;
    }
    // Without "p" the parameters stay as a fresh ClientOp has them, while an extension request
    // gets an empty object from readParams.
    if (root.isMember("p")) {
      op.params = readObjectBody(root["p"], 1, error);
      if (!op.params) return false;
    }
  } else if (name == "logout") {
    op.kind = ClientOp::Kind::Logout;
  } else if (name == "join") {
    op.kind = ClientOp::Kind::Join;
    if (!readText(root["name"], op.roomName, "\"name\"", error)) return false;
  } else if (name == "leave") {
    op.kind = ClientOp::Kind::Leave;
    if (!readInt(root["room"], op.roomId, "\"room\"", error)) return false;
    if (op.roomId < 0) return fail(error, "\"room\" is negative");
  } else if (name == "ext") {
    op.kind = ClientOp::Kind::Extension;
    if (!readText(root["cmd"], op.cmd, "\"cmd\"", error)) return false;
    if (op.cmd.empty()) return fail(error, "\"cmd\" is empty");
    const Json::Value& room = root["room"];
    // A missing room and an explicit null both read as null here, and roomId then keeps its
    // initial value.
    if (!room.isNull()) {
      if (!readInt(room, op.roomId, "\"room\"", error)) return false;
      if (op.roomId < 0) return fail(error, "\"room\" is negative");
    }
    op.params = readParams(root, "p", error);
    if (!op.params) return false;
  } else {
    return fail(error, "unknown operation \"" + name.substr(0, 32) + "\"");
  }
  return true;
}

// ---- server events ----

bool encodeServerEvent(const ServerEvent& ev, std::string& json, std::string& error) {
  std::string& out = json;
  out.clear();
  // Tested before anything is written, so a refused local event leaves the text empty.
  if (isLocalEvent(ev.type)) return fail(error, std::string(eventTypeName(ev.type)) + " does not travel");
  out += "{\"ev\":\"";
  out += eventTypeName(ev.type);
  out.push_back('"');
  switch (ev.type) {
    case EventType::LOGIN:
      if (!ev.user) return fail(error, "LOGIN needs the user");
      writeKey(out, "user");
      if (!writeUser(out, *ev.user, error)) return false;
      writeKey(out, "zone");
      if (!writeText(out, ev.zone, error)) return false;
      break;
    case EventType::EXTENSION_RESPONSE:
      if (ev.cmd.empty()) return fail(error, "EXTENSION_RESPONSE needs a command");
      writeKey(out, "cmd");
      if (!writeText(out, ev.cmd, error)) return false;
      writeKey(out, "p");
      if (!writeParams(out, ev.params, error)) return false;
      break;
    case EventType::PRIVATE_MESSAGE:
      if (!ev.user) return fail(error, "PRIVATE_MESSAGE needs the sender");
      writeKey(out, "sender");
      if (!writeUser(out, *ev.user, error)) return false;
      writeKey(out, "msg");
      if (!writeText(out, ev.message, error)) return false;
      writeKey(out, "data");
      if (!writeParams(out, ev.params, error)) return false;
      break;
    // The remaining types share one layout, with a message, a room or neither. A type in neither
    // group travels as its name alone.
    default:
      if (carriesMessage(ev.type)) {
        writeKey(out, "msg");
        if (!writeText(out, ev.message, error)) return false;
      }
      if (carriesRoom(ev.type)) {
        if (!ev.room) return fail(error, std::string(eventTypeName(ev.type)) + " needs the room");
        writeKey(out, "room");
        if (!writeRoom(out, *ev.room, error)) return false;
      }
      break;
  }
  out.push_back('}');
  return true;
}

bool decodeServerEvent(const std::string& json, ServerEvent& ev, std::string& error) {
  Json::Value parsed;
  const Json::Value& root = parsed;  // const: reading a missing key adds nothing
  if (!parseJson(json, parsed, error)) return false;
  std::string name;
  if (!readText(root["ev"], name, "\"ev\"", error)) return false;
  ev = ServerEvent();
  // A name that is known but local is reported just like an unknown one.
  if (!eventTypeFromName(name, ev.type) || isLocalEvent(ev.type)) {
    return fail(error, "unknown event \"" + name.substr(0, 32) + "\"");
  }
  switch (ev.type) {
    case EventType::LOGIN:
      ev.user = readUser(root["user"], error);
      if (!ev.user) return false;
      if (!readText(root["zone"], ev.zone, "\"zone\"", error)) return false;
      return true;
    case EventType::EXTENSION_RESPONSE:
      if (!readText(root["cmd"], ev.cmd, "\"cmd\"", error)) return false;
      if (ev.cmd.empty()) return fail(error, "\"cmd\" is empty");
      ev.params = readParams(root, "p", error);
      // readParams gives null only on failure, as a missing "p" becomes an empty object.
      return ev.params != nullptr;
    case EventType::PRIVATE_MESSAGE:
      ev.user = readUser(root["sender"], error);
      if (!ev.user) return false;
      // The encoder writes "msg" in every case, but a message without it is accepted and keeps the
      // empty event's text.
      if (root.isMember("msg") && !readText(root["msg"], ev.message, "\"msg\"", error)) return false;
      ev.params = readParams(root, "data", error);
      return ev.params != nullptr;
    default:
      if (carriesMessage(ev.type) && root.isMember("msg") &&
          !readText(root["msg"], ev.message, "\"msg\"", error)) {
        return false;
      }
      if (carriesRoom(ev.type)) {
        ev.room = readRoom(root["room"], error);
        if (!ev.room) return false;
      }
      return true;
  }
}

// ---- UTF-8 ----

bool isValidUtf8(const std::string& bytes) {
  // Decodes each character to its code point, because the byte patterns alone do not show every
  // bad form. For e2 82 ac, extra is 2 and cp goes 2, 130, 8364, which is U+20AC.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t cp;
    // c0 and c1 are left out because they could only begin a two-byte form of a character below
    // 0x80. That is why the check after the loop has no lower bound for two bytes.
    if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its followers need extra + 1 bytes, so a text cut off inside a character
    // fails before p[i] can read past the end.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3f);
    }
    // Refuses forms longer than needed (e0 80 80 gives 0), values beyond the last code point (f4
    // 90 80 80 gives 0x110000) and surrogates (ed a0 80 gives 0xd800).
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    p += extra + 1;
  }
  return true;
}

}  // namespace codec
}  // namespace mp
