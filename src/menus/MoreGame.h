// The more-games loader: starts the sheet fetch on its own object, then, a few seconds in,
// splits the stored lists and downloads every image side by side for the more-games gallery.
// Each load of its scene makes another loader that survives scene loads and replaces
// `instance`.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/Core.h"

#include <string>
#include <vector>

class MoreGame : public sh::Component {
    SH_COMPONENT(MoreGame, sh::Component)

    static sh::Ref<MoreGame> instance;
    const std::string MoreGameLink = "MoreGamesLinks";
    const std::string MoreGameImageLink = "MoreGameImageLink";
    const std::string Version = "Version";
    // Entry i belongs to the i-th image address; null until (or unless) it has decoded.
    static std::vector<sh::AssetRef<sh::Sprite>> moreGameImage;
    static std::vector<std::string> MoreGameLinks;
    int moreGameLoadingTime = 8;  // seconds of scaled time

    void Awake() override;
    void Start() override;
    void DownloadImages();
    sh::Routine loadBgImage(std::string imgURL, int index);

    // Splits at every comma; pieces are kept as they are, empty ones included.
    static std::vector<std::string> Split(const std::string& list);
    // Drops the published lists (a fresh run in tests).
    static void ResetPublished();

private:
    static uint64_t generation_;  // a newer download replaces the array older ones write into
};
