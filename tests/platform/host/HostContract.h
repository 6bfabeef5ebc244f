// The phone activity's advert methods, as the game calls them; both the C++ stand-in and the
// desktop Java activity must take every one of them.
#pragma once

#include <array>
#include <string_view>

namespace sh::test {

inline constexpr std::array<std::string_view, 13> kPlainHostMethods = {
    "ADShowKaiPing",
    "ADShowBanner",
    "ADShowNative",
    "ADShowNative_IntervalTime",
    "ADShowNative_IntervalNumber",
    "ADShowChaPing",
    "ADShowQuit",
    "MoreExciting",
    "ADShowMobileType",
    "YinSiZhengCe",
    "DisableShowBanner",
    "EnableShowBanner",
    "DestroyNativeAd",
};

}  // namespace sh::test
