/*
 * Switches the popup off as it is enabled if askOnce is set and StoredConsent tests true;
 * otherwise the base popup opens, and each button records its answer.
 */
#include "menus/PrivacyPolicy.h"

#include "ads/AdEmpty.h"

SH_REFLECT(PrivacyPolicy, "PrivacyPolicy") {
    r.Field("askOnce", &PrivacyPolicy::askOnce);
}

void PrivacyPolicy::OnEnable() {
    if (askOnce && AdEmpty::StoredConsent(engine())) {
        gameObject()->SetActive(false);
        return;
    }
    DescribedPopup::OnEnable();
}

void PrivacyPolicy::btnYes() {
    AdEmpty::RecordConsent(engine(), true);
}

void PrivacyPolicy::btnNo() {
    AdEmpty::RecordConsent(engine(), false);
    DescribedPopup::btnNo();
}
