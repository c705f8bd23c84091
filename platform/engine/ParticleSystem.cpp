// Quad particle systems: reading the particle list, emitting, moving and drawing.
#include "engine/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/GLState.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/QuadBatch.h"
#include "engine/ResourcePath.h"
#include "engine/TextCodec.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

constexpr int kParticleLimit = 10000;
constexpr std::size_t kMaxInflated = 16u << 20;  // embedded textures are small
constexpr float kPi = 3.14159265358979f;

float radians(float degrees) { return degrees * kPi / 180.0f; }
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Inflates gzip or zlib data; false when it is neither or is corrupt.
bool inflateAny(const std::string& in, std::string& out) {
  // Works in 16 KB chunks until the stream's end mark. Truncated input makes inflate() report
  // Z_BUF_ERROR once it can make no progress, which leaves the loop and gives false.
  z_stream z{};
  // 15 is the largest window (32 KB); adding 32 tells zlib to detect a gzip or zlib header by
  // itself.
  if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  out.clear();
  char buf[16384];
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - z.avail_out);
    // Checked after each chunk, so a small input that expands enormously stops at most one chunk
    // past the limit. The error code makes the result false.
    if (out.size() > kMaxInflated) {
      rc = Z_MEM_ERROR;
      break;
    }
  } while (rc != Z_STREAM_END);
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Compares as doubles, before any cast to GLenum, so a negative, fractional or NaN value from the
// list matches nothing.
bool isBlendFactor(double v) {
  static const GLenum factors[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA_SATURATE};
  for (GLenum f : factors)
    if (v == static_cast<double>(f)) return true;
  return false;
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::createFromFile(const std::string& plistPath) {
  auto* ps = new ParticleSystemQuad();
  ps->autorelease();
  Dictionary* dict = PropertyList::dictionaryFromFile(plistPath);
  if (!dict) {
    log("ParticleSystem: %s cannot be read; the system stays empty", plistPath.c_str());
    return ps;
  }
  ps->configure(dict, folderOf(plistPath), plistPath);
  return ps;
}

ParticleSystemQuad* ParticleSystemQuad::createFromDictionary(const Dictionary* dict,
                                                             const std::string& folder) {
  auto* ps = new ParticleSystemQuad();
  ps->autorelease();
  if (dict) ps->configure(dict, folder, "<dictionary>");
  return ps;
}

ParticleSystemQuad::~ParticleSystemQuad() { safeRelease(texture_); }

// Copies the list into the fields, chooses a texture source and starts the system. Missing keys
// take the fallback given to num(). No GL call is made for the texture here: a path or decoded
// pixels are kept until loadTexture() runs at the first draw.
void ParticleSystemQuad::configure(const Dictionary* d, const std::string& folder, const std::string& name) {
  auto num = [d](const char* key, double fallback = 0) {
    return static_cast<float>(PropertyList::numberForKey(d, key, fallback));
  };
  double max = PropertyList::numberForKey(d, "maxParticles", 0);
  // Written as a negated test so that NaN lands here too; it fails every comparison, and casting
  // it to int below would be undefined.
  if (!(max >= 0)) {
    log("ParticleSystem: %s: maxParticles %g is negative; no particles", name.c_str(), max);
    max = 0;
  } else if (max > kParticleLimit) {
    log("ParticleSystem: %s: maxParticles %g is above %d; capped", name.c_str(), max, kParticleLimit);
    max = kParticleLimit;
  }
  maxParticles_ = static_cast<int>(max);
  particles_.reserve(static_cast<std::size_t>(maxParticles_));

  // Only exactly 1 selects radius mode; a missing key or another number means gravity.
  mode_ = num("emitterType") == 1 ? Mode::Radius : Mode::Gravity;
  duration_ = num("duration", -1);
  angle_ = num("angle");
  angleVar_ = num("angleVariance");
  life_ = std::max(0.0f, num("particleLifespan"));
  lifeVar_ = num("particleLifespanVariance");
  startSize_ = num("startParticleSize");
  startSizeVar_ = num("startParticleSizeVariance");
  endSize_ = num("finishParticleSize", -1);
  endSizeVar_ = num("finishParticleSizeVariance");
  const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
  for (int i = 0; i < 4; ++i) {
    std::string c = channels[i];
    startColor_[i] = num(("startColor" + c).c_str(), 1);
    startColorVar_[i] = num(("startColorVariance" + c).c_str());
    endColor_[i] = num(("finishColor" + c).c_str(), 1);
    endColorVar_[i] = num(("finishColorVariance" + c).c_str());
  }
  startSpin_ = num("rotationStart");
  startSpinVar_ = num("rotationStartVariance");
  endSpin_ = num("rotationEnd");
  endSpinVar_ = num("rotationEndVariance");
  // The list's source position moves the node itself; sourcePosition_ is not touched, so particles
  // start around the node's origin until setSourcePosition() is called.
  setPosition(Point(num("sourcePositionx"), num("sourcePositiony")));
  posVar_ = Point(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
  speed_ = num("speed");
  speedVar_ = num("speedVariance");
  gravity_ = Point(num("gravityx"), num("gravityy"));
  radialAccel_ = num("radialAcceleration");
  radialAccelVar_ = num("radialAccelVariance");
  tangentialAccel_ = num("tangentialAcceleration");
  tangentialAccelVar_ = num("tangentialAccelVariance");
  startRadius_ = num("maxRadius");
  startRadiusVar_ = num("maxRadiusVariance");
  endRadius_ = num("minRadius");
  endRadiusVar_ = num("minRadiusVariance");
  rotatePerSecond_ = num("rotatePerSecond");
  rotatePerSecondVar_ = num("rotatePerSecondVariance");

  double src = PropertyList::numberForKey(d, "blendFuncSource", GL_ONE);
  double dst = PropertyList::numberForKey(d, "blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA);
  // The factors are taken as a pair: one bad value rejects both, and the fields keep the values
  // they had.
  if (isBlendFactor(src) && isBlendFactor(dst)) {
    blendSource_ = static_cast<GLenum>(src);
    blendDestination_ = static_cast<GLenum>(dst);
  } else {
    log("ParticleSystem: %s: blend factors %g, %g are not GL blend factors; using ONE, "
        "ONE_MINUS_SRC_ALPHA",
        name.c_str(), src, dst);
  }
  // Enough to keep the system full: 100 particles living 2 seconds give 50 per second. A life of
  // zero gives rate 0, which avoids the division and makes update() skip emission.
  emissionRate_ = life_ > 0 ? static_cast<float>(maxParticles_) / life_ : 0;
  if (maxParticles_ > 0 && life_ <= 0)
    log("ParticleSystem: %s: particleLifespan is not positive; nothing is emitted", name.c_str());

  // The texture: the named file beside the list, else the embedded image.
  std::string file = PropertyList::stringForKey(d, "textureFileName");
  std::string data = PropertyList::stringForKey(d, "textureImageData");
  // A refused or absent file leaves texturePath_ empty, so the embedded image is tried next. An
  // existing file wins even when both are given.
  if (!file.empty() && !isSafeRelativePath(file)) {
    log("ParticleSystem: %s: refused texture file \"%s\"", name.c_str(), file.c_str());
  } else if (!file.empty() && fileExists(pathInFolder(folder, file))) {
    texturePath_ = pathInFolder(folder, file);
    textureSource_ = texturePath_;
  }
  if (texturePath_.empty() && !data.empty()) {
    std::string bytes, png;
    std::string why;
    if (!decodeBase64(data, bytes, Base64Mode::Strict) || bytes.empty()) {
      why = "textureImageData is not base64";
    } else {
      // 0x1F 0x8B opens a gzip stream and 0x78 a zlib stream with the usual 32 KB window. Anything
      // else is handed to the PNG decoder as it is; a PNG starts with 0x89, so the cases cannot be
      // confused.
      bool compressed =
          bytes.size() >= 2 &&
          ((static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B) ||
           static_cast<unsigned char>(bytes[0]) == 0x78);
      if (compressed && !inflateAny(bytes, png))
        why = "textureImageData does not inflate";
      else if (!compressed)
        png.swap(bytes);
      if (why.empty() &&
          !decodePNG(reinterpret_cast<const uint8_t*>(png.data()), png.size(), embedded_, &why))
        why = "textureImageData is not a PNG (" + why + ")";
    }
    if (why.empty()) {
      // The particle colours and blend function expect colour already multiplied by alpha.
      premultiplyAlpha(embedded_);
      textureSource_ = "<embedded>";
    } else {
      embedded_ = Image();
      log("ParticleSystem: %s: %s", name.c_str(), why.c_str());
    }
  }
  if (textureSource_.empty())
    log("ParticleSystem: %s: no usable texture (\"%s\" not found, no embedded image); nothing "
        "is drawn",
        name.c_str(), file.c_str());

  // Must be set before resetSystem(), which copies it into active_. A system that was never
  // configured therefore stays inactive even when reset.
  loaded_ = true;
  resetSystem();
}

float ParticleSystemQuad::rand11() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_); }

void ParticleSystemQuad::resetSystem() {
  active_ = loaded_;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

void ParticleSystemQuad::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

// Builds one particle, drawing each property as base plus variance times a number from -1 to 1.
// Properties that change over life are stored as a rate per second that reaches the end value when
// timeToLive runs out. The generator has a fixed seed, so adding, removing or reordering rand11()
// calls changes what a repeated run shows.
void ParticleSystemQuad::emit() {
  Particle p{};
  // A life of zero is possible when the variance is large. Such a particle gets zero rates instead
  // of a division by zero, and the update() that emitted it also removes it.
  p.timeToLive = std::max(0.0f, life_ + lifeVar_ * rand11());
  Point start(sourcePosition_.x + posVar_.x * rand11(), sourcePosition_.y + posVar_.y * rand11());
  p.pos = start;
  p.place = start;
  for (int i = 0; i < 4; ++i) {
    float s = clamp01(startColor_[i] + startColorVar_[i] * rand11());
    float e = clamp01(endColor_[i] + endColorVar_[i] * rand11());
    p.color[i] = s;
    // Fading from 1 to 0 over 2 seconds gives -0.5 per second.
    p.deltaColor[i] = p.timeToLive > 0 ? (e - s) / p.timeToLive : 0;
  }
  p.size = std::max(0.0f, startSize_ + startSizeVar_ * rand11());
  // The test is on the configured value, so -1 keeps each particle at its own random start size.
  float endSize = endSize_ == -1 ? p.size : std::max(0.0f, endSize_ + endSizeVar_ * rand11());
  p.deltaSize = p.timeToLive > 0 ? (endSize - p.size) / p.timeToLive : 0;
  float spinStart = startSpin_ + startSpinVar_ * rand11();
  float spinEnd = endSpin_ + endSpinVar_ * rand11();
  p.rotation = spinStart;
  p.deltaRotation = p.timeToLive > 0 ? (spinEnd - spinStart) / p.timeToLive : 0;
  float a = radians(angle_ + angleVar_ * rand11());
  if (mode_ == Mode::Gravity) {
    float speed = speed_ + speedVar_ * rand11();
    p.dir = Point(std::cos(a) * speed, std::sin(a) * speed);
    p.radialAccel = radialAccel_ + radialAccelVar_ * rand11();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rand11();
  } else {
    // In radius mode pos stays at the emission point and only place circles around it. The offset
    // is subtracted: from a start of (0,0), angle 0 and radius 10 give (-10,0).
    p.radius = startRadius_ + startRadiusVar_ * rand11();
    float endRadius = endRadius_ + endRadiusVar_ * rand11();
    p.deltaRadius = p.timeToLive > 0 ? (endRadius - p.radius) / p.timeToLive : 0;
    p.angle = a;
    // Holds radians per second despite its name, to match angle.
    p.degreesPerSecond = radians(rotatePerSecond_ + rotatePerSecondVar_ * rand11());
    p.place = Point(start.x - std::cos(a) * p.radius, start.y - std::sin(a) * p.radius);
  }
  particles_.push_back(p);
}

// Emits first, then ages and moves every particle, including those just added. The negated test
// returns for NaN as well as for zero and negative steps.
void ParticleSystemQuad::update(float dt) {
  if (!(dt > 0)) return;
  if (active_ && emissionRate_ > 0) {
    // Seconds between two particles. At 50 per second this is 0.02, so a step of 0.05 emits two
    // particles and carries 0.01 over to the next update.
    float rate = 1.0f / emissionRate_;
    // The counter stands still while the system is full; otherwise the waiting time would pile up
    // and come out as a burst once places became free.
    if (static_cast<int>(particles_.size()) < maxParticles_) emitCounter_ += dt;
    while (static_cast<int>(particles_.size()) < maxParticles_ && emitCounter_ > rate) {
      emit();
      emitCounter_ -= rate;
    }
    elapsed_ += dt;
    // Only exactly -1 means forever. stopSystem() clears active_, so this block is skipped from
    // then on until resetSystem().
    if (duration_ != -1 && duration_ < elapsed_) stopSystem();
  }
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Order does not matter for additive sparkles; keep removal O(1).
      p = particles_.back();
      particles_.pop_back();
      // i is not advanced, because the slot now holds the former last particle, which still needs
      // its update. If p was itself the last, the loop simply ends.
      continue;
    }
    if (mode_ == Mode::Gravity) {
      // The radial direction runs from the node's origin, not from the emission point. A particle
      // exactly at the origin has no direction, and the test avoids dividing by zero.
      float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
      Point radial = len > 0 ? Point(p.pos.x / len, p.pos.y / len) : Point();
      // The radial direction turned by 90 degrees: (1,0) becomes (0,1).
      Point tangential(-radial.y, radial.x);
      Point acc(radial.x * p.radialAccel + tangential.x * p.tangentialAccel + gravity_.x,
                radial.y * p.radialAccel + tangential.y * p.tangentialAccel + gravity_.y);
      // Velocity changes before position, so the new velocity already counts in this step.
      // Swapping the two would alter every gravity path.
      p.dir.x += acc.x * dt;
      p.dir.y += acc.y * dt;
      p.pos.x += p.dir.x * dt;
      p.pos.y += p.dir.y * dt;
      p.place = p.pos;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.place = Point(p.pos.x - std::cos(p.angle) * p.radius, p.pos.y - std::sin(p.angle) * p.radius);
    }
    for (int c = 0; c < 4; ++c) p.color[c] = clamp01(p.color[c] + p.deltaColor[c] * dt);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
}

std::vector<ParticleSystemQuad::ParticleView> ParticleSystemQuad::particleViews() const {
  std::vector<ParticleView> out;
  out.reserve(particles_.size());
  for (const Particle& p : particles_) {
    // Colours are stored straight so that they fade independently of alpha, and are multiplied by
    // it only on the way out: red 1 at alpha 0.5 leaves as 0.5.
    float a = p.color[3];
    out.push_back({p.place, p.size, p.color[0] * a, p.color[1] * a, p.color[2] * a, a, p.rotation});
  }
  return out;
}

// Tries once and remembers the outcome, so a missing or broken texture is not loaded again on
// every frame.
bool ParticleSystemQuad::loadTexture() {
  if (textureTried_) return texture_ != nullptr;
  textureTried_ = true;
  if (!texturePath_.empty()) {
    texture_ = TextureCache::instance().addImage(texturePath_);
  } else if (embedded_.width > 0) {
    texture_ = Texture2D::createWithRGBA(embedded_.rgba.data(), embedded_.width, embedded_.height);
    // The pixels are no longer needed after the upload, so their memory is given back.
    embedded_ = Image();
  }
  // Balanced by the release in the destructor; without it the texture could go away between
  // frames.
  safeRetain(texture_);
  return texture_ != nullptr;
}

void ParticleSystemQuad::draw() {
  if (particles_.empty() || !loadTexture()) return;
  const float s1 = texture_->maxS(), t1 = texture_->maxT();
  std::vector<QuadVertex> v;
  v.reserve(particles_.size() * 4);
  for (const ParticleView& p : particleViews()) {
    float half = p.size / 2;
    // Clockwise spin, as the particle tools show it.
    float rad = -radians(p.rotation);
    // c and s already include the half size, so each corner is a sum of the two. With size 10 and
    // rotation 90, c is 0 and s is -5: the first corner moves from (-5,-5) to (-5,5), a clockwise
    // quarter turn with y pointing up.
    float c = std::cos(rad) * half, s = std::sin(rad) * half;
    float x = p.position.x, y = p.position.y;
    // Corners (-h,-h), (h,-h), (-h,h), (h,h) turned by the spin.
    v.push_back({x - c + s, y - s - c, 0, p.r, p.g, p.b, p.a, 0, t1});
    v.push_back({x + c + s, y + s - c, 0, p.r, p.g, p.b, p.a, s1, t1});
    v.push_back({x - c - s, y - s + c, 0, p.r, p.g, p.b, p.a, 0, 0});
    v.push_back({x + c - s, y + s + c, 0, p.r, p.g, p.b, p.a, s1, 0});
  }
  // Premultiplied textures and colours: SRC_ALPHA would weigh alpha in twice.
  blendFunc(blendSource_ == GL_SRC_ALPHA ? GL_ONE : blendSource_, blendDestination_);
  // Four vertices per particle go out in a single call, so all of them share one texture and blend
  // function.
  drawQuads(texture_, v);
  blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace engine
