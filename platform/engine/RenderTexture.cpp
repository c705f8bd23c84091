// Render-to-texture through a framebuffer object.
#include "engine/RenderTexture.h"

#include <vector>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/MatrixStack.h"

namespace engine {

// Keeps a framebuffer object with one colour texture attached and switches GL drawing to it and
// back. begin() records the bound framebuffer, viewport and projection in members, and end() puts
// them back, so the two must be paired; active_ makes a second begin() or a stray end() do
// nothing. readPixels() binds the framebuffer just for its own read, so it works inside or outside
// such a pair, and saveToFile() builds on it. Destroying an active object ends it first, so that
// GL is not left drawing into a deleted framebuffer.
RenderTexture::~RenderTexture() {
  if (active_) end();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  safeRelease(texture_);
}

RenderTexture* RenderTexture::create(int width, int height) {
  auto* rt = new RenderTexture();
  if (!rt->initWithSize(width, height)) {
    rt->release();
    return nullptr;
  }
  rt->autorelease();
  return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("RenderTexture: invalid size %d x %d", width, height);
    return false;
  }
  // The zeros make the new texture transparent, so a first begin() without a clear starts from a
  // defined image. Widening to size_t before multiplying keeps large sizes from overflowing int.
  std::vector<uint8_t> clear(static_cast<size_t>(width) * height * 4, 0);
  auto* texture = new Texture2D();
  if (!texture->initWithRGBA(clear.data(), width, height)) {
    texture->release();
    return false;
  }
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("RenderTexture: framebuffer incomplete (0x%x) for %d x %d", status, width, height);
    texture->release();
    glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
    return false;
  }
  // The member holds its own reference, which the destructor releases, so the one from new is
  // given up here.
  assignRetained(texture_, texture);
  texture->release();
  return true;
}

void RenderTexture::begin() {
  if (active_ || !fbo_) return;
  active_ = true;
  // Both queries must come before the framebuffer and viewport change below, or end() would
  // restore the texture's own state.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFbo_);
  glGetIntegerv(GL_VIEWPORT, oldViewport_);
  oldProjection_ = matrix::projection();
  matrix::push();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  int w = texture_->pixelsWide(), h = texture_->pixelsHigh();
  glViewport(0, 0, w, h);
  matrix::setProjection(
      Mat4::orthographic(0, static_cast<float>(w), 0, static_cast<float>(h), -1024.0f, 1024.0f));
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  // Without a framebuffer begin() leaves active_ false, and clearing now would wipe whatever
  // target is bound.
  if (!active_) return;
  GLfloat old[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(old[0], old[1], old[2], old[3]);
}

void RenderTexture::end() {
  if (!active_) return;
  active_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFbo_));
  glViewport(oldViewport_[0], oldViewport_[1], oldViewport_[2], oldViewport_[3]);
  matrix::setProjection(oldProjection_);
  matrix::pop();
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgbaTopFirst) {
  rgbaTopFirst.clear();
  if (!fbo_) return false;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  int w = texture_->pixelsWide(), h = texture_->pixelsHigh();
  rgbaTopFirst.resize(static_cast<size_t>(w) * h * 4);
  // Drops errors left by earlier GL calls, so that the check after glReadPixels does not blame
  // this read for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgbaTopFirst.data());
  bool ok = glGetError() == GL_NO_ERROR;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!ok) {
    rgbaTopFirst.clear();
    return false;
  }
  // GL delivers the bottom row first, while callers are promised the top row first.
  flipRows(rgbaTopFirst, w, h);
  return true;
}

bool RenderTexture::saveToFile(const std::string& path) {
  std::vector<uint8_t> pixels;
  if (!readPixels(pixels)) {
    log("RenderTexture: cannot read the framebuffer for \"%s\"", path.c_str());
    return false;
  }
  // PNG stores straight alpha, but the drawn pixels are premultiplied.
  unpremultiplyAlpha(pixels);
  if (!savePNG(path, pixels.data(), texture_->pixelsWide(), texture_->pixelsHigh())) {
    log("RenderTexture: cannot write \"%s\"", path.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
