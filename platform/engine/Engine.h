// Everything of the engine's object model in one include.
#pragma once

#include "engine/Array.h"
#include "engine/AutoreleasePool.h"
#include "engine/Clock.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Number.h"
#include "engine/Object.h"
#include "engine/String.h"
#include "engine/Thread.h"
