#include "menus/PrivacyPolicy.h"

SH_REFLECT(PrivacyPolicy, "PrivacyPolicy") {}

void PrivacyPolicy::btnYes() {}
