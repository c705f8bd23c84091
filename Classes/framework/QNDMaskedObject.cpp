/*
 * Draws a picture through the alpha of a second texture. LoadMask takes the mask from the texture
 * cache and gives the picture's texture a program that samples both; Draw then hands the mask's GL
 * name to DrawWithMask.
 */
#include "framework/QNDMaskedObject.h"

#include "engine/Log.h"
#include "engine/ShaderProgram.h"
#include "framework/QNDTextureCache.h"

namespace quandor {

// Both textures are sampled at the same coordinates, and the mask's alpha scales all four
// channels: picture alpha 0.8 under mask alpha 0.5 gives 0.4 with an opaque vertex colour.
const char* const QNDMask_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform sampler2D u_clearTexture;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor *\n"
    "                 texture2D(u_clearTexture, v_texCoord).a;\n"
    "}\n";

QNDMaskedObject::~QNDMaskedObject() {
  if (maskTexture_) QNDTextureCache::UnloadTexture(maskName_);
}

void QNDMaskedObject::LoadMask(const std::string& maskName, QNDTexture2D* texture) {
  // Must come before maskName_ changes, since the old mask is unloaded by its name.
  if (maskTexture_) QNDTextureCache::UnloadTexture(maskName_);
  maskName_ = maskName;
  maskTexture_ = QNDTextureCache::LoadTexture(maskName, false, "png");
  SetTexture(texture);
  QNDCCTexture2D* picture = texture ? texture->getTexture() : nullptr;
  if (!picture) {
    engine::log("[QND] mask %s: the picture has no texture to mask", maskName.c_str());
    return;
  }
  if (!maskTexture_->getTexture()) {
    // Without the mask the picture keeps its own program and is drawn plainly.
    engine::log("[QND] mask %s did not load; the picture is drawn unmasked", maskName.c_str());
    return;
  }
  auto* program = new engine::GLProgram();
  if (program->initWithSources(engine::kPositionTextureColorVert, QNDMask_frag)) {
    // Attribute locations take effect only at link time, so they are bound first.
    program->addAttribute(engine::kAttributeNamePosition, engine::kVertexAttribPosition);
    program->addAttribute(engine::kAttributeNameColor, engine::kVertexAttribColor);
    program->addAttribute(engine::kAttributeNameTexCoord, engine::kVertexAttribTexCoords);
    if (program->link()) {
      program->updateUniforms();
      picture->setShaderProgram(program);
    }
  }
  // Drops the reference from new, whether or not the program was built.
  program->release();
}

void QNDMaskedObject::Draw() {
  QNDCCTexture2D* mask = maskTexture_ ? maskTexture_->getTexture() : nullptr;
  DrawWithMask(mask ? mask->name() : 0);
}

}  // namespace quandor
