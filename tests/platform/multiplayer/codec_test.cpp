// The wire form byte by byte: frames, typed values, client operations and
// server events against fixed byte strings, and malformed input refused.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "multiplayer/Codec.h"
#include "multiplayer/Data.h"
#include "multiplayer/Entities.h"

using namespace mp;
using namespace mp::codec;

namespace {

// Builds a bare length prefix with no payload, highest byte first. Each cast keeps the low eight
// bits of the shifted value, so 70000 (0x00011170) becomes 00 01 11 70. The refusal tests need it
// because frame() gives back an empty string for lengths of zero or above the limit, and so cannot
// produce a bad header itself.
std::string header(uint32_t n) {
  std::string h(4, '\0');
  h[0] = static_cast<char>(n >> 24);
  h[1] = static_cast<char>(n >> 16);
  h[2] = static_cast<char>(n >> 8);
  h[3] = static_cast<char>(n);
  return h;
}

// Encodes an operation that the test expects to be valid. The check is EXPECT because gtest's
// ASSERT macros return void and cannot stand in a function returning a string. After a failed
// encode the caller still gets a string, and its own comparison reports a second failure.
std::string encodeOp(const ClientOp& op) {
  std::string json, error;
  EXPECT_TRUE(encodeClientOp(op, json, error)) << error;
  return json;
}

// Counterpart of encodeOp for server events. It is also used on decoded events, so a decoder that
// leaves out a required part shows up here as a failed encode.
std::string encodeEvent(const ServerEvent& ev) {
  std::string json, error;
  EXPECT_TRUE(encodeServerEvent(ev, json, error)) << error;
  return json;
}

// One value of every kind, nested objects and arrays included.
DataObjectPtr everyKind() {
  // This object goes in twice, as the third element of the array and under "o", so nesting is
  // covered through both container kinds.
  DataObjectPtr inner = DataObject::Create();
  inner->PutInt("number0", 7);
  DataArrayPtr arr = DataArray::Create();
  arr->AddUtfString("x");
  arr->AddNull();
  arr->AddDataObject(inner);
  DataObjectPtr o = DataObject::Create();
  o->PutNull("n");
  o->PutBool("b", true);
  // The smallest int, written as a subtraction because 2147483648 does not fit an int and its
  // negation would have a wider type.
  o->PutInt("i", -2147483647 - 1);
  // 2^53 + 1, the first whole number a double cannot hold. If the codec passed longs through a
  // double, it would come back as 9007199254740992.
  o->PutLong("l", 9007199254740993LL);
  o->PutDouble("d", 0.1);
  o->PutUtfString("s", "H\xc3\xa9llo");
  o->PutDataObject("o", inner);
  o->PutDataArray("a", arr);
  o->PutIntArray("ia", {1, -2, 3});
  o->PutUtfStringArray("sa", {"_bot1", "ZP_9"});
  return o;
}

// The exact bytes expected for everyKind(). Members stand in key order, not in the order they were
// put: "n" goes in first but "a" comes out first. Each value is an object with its kind tag in "t"
// and its content in "v", while the int and text arrays hold plain elements without tags. A kind
// added to everyKind() needs an entry here, and the size of 10 checked in the getters test changes
// with it.
const char* const kEveryKindJson =
    "{\"a\":{\"t\":\"a\",\"v\":[{\"t\":\"s\",\"v\":\"x\"},{\"t\":\"n\",\"v\":null},"
    "{\"t\":\"o\",\"v\":{\"number0\":{\"t\":\"i\",\"v\":7}}}]},"
    "\"b\":{\"t\":\"b\",\"v\":true},"
    "\"d\":{\"t\":\"d\",\"v\":0.1},"
    "\"i\":{\"t\":\"i\",\"v\":-2147483648},"
    "\"ia\":{\"t\":\"ia\",\"v\":[1,-2,3]},"
    "\"l\":{\"t\":\"l\",\"v\":9007199254740993},"
    "\"n\":{\"t\":\"n\",\"v\":null},"
    "\"o\":{\"t\":\"o\",\"v\":{\"number0\":{\"t\":\"i\",\"v\":7}}},"
    "\"s\":{\"t\":\"s\",\"v\":\"H\xc3\xa9llo\"},"
    "\"sa\":{\"t\":\"sa\",\"v\":[\"_bot1\",\"ZP_9\"]}}";

// One refused input: the call fails, its error names the fault, and the
// codec logs a line.
void expectRefused(const char* name, const std::function<bool(std::string&)>& call, const char* fragment) {
  // The capture has to exist before the call, since the line it looks for is logged while the call
  // runs. A new one for each case keeps a line from an earlier case from satisfying this one.
  testsupport::LogCapture log;
  std::string error;
  EXPECT_FALSE(call(error)) << name;
  // Only a fragment is matched, so the rest of the message may be reworded without touching the
  // tables.
  EXPECT_NE(error.find(fragment), std::string::npos) << name << ": " << error;
  EXPECT_TRUE(log.contains("multiplayer codec:")) << name;
}

}  // namespace

TEST(CodecFrames, HeaderIsBigEndianPayloadLength) {
  // The explicit length of 6 (four header bytes and two of payload) is needed because the literal
  // begins with NUL bytes, at which a plain C string would end.
  EXPECT_EQ(frame("{}"), std::string("\x00\x00\x00\x02{}", 6));
  // 70000 is 0x11170, which fills three of the four header bytes with different values, so a
  // swapped byte order cannot pass.
  std::string big(70000, 'x');
  EXPECT_EQ(frame(big).substr(0, 4), std::string("\x00\x01\x11\x70", 4));
  testsupport::LogCapture log;
  // A refused payload gives an empty string. That cannot be mistaken for a frame, because the
  // shortest valid one is five bytes: the header and one byte of payload.
  EXPECT_EQ(frame(""), "");
  EXPECT_EQ(frame(std::string(kMaxFrameBytes + 1, 'x')), "");
  EXPECT_TRUE(log.contains("multiplayer codec:"));
  EXPECT_EQ(frame(std::string(kMaxFrameBytes, 'x')).size(), kMaxFrameBytes + 4);
}

TEST(CodecFrames, ReaderReassemblesPiecesInOrder) {
  // The three frames take 11, 6 and 304 bytes, 321 in all. Pieces of 7 split the first frame after
  // its header and three payload bytes, pieces of 3 and 1 also cut through the headers, and the
  // full size delivers three frames in one feed.
  const std::string stream = frame("{\"a\":1}") + frame("{}") + frame(std::string(300, 'y'));
  // Fed whole, byte by byte, and in uneven pieces, the same payloads come out.
  for (std::size_t piece : {stream.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
    FrameReader r;
    std::vector<std::string> got;
    for (std::size_t pos = 0; pos < stream.size(); pos += piece) {
      // The min shortens the last piece: with pieces of 7, 45 of them cover 315 bytes and 6
      // remain. ASSERT stops the test at a refused feed, as a failed reader takes no more input.
      ASSERT_TRUE(r.feed(stream.data() + pos, std::min(piece, stream.size() - pos)));
      // The reader is drained in a loop after each feed, because one feed may complete several
      // frames or none. Fed whole, the stream yields all three payloads from a single feed.
      std::string p;
      while (r.next(p)) got.push_back(p);
    }
    ASSERT_EQ(got.size(), 3u) << "piece " << piece;
    EXPECT_EQ(got[0], "{\"a\":1}");
    EXPECT_EQ(got[1], "{}");
    EXPECT_EQ(got[2], std::string(300, 'y'));
    // Nothing may be left over once the last frame has been taken, neither header bytes nor
    // payload.
    EXPECT_EQ(r.buffered(), 0u);
  }
}

// A bad length must be refused as soon as its four bytes are in, without waiting for a body that
// could be up to 4 GB long. None of the bad headers here is followed by any payload.
TEST(CodecFrames, ReaderRefusesBadLengthsAtTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"zero length", header(0), "length 0"},
      {"one byte over the limit", header(kMaxFrameBytes + 1), "exceeds the limit"},
      {"huge", std::string("\xff\xff\xff\xff", 4), "exceeds the limit"},
      // A good frame first: the bad header after it still breaks the stream.
      {"after a good frame", frame("{}") + header(kMaxFrameBytes + 1), "exceeds the limit"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    FrameReader r;
    // In the last case the same feed holds a complete good frame, yet the call still returns
    // false, and next() below must give nothing. A caller that wants the earlier payload has to
    // have taken it before the bad header arrives.
    EXPECT_FALSE(r.feed(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_TRUE(r.failed()) << c.name;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
    EXPECT_TRUE(log.contains("multiplayer codec:")) << c.name;
    std::string p;
    EXPECT_FALSE(r.next(p)) << c.name;
    // A failed reader stays failed and keeps nothing.
    const std::string more = frame("{}");
    EXPECT_FALSE(r.feed(more.data(), more.size())) << c.name;
    EXPECT_EQ(r.buffered(), 0u) << c.name;
  }
  // Exactly the limit is a valid length; the reader waits for the body.
  FrameReader r;
  // Only the header is fed here, so this shows the limit is inclusive: kMaxFrameBytes passes where
  // one more byte is refused above.
  const std::string h = header(kMaxFrameBytes);
  EXPECT_TRUE(r.feed(h.data(), h.size()));
  EXPECT_FALSE(r.failed());
}

TEST(CodecValues, EveryKindHasItsFixedForm) {
  std::string json, error;
  ASSERT_TRUE(encodeObject(*everyKind(), json, error)) << error;
  EXPECT_EQ(json, kEveryKindJson);
  DataObjectPtr back = decodeObject(json, error);
  ASSERT_TRUE(back) << error;
  // Both sides are dereferenced and everyKind() builds a new object, so this compares contents and
  // not pointers.
  EXPECT_EQ(*back, *everyKind());
  EXPECT_EQ(*back->GetLong("l"), 9007199254740993LL);
  // Index 2 is the nested object, after the text and the null.
  EXPECT_EQ(back->GetDataArray("a")->GetDataObject(2)->GetInt("number0"), 7);
}

TEST(CodecValues, TextsAreEscapedAndNumbersExact) {
  DataObjectPtr o = DataObject::Create();
  o->PutUtfString("q", "a\"b\\c\nd\te\x01/\xe2\x82\xac");
  o->PutDouble("big", 1e300);
  o->PutDouble("neg", -2.5);
  // This is written as a bare 3, with no decimal point. Only the "d" tag tells the decoder to make
  // it a double again.
  o->PutDouble("whole", 3);
  o->PutLong("min", std::numeric_limits<int64_t>::min());
  std::string json, error;
  ASSERT_TRUE(encodeObject(*o, json, error)) << error;
  EXPECT_EQ(json,
            "{\"big\":{\"t\":\"d\",\"v\":1e+300},\"min\":{\"t\":\"l\",\"v\":-9223372036854775808},"
            "\"neg\":{\"t\":\"d\",\"v\":-2.5},"
            "\"q\":{\"t\":\"s\",\"v\":\"a\\\"b\\\\c\\nd\\te\\u0001/\xe2\x82\xac\"},"
            "\"whole\":{\"t\":\"d\",\"v\":3}}");
  DataObjectPtr back = decodeObject(json, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, *o);
  // A whole number sent as a double stays a double, and escapes decode.
  EXPECT_EQ(back->GetDouble("whole"), 3.0);
  // The value would fit an int, but the getter goes by the stored kind and does not convert.
  EXPECT_FALSE(back->GetInt("whole"));
  // The doubled backslashes leave the escapes for the decoder to resolve. The pair d83d, de00 must
  // be joined into one code point: 0x10000 + (0x3d << 10) + 0x200 = U+1F600, which is the four
  // bytes f0 9f 98 80. Two separately encoded halves would not be valid UTF-8.
  DataObjectPtr esc = decodeObject("{\"s\":{\"t\":\"s\",\"v\":\"\\u20ac\\ud83d\\ude00\"}}", error);
  ASSERT_TRUE(esc) << error;
  EXPECT_EQ(*esc->GetUtfString("s"), "\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(CodecValues, GettersGiveAbsentForMissingKeysAndOtherKinds) {
  DataObjectPtr o = everyKind();
  EXPECT_FALSE(o->GetInt("missing"));
  EXPECT_FALSE(o->GetDataObject("missing"));
  EXPECT_FALSE(o->GetInt("l"));     // a long is not an int
  EXPECT_FALSE(o->GetLong("i"));    // nor an int a long
  EXPECT_FALSE(o->GetDouble("i"));  // nor an int a double
  EXPECT_FALSE(o->GetUtfString("sa"));
  EXPECT_FALSE(o->GetIntArray("sa"));
  EXPECT_FALSE(o->GetDataArray("o"));
  EXPECT_TRUE(o->IsNull("n"));
  // A missing key is not the same as a stored null, so callers can tell the two apart.
  EXPECT_FALSE(o->IsNull("missing"));
  // Counts the top-level keys only; what the nested object and array hold is not included.
  EXPECT_EQ(o->Size(), 10u);
  DataArrayPtr a = o->GetDataArray("a");
  EXPECT_FALSE(a->GetUtfString(3));  // out of range
  EXPECT_FALSE(a->GetInt(0));
  // A null object or array put is stored as Null.
  o->PutDataObject("o", DataObjectPtr());
  // The put replaces the object that "o" held before. The key stays present with a null value
  // instead of being removed.
  EXPECT_TRUE(o->IsNull("o"));
}

TEST(CodecValues, UnencodableValuesAreRefused) {
  struct Case {
    const char* name;
    DataObjectPtr object;
    const char* error;
  };
  auto with = [](auto fill) {
    DataObjectPtr o = DataObject::Create();
    fill(*o);
    return o;
  };
  // Builds a chain of exactly kMaxDepth objects, the root counted as the first, which is why the
  // loop starts at 1. With a limit of 4 it would add three children. Each child is linked before
  // it gets its own, so the loop relies on the parent sharing the object it is given.
  DataObjectPtr deep = DataObject::Create();
  DataObjectPtr cursor = deep;
  for (int i = 1; i < kMaxDepth; ++i) {
    DataObjectPtr next = DataObject::Create();
    cursor->PutDataObject("k", next);
    cursor = next;
  }
  std::string json, error;
  EXPECT_TRUE(encodeObject(*deep, json, error)) << "the deepest allowed nesting: " << error;
  // Lengthens the same chain by one level through cursor, which still points at the innermost
  // object. The successful encode above must therefore come first: from here on, deep is the
  // object for the "one level too deep" case.
  cursor->PutDataObject("k", DataObject::Create());
  Case cases[] = {
      {"NaN", with([](DataObject& o) { o.PutDouble("d", std::nan("")); }), "not finite"},
      {"infinity", with([](DataObject& o) { o.PutDouble("d", HUGE_VAL); }), "not finite"},
      {"bad UTF-8 text", with([](DataObject& o) { o.PutUtfString("s", "\xc3("); }), "not UTF-8"},
      {"bad UTF-8 key", with([](DataObject& o) { o.PutInt("\xff", 1); }), "not UTF-8"},
      {"bad UTF-8 in a text array", with([](DataObject& o) {
         // The bad text comes second, so checking only the first element would not be enough. Its
         // bytes encode the surrogate U+D800, which UTF-8 does not allow.
         o.PutUtfStringArray("s", {"ok", "\xed\xa0\x80"});
       }),
       "not UTF-8"},
      {"one level too deep", deep, "nested deeper"},
  };
  for (const Case& c : cases) {
    expectRefused(
        c.name, [&](std::string& e) { return encodeObject(*c.object, json, e); }, c.error);
  }
}

// The table goes from the outside in: JSON syntax, the shape of a typed value, the kind tag, the
// JSON type for that kind, then array elements and text encoding. Numbers are checked for form as
// well as range: 5.0 is no int, and 2147483648 is one above the largest.
TEST(CodecValues, MalformedJsonAndWrongKindsAreRefused) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;
  } cases[] = {
      {"not JSON", "hello", "bad JSON"},
      {"truncated", "{\"a\":{\"t\":\"i\",\"v\":1}", "bad JSON"},
      {"trailing bytes", "{} {}", "bad JSON"},
      {"comment", "{} // note", "bad JSON"},
      {"duplicate key", "{\"a\":{\"t\":\"i\",\"v\":1},\"a\":{\"t\":\"i\",\"v\":2}}", "bad JSON"},
      {"top level array", "[]", "not a JSON object"},
      {"bare value", "{\"a\":5}", "typed value"},
      {"extra member", "{\"a\":{\"t\":\"i\",\"v\":1,\"x\":0}}", "typed value"},
      {"unknown kind", "{\"a\":{\"t\":\"q\",\"v\":1}}", "unknown value kind"},
      {"int as text", "{\"a\":{\"t\":\"i\",\"v\":\"5\"}}", "wrong JSON type"},
      {"int too big", "{\"a\":{\"t\":\"i\",\"v\":2147483648}}", "wrong JSON type"},
      {"int written as real", "{\"a\":{\"t\":\"i\",\"v\":5.0}}", "wrong JSON type"},
      {"long too big", "{\"a\":{\"t\":\"l\",\"v\":9223372036854775808}}", "wrong JSON type"},
      {"bool as int", "{\"a\":{\"t\":\"b\",\"v\":1}}", "wrong JSON type"},
      {"double as bool", "{\"a\":{\"t\":\"d\",\"v\":true}}", "wrong JSON type"},
      {"null with a value", "{\"a\":{\"t\":\"n\",\"v\":0}}", "wrong JSON type"},
      {"object as array", "{\"a\":{\"t\":\"o\",\"v\":[]}}", "not a JSON object"},
      {"array as object", "{\"a\":{\"t\":\"a\",\"v\":{}}}", "not a JSON array"},
      {"int array with text", "{\"a\":{\"t\":\"ia\",\"v\":[1,\"2\"]}}", "not an int"},
      {"text array with int", "{\"a\":{\"t\":\"sa\",\"v\":[\"x\",2]}}", "not a text"},
      {"raw bytes not UTF-8", "{\"a\":{\"t\":\"s\",\"v\":\"\xc0\xaf\"}}", "not UTF-8"},
      {"lone surrogate escape", "{\"a\":{\"t\":\"s\",\"v\":\"\\udc00\"}}", "UTF-8"},
      {"key not UTF-8", "{\"\xe0\x80\x80\":{\"t\":\"n\",\"v\":null}}", "not UTF-8"},
      {"JSON too deep", std::string(5000, '[') + std::string(5000, ']'), "too deeply"},
  };
  for (const Case& c : cases) {
    // decodeObject returns a pointer, so the lambda turns it into the accepted-or-not result that
    // expectRefused wants.
    expectRefused(
        c.name, [&](std::string& e) { return decodeObject(c.json, e) != nullptr; }, c.error);
  }
  // Data nested exactly as deep as allowed, and one level deeper, in valid JSON.
  auto nested = [](int levels) {
    // The starting "{}" already counts as one level, so nested(n) holds n + 1 objects and
    // nested(kMaxDepth - 1) is the deepest accepted, the same limit as on the encoding side. Each
    // step adds two JSON objects, the holder and the typed value, but only one level of data. This
    // limit has its own message, apart from the "too deeply" given for the 5000 brackets above.
    std::string s = "{}";
    for (int i = 0; i < levels; ++i) s = "{\"k\":{\"t\":\"o\",\"v\":" + s + "}}";
    return s;
  };
  std::string error;
  EXPECT_TRUE(decodeObject(nested(kMaxDepth - 1), error)) << error;
  EXPECT_FALSE(decodeObject(nested(kMaxDepth), error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(CodecRoomVariables, ArrayFormDecodesOnlyWhenWhole) {
  DataObjectPtr state = DataObject::Create();
  state->PutInt("gameState", 105);
  state->PutInt("timer", 9);
  RoomVariable v("gameState", DataValue::Object(state));
  DataArrayPtr form = v.ToArray();
  // The form is name, kind number, value, in that order.
  ASSERT_EQ(form->Size(), 3u);
  EXPECT_EQ(*form->GetUtfString(0), "gameState");
  // The kind travels as the number of its enumerator, so renumbering Kind changes the wire form.
  // The values 0 for null, 2 for int and 6 for object are fixed by the cases below and by the room
  // JSON in the server event test.
  EXPECT_EQ(*form->GetInt(1), static_cast<int>(Kind::Object));
  RoomVariablePtr back = RoomVariable::FromArray(*form);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetName(), "gameState");
  EXPECT_EQ(back->GetType(), Kind::Object);
  EXPECT_EQ(back->GetDataObject()->GetInt("timer"), 9);

  struct Case {
    const char* name;
    std::function<void(DataArray&)> fill;
    bool valid;
  } cases[] = {
      {"null value",
       [](DataArray& a) {
         a.AddUtfString("p");
         a.AddInt(0);
         a.AddNull();
       },
       true},
      {"int value",
       [](DataArray& a) {
         a.AddUtfString("numPlayers");
         a.AddInt(2);
         a.AddInt(3);
       },
       true},
      {"type not matching",
       [](DataArray& a) {
         // The kind number says object but the value is an int. Both must agree, or the variable
         // is refused.
         a.AddUtfString("p");
         a.AddInt(6);
         a.AddInt(3);
       },
       false},
      {"empty name",
       [](DataArray& a) {
         a.AddUtfString("");
         a.AddInt(2);
         a.AddInt(3);
       },
       false},
      {"name not text",
       [](DataArray& a) {
         a.AddInt(1);
         a.AddInt(2);
         a.AddInt(3);
       },
       false},
      {"type not int",
       [](DataArray& a) {
         a.AddUtfString("p");
         a.AddUtfString("2");
         a.AddInt(3);
       },
       false},
      {"two elements",
       [](DataArray& a) {
         // Even for the null kind the value may not be left out; it has to be there as an explicit
         // null.
         a.AddUtfString("p");
         a.AddInt(0);
       },
       false},
      {"four elements",
       [](DataArray& a) {
         // The first three elements alone are the valid "null value" case, so it is the extra
         // element that causes the refusal.
         a.AddUtfString("p");
         a.AddInt(0);
         a.AddNull();
         a.AddNull();
       },
       false},
  };
  for (const Case& c : cases) {
    // Each case fills a new array, as the fill functions only append.
    DataArray a;
    c.fill(a);
    EXPECT_EQ(RoomVariable::FromArray(a) != nullptr, c.valid) << c.name;
  }
}

TEST(CodecClientOps, EveryOperationHasItsFixedForm) {
  ClientOp login;
  login.kind = ClientOp::Kind::Login;
  login.user = "ZP_1024";
  login.zone = "HarlowTideBingo";
  ClientOp logout;
  logout.kind = ClientOp::Kind::Logout;
  ClientOp join;
  join.kind = ClientOp::Kind::Join;
  join.roomName = "Room_3_17";
  ClientOp leave;
  leave.kind = ClientOp::Kind::Leave;
  leave.roomId = 17;
  ClientOp zoneExt;
  zoneExt.kind = ClientOp::Kind::Extension;
  zoneExt.cmd = "gildvanezone";
  zoneExt.params = DataObject::Create();
  zoneExt.params->PutUtfString("cmd", "ROOMSELECT");
  zoneExt.params->PutInt("category", 3);
  ClientOp roomExt;
  roomExt.kind = ClientOp::Kind::Extension;
  roomExt.cmd = "gildvane";
  roomExt.roomId = 17;  // no params: sent as {}

  // The operation's own members come in a fixed order that is not alphabetical, while the
  // parameters inside "p" are sorted by key: "cmd" is put first but "category" is written first. A
  // password that was not set goes out as an empty text, and an extension call without a room id
  // as "room":null.
  const std::pair<ClientOp, const char*> golden[] = {
      {login, "{\"op\":\"login\",\"user\":\"ZP_1024\",\"pass\":\"\",\"zone\":\"HarlowTideBingo\"}"},
      {logout, "{\"op\":\"logout\"}"},
      {join, "{\"op\":\"join\",\"name\":\"Room_3_17\"}"},
      {leave, "{\"op\":\"leave\",\"room\":17}"},
      {zoneExt,
       "{\"op\":\"ext\",\"cmd\":\"gildvanezone\",\"room\":null,\"p\":{\"category\":{\"t\":\"i\",\"v\":3},"
       "\"cmd\":{\"t\":\"s\",\"v\":\"ROOMSELECT\"}}}"},
      {roomExt, "{\"op\":\"ext\",\"cmd\":\"gildvane\",\"room\":17,\"p\":{}}"},
  };
  for (const auto& g : golden) {
    const std::string json = encodeOp(g.first);
    EXPECT_EQ(json, g.second);
    ClientOp back;
    std::string error;
    ASSERT_TRUE(decodeClientOp(json, back, error)) << error;
    // These fields are compared for every operation, including those it does not use, which must
    // come back at their defaults. Parameters are left to the exact bytes above and to the login
    // check after the loop.
    EXPECT_EQ(back.kind, g.first.kind);
    EXPECT_EQ(back.user, g.first.user);
    EXPECT_EQ(back.zone, g.first.zone);
    EXPECT_EQ(back.roomName, g.first.roomName);
    EXPECT_EQ(back.roomId, g.first.roomId);
    EXPECT_EQ(back.cmd, g.first.cmd);
  }
  // The login's own parameter object travels when given.
  login.params = DataObject::Create();
  login.params->PutBool("x", false);
  ClientOp back;
  std::string error;
  ASSERT_TRUE(decodeClientOp(encodeOp(login), back, error)) << error;
  // ASSERT is needed here, because the next line dereferences the pointer.
  ASSERT_TRUE(back.params);
  EXPECT_EQ(back.params->GetBool("x"), false);
  // The framed bytes of the shortest operation.
  EXPECT_EQ(frame(encodeOp(logout)), std::string("\x00\x00\x00\x0f{\"op\":\"logout\"}", 19));
}

TEST(CodecClientOps, MalformedOperationsAreRefused) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;
  } cases[] = {
      {"no op", "{}", "\"op\""},
      {"op not text", "{\"op\":1}", "\"op\""},
      {"unknown op", "{\"op\":\"create\"}", "unknown operation"},
      {"login without zone", "{\"op\":\"login\",\"user\":\"a\",\"pass\":\"\"}", "\"zone\""},
      {"login user not text", "{\"op\":\"login\",\"user\":5,\"pass\":\"\",\"zone\":\"z\"}", "\"user\""},
      {"join without name", "{\"op\":\"join\"}", "\"name\""},
      {"leave without room", "{\"op\":\"leave\"}", "\"room\""},
      {"leave negative room", "{\"op\":\"leave\",\"room\":-1}", "negative"},
      {"ext without cmd", "{\"op\":\"ext\",\"room\":null,\"p\":{}}", "\"cmd\""},
      {"ext empty cmd", "{\"op\":\"ext\",\"cmd\":\"\",\"room\":null,\"p\":{}}", "empty"},
      {"ext room as text", "{\"op\":\"ext\",\"cmd\":\"c\",\"room\":\"1\",\"p\":{}}", "\"room\""},
      {"ext params not object", "{\"op\":\"ext\",\"cmd\":\"c\",\"room\":null,\"p\":[]}", "not a JSON object"},
      {"ext params bad value", "{\"op\":\"ext\",\"cmd\":\"c\",\"p\":{\"a\":{\"t\":\"i\",\"v\":true}}}",
       "wrong JSON type"},
  };
  for (const Case& c : cases) {
    // A new operation for each case, so nothing a partly finished decode wrote can carry over into
    // the next.
    ClientOp op;
    expectRefused(
        c.name, [&](std::string& e) { return decodeClientOp(c.json, op, e); }, c.error);
  }
  // Requests that cannot be written are refused before they reach the wire.
  ClientOp leave;
  // The kind is set but the room id is not, and the extension below has no command. Unlike the
  // missing login password, these have no default that could be written.
  leave.kind = ClientOp::Kind::Leave;
  ClientOp ext;
  ext.kind = ClientOp::Kind::Extension;
  std::string json, error;
  EXPECT_FALSE(encodeClientOp(leave, json, error));
  EXPECT_FALSE(encodeClientOp(ext, json, error));
}

TEST(CodecServerEvents, EveryEventHasItsFixedForm) {
  // The join and variables events below share this room, so their JSON differs only in the event
  // name. An update therefore carries the whole room, users included, and not just the variables
  // that changed.
  auto room = boost::make_shared<Room>(17, "Room_3_17", "bingo");
  DataObjectPtr state = DataObject::Create();
  state->PutInt("gameState", 105);
  room->AddVariable(boost::make_shared<RoomVariable>("gameState", DataValue::Object(state)));
  room->AddUser(boost::make_shared<User>(4, "ZP_1024"));
  room->AddUser(boost::make_shared<User>(5, "_bot1"));

  DataObjectPtr cards = DataObject::Create();
  cards->PutIntArray("0", {1, 16, 31, 46, 61});
  DataObjectPtr deal = DataObject::Create();
  deal->PutUtfString("cmd", "CARDSELECTRESPONSE");
  deal->PutUtfString("result", "OK");
  deal->PutDataObject("playerCards", cards);
  DataObjectPtr chat = DataObject::Create();
  chat->PutUtfString("message", "hi");

  // Sets nothing but the type, so each event below shows which fields it needs. creationError
  // keeps its empty message and must still write "msg":"".
  auto ev = [](EventType t) {
    ServerEvent e;
    e.type = t;
    return e;
  };
  ServerEvent login = ev(EventType::LOGIN);
  login.user = boost::make_shared<User>(4, "ZP_1024");
  login.zone = "HarlowTideBingo";
  ServerEvent loginError = ev(EventType::LOGIN_ERROR);
  loginError.message = "unknown zone";
  ServerEvent joinError = ev(EventType::ROOM_JOIN_ERROR);
  joinError.message = "no such room";
  ServerEvent creationError = ev(EventType::ROOM_CREATION_ERROR);
  ServerEvent join = ev(EventType::ROOM_JOIN);
  join.room = room;
  ServerEvent remove = ev(EventType::ROOM_REMOVE);
  // A second room with the same id but no group, variables or users shows that empty parts are
  // written as "" and [] and not left out.
  remove.room = boost::make_shared<Room>(17, "Room_3_17", "");
  ServerEvent vars = ev(EventType::ROOM_VARIABLES_UPDATE);
  vars.room = room;
  ServerEvent ext = ev(EventType::EXTENSION_RESPONSE);
  ext.cmd = "gildvane";
  ext.params = deal;
  // A private message uses the same fields as other events under different names: user is written
  // as "sender" and params as "data", where LOGIN has "user" and an extension response has "p".
  ServerEvent pm = ev(EventType::PRIVATE_MESSAGE);
  pm.user = boost::make_shared<User>(5, "_bot1");
  pm.message = "hi";
  pm.params = chat;

  // Each variable is the three-element array form with typed elements; the 6 is the number of
  // Kind::Object. Users are plain objects without kind tags.
  const std::string roomJson =
      "{\"id\":17,\"name\":\"Room_3_17\",\"group\":\"bingo\",\"vars\":[[{\"t\":\"s\",\"v\":\"gameState\"},"
      "{\"t\":\"i\",\"v\":6},{\"t\":\"o\",\"v\":{\"gameState\":{\"t\":\"i\",\"v\":105}}}]],"
      "\"users\":[{\"id\":4,\"name\":\"ZP_1024\"},{\"id\":5,\"name\":\"_bot1\"}]}";
  const std::pair<ServerEvent, std::string> golden[] = {
      {login, "{\"ev\":\"LOGIN\",\"user\":{\"id\":4,\"name\":\"ZP_1024\"},\"zone\":\"HarlowTideBingo\"}"},
      {loginError, "{\"ev\":\"LOGIN_ERROR\",\"msg\":\"unknown zone\"}"},
      {ev(EventType::LOGOUT), "{\"ev\":\"LOGOUT\"}"},
      {joinError, "{\"ev\":\"ROOM_JOIN_ERROR\",\"msg\":\"no such room\"}"},
      {creationError, "{\"ev\":\"ROOM_CREATION_ERROR\",\"msg\":\"\"}"},
      {join, "{\"ev\":\"ROOM_JOIN\",\"room\":" + roomJson + "}"},
      {remove,
       "{\"ev\":\"ROOM_REMOVE\",\"room\":{\"id\":17,\"name\":\"Room_3_17\",\"group\":\"\",\"vars\":[],"
       "\"users\":[]}}"},
      {vars, "{\"ev\":\"ROOM_VARIABLES_UPDATE\",\"room\":" + roomJson + "}"},
      {ext,
       "{\"ev\":\"EXTENSION_RESPONSE\",\"cmd\":\"gildvane\",\"p\":{\"cmd\":{\"t\":\"s\",\"v\":"
       "\"CARDSELECTRESPONSE\"},\"playerCards\":{\"t\":\"o\",\"v\":{\"0\":{\"t\":\"ia\",\"v\":[1,16,31,46,61]"
       "}}},"
       "\"result\":{\"t\":\"s\",\"v\":\"OK\"}}}"},
      {pm,
       "{\"ev\":\"PRIVATE_MESSAGE\",\"sender\":{\"id\":5,\"name\":\"_bot1\"},\"msg\":\"hi\",\"data\":{"
       "\"message\":{\"t\":\"s\",\"v\":\"hi\"}}}"},
  };
  for (const auto& g : golden) {
    const std::string json = encodeEvent(g.first);
    EXPECT_EQ(json, g.second);
    ServerEvent back;
    std::string error;
    ASSERT_TRUE(decodeServerEvent(json, back, error)) << error;
    EXPECT_EQ(back.type, g.first.type);
    EXPECT_EQ(back.message, g.first.message);
    EXPECT_EQ(back.cmd, g.first.cmd);
    // Stands in for comparing user, zone, room and parameters one by one: a part lost or altered
    // in decoding would change the bytes.
    EXPECT_EQ(encodeEvent(back), json) << "decoding and encoding again gives the same bytes";
  }
  ServerEvent back;
  std::string error;
  ASSERT_TRUE(decodeServerEvent(encodeEvent(join), back, error));
  ASSERT_TRUE(back.room);
  EXPECT_EQ(back.room->GetId(), 17);
  EXPECT_EQ(back.room->GetGroupId(), "bingo");
  ASSERT_EQ(back.room->GetUserList().size(), 2u);
  // Users keep the order in which they were added.
  EXPECT_EQ(back.room->GetUserList()[1]->GetName(), "_bot1");
  ASSERT_TRUE(back.room->GetVariable("gameState"));
  EXPECT_EQ(back.room->GetVariable("gameState")->GetDataObject()->GetInt("gameState"), 105);
}

// Each case leaves the parts checked before the fault intact, so that the expected fragment names
// the fault meant. "room user bad" also shows that a room may come without "group" or "vars",
// since the error reported is the user's missing name.
TEST(CodecServerEvents, MalformedEventsAreRefused) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;
  } cases[] = {
      {"no ev", "{\"cmd\":\"x\"}", "\"ev\""},
      {"unknown event", "{\"ev\":\"USER_ENTER_ROOM\"}", "unknown event"},
      {"local event", "{\"ev\":\"CONNECTION_LOST\"}", "unknown event"},
      {"login without user", "{\"ev\":\"LOGIN\",\"zone\":\"z\"}", "a user is not an object"},
      {"login user id text", "{\"ev\":\"LOGIN\",\"user\":{\"id\":\"4\",\"name\":\"a\"},\"zone\":\"z\"}",
       "\"id\""},
      {"ext without cmd", "{\"ev\":\"EXTENSION_RESPONSE\",\"p\":{}}", "\"cmd\""},
      {"ext params bad", "{\"ev\":\"EXTENSION_RESPONSE\",\"cmd\":\"c\",\"p\":{\"a\":1}}", "typed value"},
      {"join without room", "{\"ev\":\"ROOM_JOIN\"}", "a room is not an object"},
      {"room without name", "{\"ev\":\"ROOM_JOIN\",\"room\":{\"id\":1}}", "\"name\""},
      {"room vars not array", "{\"ev\":\"ROOM_JOIN\",\"room\":{\"id\":1,\"name\":\"r\",\"vars\":{}}}",
       "not an array"},
      {"room var wrong form",
       "{\"ev\":\"ROOM_JOIN\",\"room\":{\"id\":1,\"name\":\"r\",\"vars\":[[{\"t\":\"s\",\"v\":\"a\"},"
       "{\"t\":\"i\",\"v\":2},{\"t\":\"s\",\"v\":\"x\"}]]}}",
       "room variable"},
      {"room user bad", "{\"ev\":\"ROOM_REMOVE\",\"room\":{\"id\":1,\"name\":\"r\",\"users\":[{\"id\":1}]}}",
       "\"name\""},
      {"message sender missing", "{\"ev\":\"PRIVATE_MESSAGE\",\"data\":{}}", "a user is not an object"},
      {"error text not text", "{\"ev\":\"LOGIN_ERROR\",\"msg\":3}", "\"msg\""},
  };
  for (const Case& c : cases) {
    // A new event for each case, for the same reason as with the operations.
    ServerEvent ev;
    expectRefused(
        c.name, [&](std::string& e) { return decodeServerEvent(c.json, ev, e); }, c.error);
  }
  // Events made by the client itself never go out, and required parts are checked.
  ServerEvent local;
  // The decoder refuses local events too, as the CONNECTION_LOST case shows, so they are kept off
  // the wire in both directions.
  local.type = EventType::CONNECTION;
  ServerEvent noRoom;
  noRoom.type = EventType::ROOM_JOIN;
  ServerEvent noUser;
  noUser.type = EventType::LOGIN;
  std::string json, error;
  EXPECT_FALSE(encodeServerEvent(local, json, error));
  EXPECT_FALSE(encodeServerEvent(noRoom, json, error));
  EXPECT_FALSE(encodeServerEvent(noUser, json, error));
}

TEST(CodecUtf8, ValidatorFollowsTheStandard) {
  // The invalid entries sit next to the limits of each length. e0 9f bf would be U+07FF, which
  // fits in two bytes, and f0 8f bf bf would be U+FFFF, which fits in three. f4 90 80 80 would be
  // U+110000, one past the last code point. The final entry needs its explicit length to keep the
  // NUL, which is valid inside a text.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xc0\x80", false},          // overlong NUL
      {"\xe0\x9f\xbf", false},      // overlong
      {"\xf0\x8f\xbf\xbf", false},  // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xc3", false},              // cut short
      {"\xe2\x82", false},
      {"\x80", false},
      {"\xff", false},
      {std::string("a\0b", 3), true},
  };
  // PrintToString shows unprintable bytes as escapes, so a failing case can be recognised in the
  // output.
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.first), c.second) << testing::PrintToString(c.first);
}
