// The privacy-consent popup: a description (optionally one of several at random) with Yes and
// No. What accepting leads to is whatever the scene binds to Yes besides this.
#pragma once

#include "menus/MenuPopups.h"

class PrivacyPolicy : public DescribedPopup {
    SH_COMPONENT(PrivacyPolicy, DescribedPopup)

    void btnYes() override;
};
