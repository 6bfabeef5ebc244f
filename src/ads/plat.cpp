#include "ads/plat.h"

#include "ads/AdEmpty.h"

SH_REFLECT(plat, "plat") {
    r.Field("ownObject", &plat::ownObject);
}

void plat::Start() {
    ownObject = gameObject();
    // The store is known by now: the facade detects it when it is created, before any start.
    const AdEmpty* facade = AdEmpty::Instance.Get();
    const AdEmpty::platformName store = facade ? facade->CurrentPlatform() : AdEmpty::platform;
    if (store == AdEmpty::platformName::OPPO) return;
    ownObject->SetActive(false);
    sh::log::Info("成功设置");
}
