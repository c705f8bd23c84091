// Shader programs, the built-in programs and the shader cache.
#include "engine/ShaderProgram.h"

#include <vector>

#include "engine/Log.h"
#include "engine/MatrixStack.h"

namespace engine {

// Builds GL programs from source text and keeps them by key. A program goes through
// initWithSources(), addAttribute(), link() and updateUniforms() in that order; programForKey()
// does this for the built-in keys on first request. To draw, call use() and then
// setUniformsForBuiltins(), since uniform writes go to the current program. All program switches
// here pass through useProgram(), which remembers the current program in gCurrentProgram to skip
// repeated binds.
const char* const kShaderPositionTextureColor = "ShaderPositionTextureColor";
const char* const kShaderPositionUColor = "ShaderPositionUColor";
// GL looks these names up as text, so they must match the declarations in the shader sources
// below.
const char* const kAttributeNamePosition = "a_position";
const char* const kAttributeNameColor = "a_color";
const char* const kAttributeNameTexCoord = "a_texCoord";
const char* const kUniformNameMVP = "u_MVPMatrix";
const char* const kUniformNameTexture = "u_texture";

const char* const kPositionTextureColorVert = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFrag = R"(precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// u_pointSize and the fragment shader's u_color are not filled in by setUniformsForBuiltins(). The
// drawing code sets them through getUniformLocationForName(), and they read as 0 until then.
const char* const kPositionUColorVert = R"(attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform float u_pointSize;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  gl_PointSize = u_pointSize;
}
)";

const char* const kPositionUColorFrag = R"(precision lowp float;
uniform vec4 u_color;
void main() {
  gl_FragColor = u_color;
}
)";

namespace {

GLuint gCurrentProgram = 0;

std::string shaderLog(GLuint shader) {
  GLint n = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
  // The length counts the terminating NUL, so 1 means an empty log.
  if (n <= 1) return "";
  std::vector<char> buf(static_cast<size_t>(n));
  glGetShaderInfoLog(shader, n, nullptr, buf.data());
  return std::string(buf.data());
}

// Gives 0 on failure, with the shader already deleted; its log has to be read before that.
GLuint compile(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  if (!shader) return 0;
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log("ShaderProgram: %s shader failed to compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
        shaderLog(shader).c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

void useProgram(GLuint program) {
  if (program == gCurrentProgram) return;
  gCurrentProgram = program;
  glUseProgram(program);
}

// No real program is expected to have this value, so the next useProgram() reaches GL even for
// program 0. Needed after code that calls glUseProgram directly or when the context is new.
void invalidateStateCache() { gCurrentProgram = static_cast<GLuint>(-1); }

GLProgram::~GLProgram() { destroy(); }

void GLProgram::destroy() {
  if (vertShader_) glDeleteShader(vertShader_);
  if (fragShader_) glDeleteShader(fragShader_);
  if (program_) {
    // GL keeps a deleted program alive while it is current. Unbinding also clears gCurrentProgram;
    // otherwise a new program given the same name would look bound already and never be activated.
    if (gCurrentProgram == program_) useProgram(0);
    glDeleteProgram(program_);
  }
  program_ = vertShader_ = fragShader_ = 0;
  linked_ = false;
  mvpLocation_ = -1;
}

bool GLProgram::initWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
  destroy();  // a second init starts over
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  // The fragment shader is not tried when the vertex shader failed, so only vs can need deleting
  // below.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  if (!program_) {
    log("ShaderProgram: cannot create a program object");
    glDeleteShader(vs);
    glDeleteShader(fs);
    return false;
  }
  vertShader_ = vs;
  fragShader_ = fs;
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  return true;
}

// A binding takes effect at the next link, so this has to come between initWithSources() and
// link().
void GLProgram::addAttribute(const std::string& name, GLuint index) {
  if (program_) glBindAttribLocation(program_, index, name.c_str());
}

bool GLProgram::link() {
  if (!program_) {
    log("ShaderProgram: link without compiled shaders");
    return false;
  }
  glLinkProgram(program_);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  // The shaders are still attached, so GL only marks them for deletion and frees them with the
  // program. Zeroing the members keeps destroy() from deleting them again.
  if (vertShader_) glDeleteShader(vertShader_);
  if (fragShader_) glDeleteShader(fragShader_);
  vertShader_ = fragShader_ = 0;
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &n);
    // At least one zero byte, so an empty log still prints as an empty string.
    std::vector<char> buf(static_cast<size_t>(n > 1 ? n : 1), '\0');
    if (n > 1) glGetProgramInfoLog(program_, n, nullptr, buf.data());
    log("ShaderProgram: link failed: %s", buf.data());
    linked_ = false;
    return false;
  }
  linked_ = true;
  return true;
}

void GLProgram::updateUniforms() {
  if (!linked_) return;
  mvpLocation_ = glGetUniformLocation(program_, kUniformNameMVP);
  GLint sampler = glGetUniformLocation(program_, kUniformNameTexture);
  if (sampler >= 0) {
    // glUniform1i writes to the current program, so this one must be bound first, and it stays
    // bound afterwards. The value 0 is texture unit 0, not a texture name.
    use();
    glUniform1i(sampler, 0);
  }
}

void GLProgram::use() { useProgram(program_); }

void GLProgram::setUniformsForBuiltins() {
  // The location is -1 until updateUniforms() finds the matrix in a linked program, and then
  // nothing is sent.
  if (mvpLocation_ < 0) return;
  Mat4 mvp = matrix::modelViewProjection();
  glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.m);
}

GLint GLProgram::getUniformLocationForName(const std::string& name) const {
  if (!linked_) return -1;
  return glGetUniformLocation(program_, name.c_str());
}

// Like its siblings below, writes to the current program, so use() comes first. A location of -1,
// as given for an unknown name or an unlinked program, is ignored.
void GLProgram::setUniformLocationWith1i(GLint location, GLint value) {
  if (location >= 0) glUniform1i(location, value);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat value) {
  if (location >= 0) glUniform1f(location, value);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
  if (location >= 0) glUniform4f(location, a, b, c, d);
}

// ---- Cache

ShaderCache& ShaderCache::instance() {
  static ShaderCache* cache = new ShaderCache();
  return *cache;
}

// The cache keeps the reference from new, so callers that hold on to the result must retain it. A
// failed build is not stored, and the next request tries again.
GLProgram* ShaderCache::programForKey(const std::string& key) {
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  const char* vs = nullptr;
  const char* fs = nullptr;
  bool textured = false;
  if (key == kShaderPositionTextureColor) {
    vs = kPositionTextureColorVert;
    fs = kPositionTextureColorFrag;
    textured = true;
  } else if (key == kShaderPositionUColor) {
    vs = kPositionUColorVert;
    fs = kPositionUColorFrag;
  } else {
    log("ShaderCache: no program \"%s\"", key.c_str());
    return nullptr;
  }
  auto* p = new GLProgram();
  bool ok = p->initWithSources(vs, fs);
  if (ok) {
    p->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    // The plain colour shader declares only a position, so the other two attributes are bound for
    // the textured program alone.
    if (textured) {
      p->addAttribute(kAttributeNameColor, kVertexAttribColor);
      p->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
    }
    ok = p->link();
  }
  if (!ok) {
    log("ShaderCache: cannot build \"%s\"", key.c_str());
    p->release();
    return nullptr;
  }
  p->updateUniforms();
  programs_[key] = p;
  return p;
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
  if (!program) return;
  // Retaining before the old entry is released keeps the program alive when it is stored again
  // under its own key.
  program->retain();
  auto it = programs_.find(key);
  if (it != programs_.end()) it->second->release();
  programs_[key] = program;
}

// Programs retained elsewhere live on; built-in ones are built anew at the next programForKey().
void ShaderCache::purge() {
  for (auto& kv : programs_) kv.second->release();
  programs_.clear();
}

}  // namespace engine
