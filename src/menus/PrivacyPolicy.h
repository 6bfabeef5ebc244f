// The privacy-consent popup: a description (optionally one of several at random) with Agree and
// Disagree. The answer is kept and passed to the advert host; the first start's copy asks only
// until there is an answer, the settings entry's copy asks again whenever it is opened.
#pragma once

#include "menus/MenuPopups.h"

class PrivacyPolicy : public DescribedPopup {
    SH_COMPONENT(PrivacyPolicy, DescribedPopup)

    // Set on the first start's copy: once the player answered, it no longer shows.
    bool askOnce = false;

    void OnEnable() override;
    // Agreed: kept, and adverts may be personalised.
    void btnYes() override;
    // Declined: kept, and the host is asked for adverts without a profile; the popup closes.
    void btnNo() override;
};
