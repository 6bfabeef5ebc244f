#include "main/Game.h"

namespace sh {

void Game::InstallRooms() {}

}  // namespace sh
