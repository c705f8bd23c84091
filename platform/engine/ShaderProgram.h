// Shader programs and the shader cache.
//
// Built-in programs (created on first use with the GL view's context current):
//  - "ShaderPositionTextureColor": attributes a_position (0, vec3 submitted
//    into a vec4), a_color (1, vec4), a_texCoord (2, vec2); sampler
//    "u_texture" on unit 0; output = v_fragmentColor * texture sample. The
//    vertex shader hands on the varyings "v_fragmentColor" (lowp vec4) and
//    "v_texCoord" (mediump vec2); its source is kPositionTextureColorVert, so a
//    custom fragment shader can be paired with it.
//  - "ShaderPositionUColor": attribute a_position (0) only; uniforms "u_color"
//    (vec4, premultiplied, written out as it is) and "u_pointSize". The
//    primitives draw with it and premultiply the colours they are given on the
//    CPU (Mesa's llvmpipe can fold a stale uniform value into shader-side
//    arithmetic on uniforms).
// Every program has the built-in uniform "u_MVPMatrix" (projection times the
// current model-view), set by setUniformsForBuiltins().
// Main thread only, with a GL context current.
#pragma once

#include <map>
#include <string>

#include "engine/GL.h"
#include "engine/Object.h"

namespace engine {

enum VertexAttrib : GLuint { kVertexAttribPosition = 0, kVertexAttribColor = 1, kVertexAttribTexCoords = 2 };

extern const char* const kShaderPositionTextureColor;  // "ShaderPositionTextureColor"
extern const char* const kShaderPositionUColor;        // "ShaderPositionUColor"
extern const char* const kAttributeNamePosition;       // "a_position"
extern const char* const kAttributeNameColor;          // "a_color"
extern const char* const kAttributeNameTexCoord;       // "a_texCoord"
extern const char* const kUniformNameMVP;              // "u_MVPMatrix"
extern const char* const kUniformNameTexture;          // "u_texture"
extern const char* const kPositionTextureColorVert;
extern const char* const kPositionTextureColorFrag;
extern const char* const kPositionUColorVert;
extern const char* const kPositionUColorFrag;

class GLProgram : public Object {
 public:
  GLProgram() = default;
  ~GLProgram() override;

  // Compiles both shaders and creates the program object (dropping any made
  // by an earlier init). False, with the compiler's log in the engine log,
  // when either fails to compile.
  bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);
  // Binds the attribute name to a location; takes effect at link().
  void addAttribute(const std::string& name, GLuint index);
  // Links the program; false, with the linker's log logged, on failure.
  bool link();
  // Looks up the built-in uniforms and points the samplers "u_texture" at unit
  // 0 (and leaves other samplers to the caller). Call after link().
  void updateUniforms();
  // Makes this the current program (skipped when it already is).
  void use();
  // Sets u_MVPMatrix from the matrix stack; the program must be in use.
  void setUniformsForBuiltins();
  // A uniform's location, or -1 when the program has none of that name.
  GLint getUniformLocationForName(const std::string& name) const;
  // Sets an int uniform (sampler units) / a vec4 / a float; the program must be
  // in use. Location -1 is ignored, as GL does.
  void setUniformLocationWith1i(GLint location, GLint value);
  void setUniformLocationWith1f(GLint location, GLfloat value);
  void setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d);

  GLuint program() const { return program_; }
  bool isLinked() const { return linked_; }
  const std::string& vertexShaderSource() const { return vertexSource_; }
  const std::string& fragmentShaderSource() const { return fragmentSource_; }

 private:
  void destroy();
  GLuint program_ = 0, vertShader_ = 0, fragShader_ = 0;
  bool linked_ = false;
  GLint mvpLocation_ = -1;
  std::string vertexSource_, fragmentSource_;
};

class ShaderCache {
 public:
  static ShaderCache& instance();
  // The program under key; the built-in keys are created on first request.
  // nullptr (and a log line) when the key is unknown or a built-in program
  // cannot be built. The cache keeps its reference; the caller borrows.
  GLProgram* programForKey(const std::string& key);
  // Stores program under key (retained), replacing any earlier one.
  void addProgram(GLProgram* program, const std::string& key);
  // Releases every program (the GL view does this before its context goes).
  void purge();

 private:
  ShaderCache() = default;
  std::map<std::string, GLProgram*> programs_;
};

// Makes program current unless it already is; 0 unbinds. Tracks the current
// program so repeated use() calls cost nothing.
void useProgram(GLuint program);
// Forgets the tracked GL state (after a new context was made current).
void invalidateStateCache();

}  // namespace engine
