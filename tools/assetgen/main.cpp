// assetgen: builds the application package's generated files from the small
// descriptions committed under assets/ (see README.md beside this file).
//
//   assetgen --source DIR --fonts DIR --out DIR [--rooms-out ROOMS]
//
// Reads DIR/layouts, DIR/images, DIR/fonts and DIR/sounds (*.json each), copies
// DIR/files/** as they are, and writes everything into the output folder,
// which becomes the package's "assets/" folder. With --rooms-out, each
// DIR/rooms/*.json becomes ROOMS/bundles/<bundle>/ (the files of the room's
// bundle), ROOMS/files/rooms/<icon> and ROOMS/records/<room>.json (its
// bundle's name and its room list entry), and DIR/world/*.json the pictures
// under ROOMS/files/ that the game data names. Exits 1 with a message naming
// the description when one is malformed or a font cannot be read.
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Glyphs.h"
#include "engine/Image.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Raised for malformed descriptions and for files that cannot be read or written. main catches it
// and puts the description's path in front of the message.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Set by main from --fonts before a builder runs; glyphsFor reads it.
std::string g_fontDir;
// Opened fonts by "<font>@<pixel size>". The map owns them through pointers, so references handed
// out by glyphsFor stay valid while more fonts are added, until main clears the map.
std::map<std::string, std::unique_ptr<Glyphs>> g_glyphs;

// Returns the cached font or opens it on first use, so art at several scales opens one entry per
// pixel size, for example "DejaVuSans-Bold@32". A font that fails to open throws before it is put
// in the map.
const Glyphs& glyphsFor(const std::string& font, int pixelSize) {
  std::string key = font + "@" + std::to_string(pixelSize);
  auto it = g_glyphs.find(key);
  if (it != g_glyphs.end()) return *it->second;
  auto glyphs = std::make_unique<Glyphs>(g_fontDir + "/" + font + ".ttf", pixelSize);
  if (!glyphs->ok()) throw Failure(glyphs->error());
  return *(g_glyphs[key] = std::move(glyphs));
}

Json::Value readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw Failure("cannot read " + path.string());
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  Json::Value root;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &root, &errors)) throw Failure(path.string() + ": " + errors);
  return root;
}

// Binary mode keeps the bytes exactly as given; buildSoundsFrom also writes its WAV data through
// here, and newline translation would damage it.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw Failure("cannot write " + path.string());
}

std::string jsonText(const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "  ";
  return Json::writeString(w, v) + "\n";
}

void writePng(const fs::path& path, const Canvas& canvas) {
  fs::create_directories(path.parent_path());
  std::vector<uint8_t> px = canvas.rgba8();
  if (!engine::savePNG(path.string(), px.data(), canvas.pixelWidth(), canvas.pixelHeight()))
    throw Failure("cannot write " + path.string());
}

// A missing or null key gives the fallback, but a value of the wrong type throws, so a typing
// mistake is not silently replaced by the default.
float number(const Json::Value& v, const char* key, float fallback) {
  const Json::Value& n = v[key];
  if (n.isNull()) return fallback;
  if (!n.isNumeric()) throw Failure(std::string("\"") + key + "\" is not a number");
  return n.asFloat();
}

int integer(const Json::Value& v, const char* key) {
  const Json::Value& n = v[key];
  if (!n.isNumeric()) throw Failure(std::string("\"") + key + "\" is missing or not a number");
  return n.asInt();
}

std::string text(const Json::Value& v, const char* key, const std::string& fallback = "") {
  const Json::Value& s = v[key];
  if (s.isNull()) return fallback;
  if (!s.isString()) throw Failure(std::string("\"") + key + "\" is not a text");
  return s.asString();
}

// The value does not know its own key, so the caller passes what to name in the message.
Colour colour(const Json::Value& v, const std::string& what) {
  Colour c;
  if (!v.isString() || !parseColour(v.asString(), &c))
    throw Failure(what + " is not a colour \"#rrggbb[aa]\"");
  return c;
}

Box box(const Json::Value& op, float w, float h) {
  const Json::Value& b = op["box"];
  // Without a "box" the shape covers the whole canvas.
  if (b.isNull()) return Box{0, 0, w, h};
  if (!b.isArray() || b.size() != 4) throw Failure("\"box\" must be [x, y, w, h]");
  return Box{b[0].asFloat(), b[1].asFloat(), b[2].asFloat(), b[3].asFloat()};
}

// One drawing step of an art list, in the units of a w x h canvas.
void paintOp(Canvas& canvas, const Json::Value& op, float w, float h) {
  std::string shape = text(op, "shape");
  Box b = box(op, w, h);
  const Json::Value& fill = op["fill"];
  Colour top, bottom;
  bool filled = !fill.isNull();
  // A list of exactly two colours is a vertical gradient. Anything else that is not null must be a
  // single colour, so a list of three fails inside colour().
  if (fill.isArray() && fill.size() == 2) {
    top = colour(fill[0], "\"fill\"");
    bottom = colour(fill[1], "\"fill\"");
  } else if (filled) {
    top = bottom = colour(fill, "\"fill\"");
  }
  // In units, not pixels, like the box and the radius.
  float strokeWidth = number(op, "width", 1);
  bool stroked = !op["stroke"].isNull();
  if (shape == "rect") {
    float radius = number(op, "radius", 0);
    if (filled) canvas.fillRoundedRect(b, radius, top, bottom);
    if (stroked) canvas.strokeRoundedRect(b, radius, strokeWidth, colour(op["stroke"], "\"stroke\""));
  } else if (shape == "ellipse") {
    if (filled) canvas.fillEllipse(b, top, bottom);
    if (stroked) canvas.strokeEllipse(b, strokeWidth, colour(op["stroke"], "\"stroke\""));
  } else if (shape == "polygon") {
    const Json::Value& pts = op["points"];
    // Three points are the least that enclose an area, which is six numbers, and each x needs its
    // y.
    if (!pts.isArray() || pts.size() < 6 || pts.size() % 2)
      throw Failure("\"points\" must be [x0, y0, x1, y1, ...]");
    std::vector<float> xy;
    for (const Json::Value& p : pts) xy.push_back(p.asFloat());
    // Polygons take a flat colour: the first one of a gradient is used, and "stroke" is not read
    // for them.
    canvas.fillPolygon(xy, top);
  } else if (shape == "text") {
    // drawText works in pixels while the description is in units, so font size, centre and outline
    // width are all multiplied by the scale. A size of 16 on a canvas of scale 2 asks for a
    // 32-pixel font.
    float s = canvas.scale();
    const Glyphs& glyphs = glyphsFor(text(op, "font", "DejaVuSans-Bold"),
                                     static_cast<int>(std::lround(number(op, "size", 16) * s)));
    float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // "center" overrides the middle of the box, which is otherwise where the ink is centred.
    const Json::Value& at = op["center"];
    if (at.isArray() && at.size() == 2) {
      cx = at[0].asFloat();
      cy = at[1].asFloat();
    }
    Colour outline;
    float outlineWidth = 0;
    // The width stays 0 without an "outline" colour, and drawText then skips the outline;
    // "outlineWidth" alone has no effect.
    if (!op["outline"].isNull()) {
      outline = colour(op["outline"], "\"outline\"");
      outlineWidth = number(op, "outlineWidth", 1) * s;
    }
    drawText(canvas, glyphs, text(op, "text"), cx * s, cy * s, colour(op["color"], "\"color\""), outlineWidth,
             outline);
  } else {
    throw Failure("unknown shape \"" + shape + "\"");
  }
}

void paintArt(Canvas& canvas, const Json::Value& art, float w, float h) {
  if (!art.isArray()) throw Failure("\"art\" must be a list of drawing steps");
  // The order of the list matters: later steps are painted over earlier ones.
  for (const Json::Value& op : art) paintOp(canvas, op, w, h);
}

// ---------------------------------------------------------------------------
// Sheets and layouts

struct Frame {
  // The object's name, with "/00", "/01" and so on added for animation frames; the sheet's name is
  // put in front only when the JSON is written.
  std::string name;
  std::unique_ptr<Canvas> canvas;
  // Top-left pixel in the sheet, set by pack().
  int x = 0, y = 0;
};

// Places the frames on shelves, tallest first, 2 transparent pixels apart;
// returns the sheet's size.
void pack(std::vector<Frame>& frames, int* sheetW, int* sheetH) {
  const int pad = 2;
  int widest = 0;
  for (const Frame& f : frames) widest = std::max(widest, f.canvas->pixelWidth());
  // Wide enough for the widest frame with padding on both sides, so every frame fits on a fresh
  // shelf: a 1500-pixel frame gives a width of 1504.
  int width = std::max(1024, widest + 2 * pad);
  std::vector<Frame*> order;
  for (Frame& f : frames) order.push_back(&f);
  // Sorts pointers, so the frames themselves keep the description's order, which the sheet's JSON
  // follows. The stable sort keeps equally tall frames in that order too, which makes the
  // placement repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [](Frame* a, Frame* b) { return a->canvas->pixelHeight() > b->canvas->pixelHeight(); });
  int x = pad, y = pad, shelf = 0;
  for (Frame* f : order) {
    // Starts a new shelf when the frame and its right padding would pass the edge. With width
    // 1024, frames 600 and 400 wide land at x = 2 and 604, leaving x at 1006; a third one 300 wide
    // goes to x = 2. If the first shelf is 100 high, its y is 2 + 100 + 2 = 104.
    if (x + f->canvas->pixelWidth() + pad > width) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    f->x = x;
    f->y = y;
    x += f->canvas->pixelWidth() + pad;
    shelf = std::max(shelf, f->canvas->pixelHeight());
  }
  *sheetW = width;
  *sheetH = y + shelf + pad;
}

// The x of an object on the 568-point design area of tall phones.
int tallPhoneX(int x, const std::string& anchor) {
  // The tall area is 88 points wider than the 480-point one. Objects anchored right move by the
  // whole difference and centred ones by half: x = 100 becomes 188 or 144.
  if (anchor == "left") return x;
  if (anchor == "right") return x + 88;
  if (anchor == "center") return x + 44;
  throw Failure("\"anchor\" must be left, center or right");
}

// Draws the art of all objects, packs it into one sheet, and writes the sheet's picture and frame
// list plus one layout file per device. All checks and all painting come before the first write,
// so a malformed description writes nothing for this layout.
void buildLayoutFrom(const Json::Value& d, const fs::path& out) {
  std::string screen = text(d, "screenName");
  if (screen.empty()) throw Failure("\"screenName\" is missing");
  // May contain folders: "menu/main" puts the sheet in out/menu and the layouts at
  // out/menu/main_layout_<device>.json.
  std::string layout = text(d, "layout", screen);
  const Json::Value& objects = d["objects"];
  if (!objects.isArray()) throw Failure("\"objects\" must be a list");

  const float scale = 2;  // sheets hold HD art: two pixels per design point
  std::string sheet = text(d, "sheet", screen + "_00");
  std::vector<Frame> frames;
  Json::Value phone(Json::arrayValue), tall(Json::arrayValue);
  for (const Json::Value& o : objects) {
    std::string name = text(o, "name");
    if (name.empty()) throw Failure("an object has no \"name\"");
    Json::Value entry(Json::objectValue);
    entry["name"] = name;
    entry["type"] = text(o, "type", "bo");
    entry["x"] = integer(o, "x");
    entry["y"] = integer(o, "y");
    entry["w"] = integer(o, "w");
    entry["h"] = integer(o, "h");
    phone.append(entry);
    // phone already holds its own copy of the entry, so changing x here affects only the tall
    // layout.
    entry["x"] = tallPhoneX(entry["x"].asInt(), text(o, "anchor", "center"));
    tall.append(entry);

    const Json::Value& steps = o["frames"];
    // An object without art still appears in the layouts; it just adds no frame to the sheet.
    if (o["art"].isNull() && steps.isNull()) continue;
    if (!o["art"].isNull() && !steps.isNull()) throw Failure("object \"" + name + "\" has art and frames");
    if (!steps.isNull() && (!steps.isArray() || steps.empty()))
      throw Failure("\"frames\" of \"" + name + "\" must be a list of drawings");
    // Frame names must be unique within the sheet. The name matches either as a whole or followed
    // by "/", so "but" does not clash with "button/00", while "button" does.
    bool known = std::any_of(frames.begin(), frames.end(), [&](const Frame& f) {
      return f.name == name || f.name.compare(0, name.size() + 1, name + "/") == 0;
    });
    if (known) throw Failure("object \"" + name + "\" has art twice");
    float w = entry["w"].asFloat(), h = entry["h"].asFloat();
    // "size" lets the drawing be larger or smaller than the object's w and h, which are its
    // default; the layout entry is not changed.
    const Json::Value& size = o["size"];
    if (size.isArray() && size.size() == 2) {
      w = size[0].asFloat();
      h = size[1].asFloat();
    }
    // A list of drawings is an animation: frames "<name>/00", "<name>/01", ...
    const std::size_t count = steps.isNull() ? 1 : steps.size();
    for (std::size_t i = 0; i < count; ++i) {
      Frame f;
      f.name = name;
      if (!steps.isNull()) {
        char part[16];
        // Two digits keep the names in playing order when sorted as text, up to 100 frames.
        std::snprintf(part, sizeof part, "/%02u", static_cast<unsigned>(i));
        f.name += part;
      }
      f.canvas = std::make_unique<Canvas>(w, h, scale);
      paintArt(*f.canvas, steps.isNull() ? o["art"] : steps[static_cast<Json::ArrayIndex>(i)], w, h);
      frames.push_back(std::move(f));
    }
  }
  if (frames.empty()) throw Failure("no object has art, so there is no sheet");

  int sheetW = 0, sheetH = 0;
  pack(frames, &sheetW, &sheetH);
  // Scale 1, because pack() already worked in pixels.
  Canvas image(static_cast<float>(sheetW), static_cast<float>(sheetH), 1);
  Json::Value list(Json::arrayValue);
  for (const Frame& f : frames) {
    int fw = f.canvas->pixelWidth(), fh = f.canvas->pixelHeight();
    image.copyFrom(*f.canvas, f.x, f.y);
    Json::Value fr(Json::objectValue);
    fr["filename"] = sheet + "/" + f.name + ".png";
    fr["frame"]["x"] = f.x;
    fr["frame"]["y"] = f.y;
    fr["frame"]["w"] = fw;
    fr["frame"]["h"] = fh;
    // pack() neither turns nor crops frames, so the source rectangle starts at 0, 0 and both
    // source sizes repeat the frame's size.
    fr["rotated"] = false;
    fr["trimmed"] = false;
    fr["spriteSourceSize"]["x"] = 0;
    fr["spriteSourceSize"]["y"] = 0;
    fr["spriteSourceSize"]["w"] = fw;
    fr["spriteSourceSize"]["h"] = fh;
    fr["sourceSize"]["w"] = fw;
    fr["sourceSize"]["h"] = fh;
    list.append(fr);
  }
  Json::Value sheetJson(Json::objectValue);
  sheetJson["frames"] = list;
  sheetJson["meta"]["image"] = sheet + ".png";
  sheetJson["meta"]["size"]["w"] = sheetW;
  sheetJson["meta"]["size"]["h"] = sheetH;
  sheetJson["meta"]["format"] = "RGBA8888";
  sheetJson["meta"]["scale"] = "1";

  fs::path folder = out / fs::path(layout).parent_path();
  writePng(folder / (sheet + ".png"), image);
  writeText(folder / (sheet + "-hd.json"), jsonText(sheetJson));
  for (const char* device : {"iPhone4", "iPhone5", "iPad"}) {
    Json::Value l(Json::objectValue);
    l["screenName"] = screen;
    // Only iPhone5 gets the shifted positions; iPhone4 and iPad share the unshifted ones.
    l["objects"] = std::string(device) == "iPhone5" ? tall : phone;
    writeText(out / (layout + "_layout_" + device + ".json"), jsonText(l));
  }
}

void buildLayout(const fs::path& description, const fs::path& out) {
  // Reading is kept apart from building because buildRoom and buildOffer pass layouts that sit
  // inside a larger description.
  buildLayoutFrom(readJson(description), out);
}

// ---------------------------------------------------------------------------
// Single pictures

void buildImageFrom(const Json::Value& d, const fs::path& out) {
  // "size" is in units and "scale" turns it into pixels: [64, 64] at scale 2 gives a picture of
  // 128 x 128. The art is described in units, so it need not change with the scale.
  std::string file = text(d, "file");
  const Json::Value& size = d["size"];
  if (file.empty() || !size.isArray() || size.size() != 2)
    throw Failure("needs \"file\" and \"size\": [w, h]");
  float w = size[0].asFloat(), h = size[1].asFloat();
  Canvas canvas(w, h, number(d, "scale", 1));
  paintArt(canvas, d["art"], w, h);
  writePng(out / file, canvas);
}

void buildImage(const fs::path& description, const fs::path& out) {
  buildImageFrom(readJson(description), out);
}

// ---------------------------------------------------------------------------
// Bitmap fonts (BMFont text form)

void buildFont(const fs::path& description, const fs::path& out) {
  // Renders a range of characters, places them on one page, then writes the font's text file and
  // the page picture. Placement comes first because the header needs the page height and the
  // character count.
  Json::Value d = readJson(description);
  std::string file = text(d, "file"), page = text(d, "page"), face = text(d, "face", "font");
  if (file.empty() || page.empty()) throw Failure("needs \"file\" and \"page\"");
  int size = integer(d, "size");
  // Both ends are included; the defaults cover printable ASCII.
  int first = static_cast<int>(number(d, "first", 32)), last = static_cast<int>(number(d, "last", 126));
  int pageWidth = static_cast<int>(number(d, "pageWidth", 512));
  const int pad = 2;
  const Glyphs& glyphs = glyphsFor(text(d, "font", "DejaVuSans-Bold"), size);

  struct Entry {
    uint32_t code;
    Glyph g;
    int x = 0, y = 0;
  };
  std::vector<Entry> entries;
  for (int c = first; c <= last; ++c) {
    Entry e{static_cast<uint32_t>(c), {}, 0, 0};
    // Characters the font cannot render are left out, so the count, the page and the kerning pairs
    // cover only those that exist.
    if (glyphs.render(e.code, &e.g)) entries.push_back(std::move(e));
  }
  int x = pad, y = pad, shelf = 0;
  for (Entry& e : entries) {
    // Shelves as in pack(), but in code order and with a fixed width; the page grows downwards.
    // Glyphs 20 pixels wide on a 512 page fit 23 to a shelf: the last starts at 486, and at 508
    // the next would end past the edge.
    if (x + e.g.w + pad > pageWidth) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    e.x = x;
    e.y = y;
    x += e.g.w + pad;
    shelf = std::max(shelf, e.g.h);
  }
  int pageHeight = y + shelf + pad;
  Canvas canvas(static_cast<float>(pageWidth), static_cast<float>(pageHeight), 1);
  const Colour white{1, 1, 1, 1};
  int base = glyphs.ascender();
  std::ostringstream fnt;
  fnt << "info face=\"" << face << "\" size=" << size
      << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << pad
      << "," << pad << "\n";
  fnt << "common lineHeight=" << glyphs.lineHeight() << " base=" << base << " scaleW=" << pageWidth
      << " scaleH=" << pageHeight << " pages=1 packed=0\n";
  fnt << "page id=0 file=\"" << page << "\"\n";
  fnt << "chars count=" << entries.size() << "\n";
  for (const Entry& e : entries) {
    canvas.paintMask(e.g.mask, e.g.w, e.g.h, e.x, e.y, white);
    // yoffset runs from the top of the line down to the glyph's top edge, while top is measured up
    // from the baseline: base 30 and top 22 give 8. A glyph rising above the ascender gets a
    // negative value.
    fnt << "char id=" << e.code << " x=" << e.x << " y=" << e.y << " width=" << e.g.w << " height=" << e.g.h
        << " xoffset=" << e.g.left << " yoffset=" << base - e.g.top << " xadvance=" << e.g.advance
        << " page=0 chnl=15\n";
  }
  // Collected separately because the number of pairs has to be written before the pairs.
  std::ostringstream kerns;
  int kernCount = 0;
  // Both orders of each pair are asked for, since kerning "AV" need not equal "VA". The work grows
  // with the square of the range: 95 characters make 9025 lookups.
  for (const Entry& a : entries) {
    for (const Entry& b : entries) {
      int k = glyphs.kerning(a.code, b.code);
      if (!k) continue;
      kerns << "kerning first=" << a.code << " second=" << b.code << " amount=" << k << "\n";
      ++kernCount;
    }
  }
  fnt << "kernings count=" << kernCount << "\n" << kerns.str();
  writeText(out / file, fnt.str());
  // The page goes into the same folder as the font file, which names it without that folder.
  writePng(out / fs::path(file).parent_path() / page, canvas);
}

// ---------------------------------------------------------------------------
// Sounds: short tones written as 16-bit mono PCM WAV

void putLE(std::string& s, uint32_t v, int bytes) {
  // Lowest byte first, as WAV requires: 22050 is 5622 in hex, so four bytes come out as 22 56 00
  // 00.
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void buildSoundsFrom(const Json::Value& d, const fs::path& out) {
  const Json::Value& sounds = d["sounds"];
  if (!sounds.isArray()) throw Failure("\"sounds\" must be a list");
  for (const Json::Value& s : sounds) {
    std::string file = text(s, "file");
    const Json::Value& notes = s["notes"];
    if (file.empty() || !notes.isArray())
      throw Failure("a sound needs \"file\" and \"notes\": [[hz, seconds], ...]");
    const int rate = 22050;
    float volume = number(s, "volume", 0.5f);
    // A byte buffer holding all notes of the sound one after another; the header needs its final
    // size, so it is built afterwards.
    std::string pcm;
    for (const Json::Value& n : notes) {
      if (!n.isArray() || n.size() != 2) throw Failure("a note is [hz, seconds]");
      double hz = n[0].asDouble(), seconds = n[1].asDouble();
      // Half a second gives 11025 samples. A note too short for one sample gives 0, and the loop
      // with its division by count does not run.
      int count = static_cast<int>(seconds * rate);
      for (int i = 0; i < count; ++i) {
        // Time restarts with each note. The envelope begins at 0 and falls almost to 0, so
        // neighbouring notes join without a jump. A frequency of 0 makes the sine 0 throughout,
        // which gives a rest.
        double t = static_cast<double>(i) / rate;
        // 5 ms attack, then a decay to silence at the note's end.
        double env = std::min(1.0, t / 0.005) * (1.0 - static_cast<double>(i) / count);
        double v = std::sin(2 * M_PI * hz * t) * env * volume;
        // Without the clamp a volume above 1 could leave the 16-bit range.
        auto sample = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        putLE(pcm, static_cast<uint16_t>(sample), 2);
      }
    }
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, hence 36 plus
    // the data. 22050 bytes of samples give 22086.
    putLE(wav, static_cast<uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    // Length of the format block that follows, up to the "data" tag.
    putLE(wav, 16, 4);
    putLE(wav, 1, 2);  // PCM
    putLE(wav, 1, 2);  // mono
    putLE(wav, rate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. One 16-bit channel
    // makes these 44100, 2 and 16, so they must change together with the channel count or the
    // sample width.
    putLE(wav, rate * 2, 4);
    putLE(wav, 2, 2);
    putLE(wav, 16, 2);
    wav += "data";
    putLE(wav, static_cast<uint32_t>(pcm.size()), 4);
    wav += pcm;
    writeText(out / file, wav);
  }
}

void buildSounds(const fs::path& description, const fs::path& out) {
  buildSoundsFrom(readJson(description), out);
}

// ---------------------------------------------------------------------------
// Rooms: each description becomes one bundle folder (zipped by the build),
// the room's icon and its record for the room list.

bool plainFileName(const std::string& name) {
  // Accepts a single path component only: no separators of either kind, and neither "." nor "..".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Pictures the game data names, served by the local world's asset server:
// {"images": [picture descriptions whose "file" is a relative path]}.
void buildWorldImages(const fs::path& description, const fs::path& out) {
  Json::Value d = readJson(description);
  if (!d["images"].isArray()) throw Failure("\"images\" must be a list");
  for (const Json::Value& image : d["images"]) {
    const std::string file = text(image, "file");
    std::stringstream parts(file);
    // Each part between slashes must pass on its own. A leading or doubled slash yields an empty
    // part, so "/a.png" is refused while "maps/a.png" passes.
    for (std::string part; std::getline(parts, part, '/');)
      if (!plainFileName(part)) throw Failure("\"" + file + "\" is not a relative path of plain names");
    fs::create_directories((out / file).parent_path());
    buildImageFrom(image, out);
  }
}

void buildRoom(const fs::path& description, const fs::path& out) {
  // Fills the room's bundle folder with layouts, sounds and sound settings, then writes the icon
  // and finally the record. Because the record comes last, a description that fails earlier does
  // not write a new one.
  Json::Value d = readJson(description);
  const Json::Value& record = d["record"];
  if (!record.isObject()) throw Failure("\"record\" must be an object (the room list entry)");
  const std::string prefix = text(record, "prefix");
  const std::string bundle = text(d, "bundle");
  // A name of just ".zip" is refused as well, because std::filesystem sees no extension in it.
  if (prefix.empty() || !plainFileName(bundle) || fs::path(bundle).extension() != ".zip")
    throw Failure("needs \"record\".\"prefix\" and \"bundle\": a plain file name ending in \".zip\"");
  // The folder carries the bundle's name without its extension: "cave.zip" is staged in
  // bundles/cave.
  const fs::path stage = out / "bundles" / fs::path(bundle).stem();
  // Clears the results of an earlier run; otherwise files since dropped from the description would
  // stay in the bundle.
  fs::remove_all(stage);
  fs::create_directories(stage);

  // Layouts: screen names get the room's prefix unless shared by every room.
  for (const Json::Value& layout : d["layouts"]) {
    // Works on a copy, as the name is changed. The default layout and sheet names derive from the
    // screen name, so they get the prefix too; names given explicitly do not.
    Json::Value l = layout;
    if (!l["shared"].asBool()) l["screenName"] = prefix + text(l, "screenName");
    l.removeMember("shared");
    buildLayoutFrom(l, stage);
  }
  if (d["sounds"].isArray()) {
    // buildSoundsFrom expects an object with a "sounds" list, so the room's list is wrapped in
    // one. Sounds are optional, whereas "soundConfig" below is required.
    Json::Value s(Json::objectValue);
    s["sounds"] = d["sounds"];
    buildSoundsFrom(s, stage);
  }
  if (!d["soundConfig"].isObject()) throw Failure("\"soundConfig\" must be an object");
  writeText(stage / (prefix + "SoundConfig.json"), jsonText(d["soundConfig"]));

  // The record's own fields pass through unchanged, except for the addresses set here.
  Json::Value entry = record;
  entry["assetUrl"] = "/rooms/" + bundle;
  if (d["icon"].isObject()) {
    Json::Value icon = d["icon"];
    const std::string file = text(icon, "file");
    if (!plainFileName(file)) throw Failure("\"icon\".\"file\" must be a plain file name");
    fs::create_directories(out / "files" / "rooms");
    buildImageFrom(icon, out / "files" / "rooms");
    // Matches the files/rooms folder the icon was just written to. Without an icon, an "iconUrl"
    // already in the record is kept.
    entry["iconUrl"] = "/rooms/" + file;
  }
  Json::Value meta(Json::objectValue);
  meta["bundle"] = bundle;
  meta["record"] = entry;
  fs::create_directories(out / "records");
  // Named after the description, so rooms/cave.json gives records/cave.json.
  writeText(out / "records" / description.filename(), jsonText(meta));
}

// A limited-time offer's resource: {"zip": "<name>.zip", "layouts": [layout
// descriptions]} laid out into <rooms-out>/offers/<name>/, which the build
// zips for the asset server.
void buildOffer(const fs::path& description, const fs::path& out) {
  // Stages a folder as buildRoom does, but the layouts keep their screen names and no record is
  // written.
  Json::Value d = readJson(description);
  const std::string zip = text(d, "zip");
  if (!plainFileName(zip) || fs::path(zip).extension() != ".zip" || !d["layouts"].isArray())
    throw Failure("needs \"zip\": a plain file name ending in \".zip\", and \"layouts\"");
  const fs::path stage = out / "offers" / fs::path(zip).stem();
  fs::remove_all(stage);
  fs::create_directories(stage);
  for (const Json::Value& layout : d["layouts"]) buildLayoutFrom(layout, stage);
}

// ---------------------------------------------------------------------------

std::vector<fs::path> descriptions(const fs::path& folder) {
  std::vector<fs::path> out;
  // A missing folder gives an empty list, so each kind of description is optional.
  if (!fs::is_directory(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  }
  // Directory iteration has no defined order. Sorting makes runs repeatable, including which of
  // several bad descriptions is reported.
  std::sort(out.begin(), out.end());
  return out;
}

void copyFiles(const fs::path& from, const fs::path& out) {
  if (!fs::is_directory(from)) return;
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    // Keeps the path below from: files/a/b.txt ends up as a/b.txt in the output.
    fs::path target = out / fs::relative(e.path(), from);
    fs::create_directories(target.parent_path());
    fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

// Reads the options, runs the builders over their folders, copies the plain files, and then builds
// the room output if it was asked for. The first failure stops the run, and what was already
// written stays. Exit codes are 0 for success, 1 for a failed build and 2 for missing options.
int main(int argc, char** argv) {
  fs::path source, out, roomsOut;
  // Options come in pairs of name and value. Pairs with an unknown name are ignored, and so is a
  // last argument without a partner.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--source")
      source = argv[i + 1];
    else if (opt == "--out")
      out = argv[i + 1];
    else if (opt == "--fonts")
      g_fontDir = argv[i + 1];
    else if (opt == "--rooms-out")
      roomsOut = argv[i + 1];
  }
  if (source.empty() || out.empty() || g_fontDir.empty()) {
    std::fprintf(stderr, "usage: assetgen --source DIR --fonts DIR --out DIR\n");
    return 2;
  }
  // The four package builders share one signature, so a single loop can run them; a new kind needs
  // only a row in the table.
  struct Step {
    const char* folder;
    void (*build)(const fs::path&, const fs::path&);
  };
  const Step steps[] = {
      {"layouts", buildLayout}, {"images", buildImage}, {"fonts", buildFont}, {"sounds", buildSounds}};
  try {
    fs::create_directories(out);
    for (const Step& step : steps) {
      for (const fs::path& d : descriptions(source / step.folder)) {
        // Builders throw messages without a file name. This inner catch adds the path, also for
        // errors from the JSON and filesystem libraries, and the outer one prints the result.
        try {
          step.build(d, out);
        } catch (const std::exception& e) {
          throw Failure(d.string() + ": " + e.what());
        }
      }
    }
    // Runs after the builders and overwrites, so a plain file replaces a generated one at the same
    // path.
    copyFiles(source / "files", out);
    if (!roomsOut.empty()) {
      // World pictures go below files/, the same tree that receives the room icons under
      // files/rooms.
      for (const fs::path& d : descriptions(source / "world")) {
        try {
          buildWorldImages(d, roomsOut / "files");
        } catch (const std::exception& e) {
          throw Failure(d.string() + ": " + e.what());
        }
      }
      for (const fs::path& d : descriptions(source / "offers")) {
        try {
          buildOffer(d, roomsOut);
        } catch (const std::exception& e) {
          throw Failure(d.string() + ": " + e.what());
        }
      }
      for (const fs::path& d : descriptions(source / "rooms")) {
        try {
          buildRoom(d, roomsOut);
        } catch (const std::exception& e) {
          throw Failure(d.string() + ": " + e.what());
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  // Closes the fonts before main returns instead of leaving them to static destruction.
  g_glyphs.clear();
  return 0;
}
