/*
 * Turns a motion XML file into tables of position, scale, rotation and alpha with one entry per
 * frame, and keeps finished tweens by name. While LoadMotionFromFile runs the parser, the parser
 * calls back into startElement and endElement, which fill the tables in document order. That order
 * matters: keyframes are worked out against frame 0, so Source has to come before them, and a
 * Color applies to the keyframe read last. Closing the Motion element fills the frames left at the
 * end. The cache loads through the same path and answers name lookups from the display objects.
 */
#include "framework/QNDMotionTween.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDFileSaverAdapter.h"

namespace quandor {

namespace {

// Looks for ".xml" anywhere in the path, not just at its end, so "walk.XML.bak" passes too.
bool containsXmlIgnoringCase(const std::string& path) {
  std::string lower(path);
  // The parameter is unsigned because std::tolower is undefined for negative values, which the
  // bytes of non-ASCII names are where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(".xml") != std::string::npos;
}

// An attribute's whole value as an integer; false when absent or not one.
bool integerAttribute(const engine::XmlAttributes& attributes, const char* name, long* out) {
  const std::string* text = attributes.find(name);
  if (!text || text->empty()) return false;
  // strtol sets errno on overflow but never clears it, so an error left by an earlier call would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text->c_str(), &end, 10);
  if (errno != 0 || end == text->c_str()) return false;
  // Tools write whole numbers; "12.0" is still frame 12.
  if (*end != '\0' && *end != '.') return false;
  *out = value;
  return true;
}

}  // namespace

QNDMotionTween::QNDMotionTween() = default;

QNDMotionTween* QNDMotionTween::LoadMotionFromFile(const std::string& path) {
  if (!containsXmlIgnoringCase(path)) return nullptr;

  // The parser callbacks write straight into these members, so a second load must start from a
  // clean state. A load that fails after this point leaves the tween reset or partly filled, while
  // a path refused above leaves it untouched.
  x_.fill(0);
  y_.fill(0);
  scaleX_.fill(0);
  scaleY_.fill(0);
  rotation_.fill(0);
  alpha_.fill(0);
  symbolName_.clear();
  duration_ = 0;
  sourceIndex_ = 0;
  ended_ = false;
  secondsPerFrame_ = 0;
  currentKeyframe_ = 0;
  lastFilled_ = -1;
  keyframeIgnored_ = false;
  outOfRangeLogged_ = false;
  EngineUtils* engineUtils = EngineUtils::GetInstance();
  // Both values are needed while parsing, so they are set before the parser starts. With divisor 2
  // and a design height of 320, a Source y of 200 becomes 320 - 100 = 220.
  divisor_ = engineUtils->getIsHDDisplay() ? 2.0f : 1.0f;
  designHeight_ = static_cast<float>(engineUtils->designHeight);

  engine::XmlParser parser;
  bool parsed;
  if (!path.empty() && path[0] == '/') {
    parsed = parser.parseFile(path, *this);
  } else {
    std::string text = QNDFileSaverAdapter::GetFileFileContent(path);
    parsed = !text.empty() && parser.parseBuffer(text, *this);
    if (text.empty()) engine::log("QNDMotionTween: cannot read the motion file %s", path.c_str());
  }
  if (!parsed) {
    std::fputs("Parsing failed in QNDMotionTween\n", stdout);
    std::fflush(stdout);
    return nullptr;
  }
  if (duration_ <= 0) {
    engine::log("QNDMotionTween: %s gives no duration; no tween", path.c_str());
    return nullptr;
  }
  ended_ = false;
  return this;
}

QNDMotionKeyframe QNDMotionTween::GetMotionKeyframe(int i) const {
  QNDMotionKeyframe k;
  // The check is against the table size, not the duration; an index outside the table gives a
  // default keyframe.
  if (i < 0 || i >= kMaxFrames) return k;
  k.x = x_[i];
  k.y = y_[i];
  k.scaleX = scaleX_[i];
  k.scaleY = scaleY_[i];
  k.rotation = rotation_[i];
  k.alpha = alpha_[i];
  return k;
}

void QNDMotionTween::startElement(const std::string& name, const engine::XmlAttributes& attributes) {
  if (name == "Motion") {
    long duration = 0;
    if (!integerAttribute(attributes, "duration", &duration)) duration = 0;
    // The cut keeps duration_ - 1 a valid table index, which endElement relies on.
    if (duration > kMaxFrames) {
      engine::log("QNDMotionTween: a duration of %ld frames is cut to %d", duration, kMaxFrames);
      duration = kMaxFrames;
    }
    duration_ = static_cast<int>(duration);
  } else if (name == "Source") {
    readSource(attributes);
  } else if (name == "Keyframe") {
    readKeyframe(attributes);
  } else if (name == "Color") {
    readColor(attributes);
  }
}

void QNDMotionTween::endElement(const std::string& name) {
  if (name != "Motion") return;
  ended_ = true;
  // Extends the last known frame to the end: with duration 10 and a last keyframe of 6, frames 7
  // to 9 copy frame 6. When neither a Source nor a usable keyframe was read, there is nothing to
  // hold and the tables stay zero.
  if (lastFilled_ >= 0) holdFrame(lastFilled_, duration_ - 1);
}

void QNDMotionTween::readSource(const engine::XmlAttributes& a) {
  x_[0] = static_cast<float>(a.number("x", 0)) / divisor_;
  y_[0] = designHeight_ - static_cast<float>(a.number("y", 0)) / divisor_;
  rotation_[0] = -static_cast<float>(a.number("rotation", 0));
  scaleX_[0] = static_cast<float>(a.number("scaleX", 0));
  scaleY_[0] = static_cast<float>(a.number("scaleY", 0));
  if (const std::string* symbol = a.find("symbolName")) symbolName_ = *symbol;
  double frameRate = a.number("frameRate", 0);
  if (frameRate > 0) secondsPerFrame_ = static_cast<float>(1.0 / frameRate);
  alpha_[0] = 1.0f;
  sourceIndex_ = 0;
  lastFilled_ = std::max(lastFilled_, 0);
}

// Offsets count from frame 0, not from the previous frame: with x[0] = 50 and divisor 2, x="20"
// gives 60 whatever the frame before holds.
void QNDMotionTween::readKeyframe(const engine::XmlAttributes& a) {
  long index = -1;
  if (!integerAttribute(a, "index", &index) || index < 0 || index >= kMaxFrames) {
    keyframeIgnored_ = true;
    if (!outOfRangeLogged_) {
      outOfRangeLogged_ = true;
      engine::log("QNDMotionTween: ignored a keyframe with index \"%s\" (frames run from 0 to %d)",
                  a.get("index").c_str(), kMaxFrames - 1);
    }
    return;
  }
  keyframeIgnored_ = false;
  int i = static_cast<int>(index);
  currentKeyframe_ = i;
  // Frame 0 belongs to the Source, but currentKeyframe_ is already set, so a Color that follows
  // can still change the alpha of frame 0.
  if (i == 0) return;

  // Fills a gap first, because the lines below read frame i - 1. With frame 3 filled last and
  // index 7 read, frames 4 to 6 become copies of frame 3.
  if (lastFilled_ >= 0 && lastFilled_ < i - 1) holdFrame(lastFilled_, i - 1);
  const int p = i - 1;
  x_[i] = a.has("x") ? x_[0] + static_cast<float>(a.number("x", 0)) / divisor_ : x_[p];
  y_[i] = a.has("y") ? y_[0] - static_cast<float>(a.number("y", 0)) / divisor_ : y_[p];
  rotation_[i] =
      a.has("rotation") ? rotation_[0] - static_cast<float>(a.number("rotation", 0)) : rotation_[p];
  scaleX_[i] = a.has("scaleX") ? static_cast<float>(a.number("scaleX", 0)) : scaleX_[p];
  scaleY_[i] = a.has("scaleY") ? static_cast<float>(a.number("scaleY", 0)) : scaleY_[p];
  // A default only; a Color read after this keyframe replaces it.
  alpha_[i] = alpha_[p];
  lastFilled_ = std::max(lastFilled_, i);
}

void QNDMotionTween::readColor(const engine::XmlAttributes& a) {
  // currentKeyframe_ still names the last accepted keyframe here, so without this test the colour
  // of an ignored keyframe would change the wrong frame.
  if (keyframeIgnored_) return;
  const int i = currentKeyframe_;
  const std::string* multiplier = a.find("alphaMultiplier");
  if (multiplier && !multiplier->empty()) {
    alpha_[i] = static_cast<float>(a.number("alphaMultiplier", alpha_[i]));
  } else if (i > 0) {
    alpha_[i] = alpha_[i - 1];
  }
}

// Also moves lastFilled_ forward, so a later call starts after the frames filled here. Does
// nothing when to is not beyond from.
void QNDMotionTween::holdFrame(int from, int to) {
  to = std::min(to, kMaxFrames - 1);
  for (int f = from + 1; f <= to; ++f) {
    x_[f] = x_[from];
    y_[f] = y_[from];
    scaleX_[f] = scaleX_[from];
    scaleY_[f] = scaleY_[from];
    rotation_[f] = rotation_[from];
    alpha_[f] = alpha_[from];
  }
  lastFilled_ = std::max(lastFilled_, to);
}

// ---- The cache.

namespace {

const QNDMotionTweenSource* lookUpTween(const std::string& name) {
  return QNDMotionTweenCache::GetInstance()->GetMotionTweenByName(name);
}

}  // namespace

QNDMotionTweenCache* QNDMotionTweenCache::GetInstance() {
  static QNDMotionTweenCache* instance = [] {
    auto* cache = new QNDMotionTweenCache();
    // Registered inside the one-time initialiser, so this lookup is not installed before the first
    // GetInstance call.
    QNDBasicObject::SetMotionTweenLookup(&lookUpTween);
    return cache;
  }();
  return instance;
}

QNDMotionTweenCache::QNDMotionTweenCache() : tweens_(engine::Dictionary::createRetained()) {}

QNDMotionTweenCache::~QNDMotionTweenCache() { tweens_->release(); }

bool QNDMotionTweenCache::LoadMotionTween(const std::string& name) {
  auto* tween = new QNDMotionTween();
  bool loaded = tween->LoadMotionFromFile(name + ".xml") != nullptr;
  if (loaded) {
    if (tweens_->hasKey(name)) {
      std::fputs("QNDMotionTweenCache: Overwriting an existing tween animation!\n", stdout);
      std::fflush(stdout);
    }
    tweens_->setObject(tween, name);
  } else {
    engine::log("QNDMotionTweenCache: no tween \"%s\" from %s.xml", name.c_str(), name.c_str());
  }
  // Drops the reference from new. A stored tween lives on through the dictionary's reference; one
  // that failed to load is destroyed here.
  tween->release();
  return loaded;
}

QNDMotionTween* QNDMotionTweenCache::GetMotionTweenByName(const std::string& name) const {
  // The cast holds because LoadMotionTween is the only place that puts objects into this
  // dictionary.
  return static_cast<QNDMotionTween*>(tweens_->objectForKey(name));
}

void QNDMotionTweenCache::RemoveAllMotionTweens() { tweens_->removeAllObjects(); }

}  // namespace quandor
