// The first-person kit's scene components in one include: the player (controller, input, camera
// control, health), characters and their body parts, damage zones, breakables, weapons, and the
// hook points at which the kit calls the game. The neighbour has its own header, Neighbour.h.
#pragma once

#include "platform/kit/Damage.h"
#include "platform/kit/KitHooks.h"
#include "platform/kit/PlayerController.h"
#include "platform/kit/Weapons.h"
