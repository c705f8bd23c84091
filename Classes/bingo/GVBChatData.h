// One chat message (id, name, message). The class lives with the session
// state's chat history, which keeps these messages too; the game-server
// session builds them from the server's chat pushes.
#pragma once

#include "data/GVBChatData.h"
