#include "gameplay/GameOver.h"

#include "ads/AdEmpty.h"

SH_REFLECT(GameOver, "GameOver") {}

void GameOver::OnEnable() {
    sh::log::Info("游戏结束");
    if (AdEmpty* ads = AdEmpty::Instance.Get())
        ads->ADShowChaPing();
    else
        sh::log::EngineWarning(Path() + ": no advert facade; the interstitial is skipped");
}
