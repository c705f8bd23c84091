// The BMFont text-format reader and the font cache.
#include "engine/BMFont.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/ResourcePath.h"

namespace engine {

namespace {

// The key=value pairs of one line after its tag.
using Fields = std::map<std::string, std::string>;

// Walks the line once with index i: first the tag, then the pairs. The line info face="My Font"
// size=-32 gives the tag info, face as My Font and size as -32. No space may stand around the
// equals sign. A repeated key keeps its last value; only an unclosed quote returns false.
bool splitLine(const std::string& line, std::string& tag, Fields& fields) {
  std::size_t i = 0, n = line.size();
  auto skipSpace = [&]() {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  skipSpace();
  std::size_t t = i;
  while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
  tag = line.substr(t, i - t);
  while (true) {
    skipSpace();
    if (i >= n) break;
    std::size_t k = i;
    while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
    std::string key = line.substr(k, i - k);
    if (i >= n || line[i] != '=') {
      // A bare word becomes a key with an empty value. It is at least one character long, so the
      // loop still moves forward.
      fields[key] = "";
      continue;
    }
    ++i;  // '='
    std::string value;
    // A quoted value may hold spaces and equals signs. There is no escape: the next quote ends it.
    if (i < n && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      std::size_t v = i;
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      value = line.substr(v, i - v);
    }
    fields[key] = value;
  }
  return true;
}

// Each font in the map carries one reference owned by the cache, taken in cached and given back in
// purgeCache.
std::map<std::string, BMFont*>& cache() {
  static auto* c = new std::map<std::string, BMFont*>();
  return *c;
}

}  // namespace

BMFont* BMFont::createFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log("BMFont: %s: cannot open the file", path.c_str());
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Page files are looked up beside the font file, hence its folder; the path itself only names
  // the font in log lines.
  return createFromText(text.str(), folderOf(path), path);
}

BMFont* BMFont::createFromText(const std::string& text, const std::string& folder, const std::string& name) {
  auto* font = new BMFont();
  // parse fills the font as it reads, so a failure leaves it half filled; it is released here and
  // never reaches the caller.
  if (!font->parse(text, folder, name)) {
    font->release();
    return nullptr;
  }
  // The caller gets a borrowed font and must retain it to keep it past the next drain.
  font->autorelease();
  return font;
}

// Reads line by line, then checks what needs the whole file: a common line, a file for each page,
// and a known page for each glyph. Lines with other tags are skipped.
bool BMFont::parse(const std::string& text, const std::string& folder, const std::string& name) {
  int lineNo = 0;
  std::string why;
  auto fail = [&](const std::string& reason) {
    if (lineNo > 0)
      log("BMFont: %s: line %d: %s", name.c_str(), lineNo, reason.c_str());
    else
      log("BMFont: %s: %s", name.c_str(), reason.c_str());
    return false;
  };
  // A UTF-8 byte order mark is stepped over; left in, it would become part of the first tag, and
  // that line would be ignored.
  std::size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (text.compare(bom, 5, "<?xml") == 0 || text.compare(bom, 5, "<font") == 0)
    return fail("not a BMFont text file (this is the XML form)");

  bool sawCommon = false;
  int declaredPages = -1;
  std::istringstream lines(text.substr(bom));
  std::string line;
  // Reads a number field; a missing field gives fallback, a malformed one fails.
  auto number = [&](const Fields& f, const char* key, double fallback, double& out) {
    auto it = f.find(key);
    if (it == f.end()) {
      out = fallback;
      return true;
    }
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s, &end);
    // strtod stops at the first character it cannot use, so 12px is refused because end does not
    // reach the terminator; ERANGE refuses values such as 1e999.
    if (it->second.empty() || *end != '\0' || errno == ERANGE) {
      why = std::string("\"") + key + "\" is not a number: \"" + it->second + "\"";
      return false;
    }
    return true;
  };

  std::vector<std::pair<int, BMFontGlyph>> charLines;  // checked against the pages at the end
  while (std::getline(lines, line)) {
    ++lineNo;
    std::string tag;
    Fields f;
    if (!splitLine(line, tag, f)) return fail("unclosed quote");
    if (tag.empty()) continue;
    double v[8];
    if (tag == "info") {
      face_ = f.count("face") ? f["face"] : "";
      if (!number(f, "size", 0, v[0])) return fail(why);
      size_ = static_cast<float>(v[0] < 0 ? -v[0] : v[0]);  // negative sizes mean "match char height"
    } else if (tag == "common") {
      if (!number(f, "lineHeight", 0, v[0]) || !number(f, "base", 0, v[1]) || !number(f, "pages", -1, v[2]))
        return fail(why);
      if (!(v[0] > 0)) return fail("the line height is not positive");
      lineHeight_ = static_cast<float>(v[0]);
      base_ = static_cast<float>(v[1]);
      // A missing or out-of-range count becomes -1, which turns off the comparison with the listed
      // pages below.
      declaredPages = v[2] >= 0 && v[2] <= 256 ? static_cast<int>(v[2]) : -1;
      sawCommon = true;
    } else if (tag == "page") {
      if (!number(f, "id", -1, v[0])) return fail(why);
      // Written as a negated range so that NaN, which strtod accepts, is refused too. The test
      // must come before the cast to int.
      if (!(v[0] >= 0 && v[0] <= 255)) return fail("page id out of range");
      int id = static_cast<int>(v[0]);
      std::string file = f.count("file") ? f["file"] : "";
      // The name comes from the font's own text, so it is checked before being joined to the
      // folder.
      if (!isSafeRelativePath(file)) return fail("refused page file \"" + file + "\"");
      // Pages may come in any order. If id 2 comes first, the list grows to three, with 0 and 1
      // empty until their own lines fill them.
      if (static_cast<int>(pages_.size()) <= id) pages_.resize(static_cast<std::size_t>(id) + 1);
      pages_[static_cast<std::size_t>(id)] = pathInFolder(folder, file);
    } else if (tag == "char") {
      // Without this test a missing id would fall back to 0 and define a glyph for code 0.
      if (!f.count("id")) return fail("a char without id");
      if (!number(f, "id", 0, v[0]) || !number(f, "x", 0, v[1]) || !number(f, "y", 0, v[2]) ||
          !number(f, "width", 0, v[3]) || !number(f, "height", 0, v[4]) || !number(f, "xoffset", 0, v[5]) ||
          !number(f, "yoffset", 0, v[6]) || !number(f, "xadvance", 0, v[7]))
        return fail(why);
      if (!(v[0] >= 0 && v[0] <= 0x10FFFF)) return fail("char id out of range");
      if (v[3] < 0 || v[4] < 0) return fail("negative glyph size");
      double page;
      if (!number(f, "page", 0, page)) return fail(why);
      if (!(page >= 0 && page <= 255)) return fail("page id out of range");
      BMFontGlyph g;
      g.id = static_cast<uint32_t>(v[0]);
      g.x = static_cast<float>(v[1]);
      g.y = static_cast<float>(v[2]);
      g.width = static_cast<float>(v[3]);
      g.height = static_cast<float>(v[4]);
      g.xOffset = static_cast<float>(v[5]);
      g.yOffset = static_cast<float>(v[6]);
      g.xAdvance = static_cast<float>(v[7]);
      g.page = static_cast<int>(page);
      // Page lines may follow char lines, so the glyph waits here with its line number until all
      // pages are known.
      charLines.emplace_back(lineNo, g);
    } else if (tag == "kerning") {
      if (!number(f, "first", 0, v[0]) || !number(f, "second", 0, v[1]) || !number(f, "amount", 0, v[2]))
        return fail(why);
      if (!(v[0] >= 0 && v[0] <= 0x10FFFF && v[1] >= 0 && v[1] <= 0x10FFFF))
        return fail("kerning code out of range");
      // The key is ordered: the pair A, V is separate from V, A. A repeated pair keeps the last
      // amount.
      kernings_[{static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1])}] = static_cast<float>(v[2]);
    }
  }
  // From here the faults concern the whole file, and 0 makes fail leave out the line number.
  lineNo = 0;
  if (!sawCommon) return fail("no \"common\" line");
  if (pages_.empty()) return fail("no page");
  // Catches gaps left by the resizing above, such as pages 0 and 2 listed without 1.
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].empty()) return fail("page " + std::to_string(i) + " has no file");
  // A wrong count is only logged; the pages actually listed are the ones used.
  if (declaredPages >= 0 && declaredPages != static_cast<int>(pages_.size()))
    log("BMFont: %s: declares %d pages and lists %zu", name.c_str(), declaredPages, pages_.size());
  for (const auto& cl : charLines) {
    if (cl.second.page < 0 || cl.second.page >= static_cast<int>(pages_.size())) {
      // Restores the char's own line number so that the message points at it.
      lineNo = cl.first;
      return fail("char " + std::to_string(cl.second.id) + " is on page " + std::to_string(cl.second.page) +
                  ", which the font does not have");
    }
    // When two char lines share an id, the later one wins.
    glyphs_[cl.second.id] = cl.second;
  }
  return true;
}

const BMFontGlyph* BMFont::glyph(uint32_t code) const {
  auto it = glyphs_.find(code);
  return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFont::kerning(uint32_t first, uint32_t second) const {
  if (kernings_.empty()) return 0;
  auto it = kernings_.find({first, second});
  return it == kernings_.end() ? 0 : it->second;
}

BMFont* BMFont::cached(const std::string& path) {
  auto& c = cache();
  auto it = c.find(path);
  // The cache keeps its own reference, so the caller gets a borrowed pointer. The key is the path
  // as spelled: two spellings of one file load two fonts.
  if (it != c.end()) return it->second;
  BMFont* font = createFromFile(path);
  // Failures are not remembered, so the next call tries the file again and logs again.
  if (!font) return nullptr;
  // createFromFile returns an autoreleased font; without this retain the next drain would free it
  // and leave the map with a dangling pointer.
  font->retain();
  c[path] = font;
  return font;
}

void BMFont::purgeCache() {
  // Fonts that others have retained live on; a pointer from cached that was not retained may
  // dangle after this.
  for (auto& e : cache()) e.second->release();
  cache().clear();
}

}  // namespace engine
