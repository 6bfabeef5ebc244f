/*
 * Shows the consent popup's text through the ShowRandomDescription helper shared with the other
 * menu popups, drawing again each time it is enabled; No deactivates the popup, while btnYes
 * itself changes nothing.
 */
#include "menus/PrivacyPolicy.h"

#include "menus/MenuPopups.h"

SH_REFLECT(PrivacyPolicy, "PrivacyPolicy") {
    r.Field("descritions", &PrivacyPolicy::descritions);
    r.Field("showRandomDescriptions", &PrivacyPolicy::showRandomDescriptions);
    r.Field("descriptionText", &PrivacyPolicy::descriptionText);
    r.Method("btnYes", &PrivacyPolicy::btnYes);
    r.Method("btnNo", &PrivacyPolicy::btnNo);
}

void PrivacyPolicy::OnEnable() {
    ShowRandomDescription(*this, descritions, showRandomDescriptions, descriptionText);
}

void PrivacyPolicy::btnYes() {}

void PrivacyPolicy::btnNo() {
    gameObject()->SetActive(false);
}
