// Draws many textured quads of one texture in one call.
// Main thread only, with the GL view's context current.
#pragma once

#include <vector>

#include "engine/GLState.h"
#include "engine/Texture2D.h"

namespace engine {

// vertices holds four QuadVertex per quad, in triangle-strip order
// (bottom-left, bottom-right, top-left, top-right), colours premultiplied.
// Draws them with the texture's program and the blend function in force.
// Nothing is drawn for a null texture, one without program, or no quads.
void drawQuads(Texture2D* texture, const std::vector<QuadVertex>& vertices);

}  // namespace engine
