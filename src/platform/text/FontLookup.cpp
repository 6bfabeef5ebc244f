// The desktop's font lookup: fontconfig.
#include "platform/text/FontLookup.h"

#include <fontconfig/fontconfig.h>

namespace sh {

// path and index are written only when the match names a file, so after a false return they keep
// the caller's values. family can stay unchanged even on success, when the match carries no family
// name.
bool SystemFontMatch(const char* pattern, std::string& path, int& index, std::string* family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool found = false;
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        // fontconfig requires both substitutions before FcFontMatch: first the configuration's
        // rules, then defaults for what the pattern leaves open.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        if (FcPattern* match = FcFontMatch(config, pat, &result)) {
            FcChar8* file = nullptr;
            int fontIndex = 0;
            FcChar8* fam = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &fontIndex);
                if (family && FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
                    *family = reinterpret_cast<const char*>(fam);
                // The strings belong to match, so they are copied before it is destroyed.
                path = reinterpret_cast<const char*>(file);
                index = fontIndex;
                found = true;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace sh
