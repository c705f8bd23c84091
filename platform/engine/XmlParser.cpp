// The XML event parser over expat.
#include "engine/XmlParser.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace engine {

// Feeds a document to expat in chunks and turns its callbacks into delegate calls. run() serves
// both files and memory: it keeps a Run on its stack, registers it as expat's user data for the
// static callbacks, and points active_ at it so that stop() and currentLine() can reach the parse
// from inside a hook. Character data gathers in the Run until the next tag flushes it, which keeps
// events in document order. Attributes are copied out of expat and searched one by one.
const std::string* XmlAttributes::find(const std::string& name) const {
  for (const auto& item : items_)
    if (item.first == name) return &item.second;
  return nullptr;
}

std::string XmlAttributes::get(const std::string& name, const std::string& fallback) const {
  const std::string* v = find(name);
  return v ? *v : fallback;
}

double XmlAttributes::number(const std::string& name, double fallback) const {
  const std::string* v = find(name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  // strtod reads a leading number and ignores the rest: "12px" gives 12, "abc" gives the fallback.
  return end == v->c_str() ? fallback : d;
}

// The state of one parse: the expat parser, the delegate and the character
// data gathered since the last tag.
struct XmlParser::Run {
  XML_Parser expat = nullptr;
  XmlDelegate* delegate = nullptr;
  std::string text;
  bool stopped = false;

  void flushText() {
    if (text.empty()) return;
    std::string piece;
    piece.swap(text);
    delegate->characters(piece);
  }

  static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<Run*>(user);
    r->flushText();
    std::vector<XmlAttributes::Item> items;
    // expat passes names and values alternately, ended by a null, and they are valid only during
    // the callback, hence the copies.
    for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2) items.emplace_back(atts[i], atts[i + 1]);
    r->delegate->startElement(name, XmlAttributes(std::move(items)));
  }
  static void XMLCALL onEnd(void* user, const XML_Char* name) {
    auto* r = static_cast<Run*>(user);
    r->flushText();
    r->delegate->endElement(name);
  }
  static void XMLCALL onText(void* user, const XML_Char* s, int len) {
    // expat may split one run over several calls, and s is not null-terminated. No comment handler
    // is set, so "a<!-- x -->b" arrives as "ab".
    static_cast<Run*>(user)->text.append(s, static_cast<std::size_t>(len));
  }
};

void XmlParser::stop() {
  if (!active_ || active_->stopped) return;
  // The flag lets run() tell this stop from a syntax error, since XML_Parse fails in both cases.
  // XML_FALSE makes the stop final; expat may still deliver a few pending callbacks.
  active_->stopped = true;
  XML_StopParser(active_->expat, XML_FALSE);
}

int XmlParser::currentLine() const {
  return active_ ? static_cast<int>(XML_GetCurrentLineNumber(active_->expat)) : 0;
}

bool XmlParser::parseFile(const std::string& path, XmlDelegate& delegate) {
  return run(path, nullptr, 0, true, delegate);
}

bool XmlParser::parseBuffer(const char* data, std::size_t length, XmlDelegate& delegate) {
  // Null data becomes an empty document, which fails because it has no root element.
  return run("<buffer>", data ? data : "", data ? length : 0, false, delegate);
}

bool XmlParser::run(const std::string& name, const char* data, std::size_t length, bool fromFile,
                    XmlDelegate& delegate) {
  error_.clear();
  errorLine_ = errorColumn_ = 0;
  // A hook that parses again with the same object ends here, and the outer parse goes on.
  if (active_) {
    error_ = "the parser is already parsing";
    log("XmlParser: %s: %s", name.c_str(), error_.c_str());
    return false;
  }

  std::FILE* file = nullptr;
  if (fromFile) {
    file = std::fopen(name.c_str(), "rb");
    if (!file) {
      error_ = std::string("cannot open the file: ") + std::strerror(errno);
      log("XmlParser: %s: %s", name.c_str(), error_.c_str());
      return false;
    }
  }

  Run r;
  r.delegate = &delegate;
  // Naming the encoding overrides the one in the document's own declaration.
  r.expat = XML_ParserCreate("UTF-8");
  if (!r.expat) {
    if (file) std::fclose(file);
    error_ = "out of memory";
    log("XmlParser: %s: %s", name.c_str(), error_.c_str());
    return false;
  }
  XML_SetUserData(r.expat, &r);
  XML_SetElementHandler(r.expat, &Run::onStart, &Run::onEnd);
  XML_SetCharacterDataHandler(r.expat, &Run::onText);
  XML_SetParamEntityParsing(r.expat, XML_PARAM_ENTITY_PARSING_NEVER);
  active_ = &r;

  constexpr std::size_t kChunk = 64 * 1024;
  bool ok = true;
  bool readFailed = false;
  std::vector<char> buffer(fromFile ? kChunk : 0);
  std::size_t offset = 0;
  for (;;) {
    const char* piece;
    std::size_t n;
    bool last;
    if (fromFile) {
      n = std::fread(buffer.data(), 1, buffer.size(), file);
      if (std::ferror(file)) {
        readFailed = true;
        ok = false;
        break;
      }
      piece = buffer.data();
      // A short read marks the end. A file of exactly 65536 bytes takes a second read of 0 bytes,
      // and that empty piece finishes the parse.
      last = n < buffer.size();
    } else {
      // Chunks keep n within XML_Parse's int length: 150000 bytes go as 65536, 65536 and 18928.
      n = std::min(kChunk, length - offset);
      piece = data + offset;
      offset += n;
      last = offset >= length;
    }
    // The final flag makes expat report a document that ends too early, such as one with an
    // unclosed element.
    if (XML_Parse(r.expat, piece, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    if (last) break;
  }
  if (ok) r.flushText();

  if (!ok) {
    // Checked first, because after a read error expat itself has no error to report.
    if (readFailed) {
      error_ = std::string("cannot read the file: ") + std::strerror(errno);
    } else if (r.stopped) {
      error_ = "stopped by the delegate";
    } else {
      error_ = XML_ErrorString(XML_GetErrorCode(r.expat));
      errorLine_ = static_cast<int>(XML_GetCurrentLineNumber(r.expat));
      // expat counts columns from 0.
      errorColumn_ = static_cast<int>(XML_GetCurrentColumnNumber(r.expat)) + 1;
    }
    if (!r.stopped) {
      if (errorLine_ > 0)
        log("XmlParser: %s: line %d, column %d: %s", name.c_str(), errorLine_, errorColumn_, error_.c_str());
      else
        log("XmlParser: %s: %s", name.c_str(), error_.c_str());
    }
  }
  // r lives in this call's frame, so active_ must not outlast it.
  active_ = nullptr;
  XML_ParserFree(r.expat);
  if (file) std::fclose(file);
  return ok;
}

}  // namespace engine
