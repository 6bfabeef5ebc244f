// The game's saved progress, by name: stars, best times, cash, the chosen gun and what is
// unlocked. Every setter saves at once, so nothing the player earned waits in memory.
#pragma once

#include <string>

namespace sh {
class Engine;
}

class PrefsManager {
public:
    static const std::string locked;
    static const std::string unLocked;
    static const std::string completed;
    static const std::string yes;
    static const std::string no;

    static void setLevelsStars(sh::Engine& engine, int level, int stars);
    static int getLevelsStars(sh::Engine& engine, int level);

    static void setLevelBestTime(sh::Engine& engine, int level, int second);
    static int getLevelBestTime(sh::Engine& engine, int level);

    static void setFirstTimePlay(sh::Engine& engine, std::string status);
    static std::string getFirstTimePlay(sh::Engine& engine);

    // Adds amount (negative to spend); the total wraps around like a 32-bit int.
    static void setTotalCash(sh::Engine& engine, int amount);
    static int getTotalCash(sh::Engine& engine);

    static void setCurrentLevel(sh::Engine& engine, int index);
    static int getCurrentLevel(sh::Engine& engine);

    static void setLevelCompleteStatus(sh::Engine& engine, int index, std::string status);
    static std::string getLevelCompleteStatus(sh::Engine& engine, int index);

    static void setCurrentLevelStatus(sh::Engine& engine, int index, std::string status);
    static std::string getCurrentLevelStatus(sh::Engine& engine, int index);

    static void setSelectedGun(sh::Engine& engine, int index);
    static int getSelectedGun(sh::Engine& engine);

    static void setGunStatus(sh::Engine& engine, int gunID, std::string status);
    static std::string getGunStatus(sh::Engine& engine, int gunID);
};
