// OpenGL ES 2.0 declarations for the engine's rendering code and its users.
// Every GL call belongs to the main thread, with the GL view's context current.
#pragma once

#include <GLES2/gl2.h>
