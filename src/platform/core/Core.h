// Everything a game component needs from the engine core.
#pragma once

#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/FieldKinds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
