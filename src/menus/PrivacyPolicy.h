// The privacy-consent popup: a description (optionally one of several at random) with Yes and
// No. What accepting leads to is whatever the scene binds to Yes besides this.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

class PrivacyPolicy : public sh::Component {
    SH_COMPONENT(PrivacyPolicy, sh::Component)

    std::vector<std::string> descritions;
    bool showRandomDescriptions = false;
    sh::Ref<sh::Text> descriptionText;

    void OnEnable() override;
    void btnYes();
    void btnNo();
};
