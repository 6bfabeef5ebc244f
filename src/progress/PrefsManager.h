// The game's saved progress, by name: stars, best times, cash, the chosen gun and what is
// unlocked. Every setter saves at once, so nothing the player earned waits in memory.
#pragma once

#include <string>

class PrefsManager {
public:
    static const std::string locked;
    static const std::string unLocked;
    static const std::string completed;
    static const std::string yes;
    static const std::string no;

    static void setLevelsStars(int level, int stars);
    static int getLevelsStars(int level);

    static void setLevelBestTime(int level, int second);
    static int getLevelBestTime(int level);

    static void setFirstTimePlay(std::string status);
    static std::string getFirstTimePlay();

    // Adds amount (negative to spend); the total wraps around like a 32-bit int.
    static void setTotalCash(int amount);
    static int getTotalCash();

    static void setCurrentLevel(int index);
    static int getCurrentLevel();

    static void setLevelCompleteStatus(int index, std::string status);
    static std::string getLevelCompleteStatus(int index);

    static void setCurrentLevelStatus(int index, std::string status);
    static std::string getCurrentLevelStatus(int index);

    static void setSelectedGun(int index);
    static int getSelectedGun();

    static void setGunStatus(int gunID, std::string status);
    static std::string getGunStatus(int gunID);
};
