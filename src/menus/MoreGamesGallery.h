// The more-games popup's gallery: one tile per published more-games link, with the game's
// downloaded picture (the template's placeholder until it arrives, or when it failed) and a
// name read from the link; pressing a tile opens its link. It follows the published lists while
// shown, so pictures that arrive after the popup opened replace the placeholders.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

// One tile of the gallery; the gallery fills it in and its button calls Open.
class MoreGameTile : public sh::Component {
    SH_COMPONENT(MoreGameTile, sh::Component)

    std::string link;
    int index = -1;                   // entry of the published image list it shows
    sh::Ref<sh::Image> picture;       // shows the downloaded image
    sh::Ref<sh::GameObject> waiting;  // the placeholder's mark, hidden once the image is in
    sh::Ref<sh::Text> title;

    void Open();
    // Puts the image in, or the placeholder back when there is none.
    void ShowImage(const sh::AssetRef<sh::Sprite>& image);
    const sh::AssetRef<sh::Sprite>& shown() const { return shown_; }

private:
    sh::AssetRef<sh::Sprite> shown_;
    sh::AssetRef<sh::Sprite> placeholderSprite_;
    sh::Color placeholderColor_{1, 1, 1, 1};
    bool placeholderTaken_ = false;
};

class MoreGamesGallery : public sh::Component {
    SH_COMPONENT(MoreGamesGallery, sh::Component)

    sh::Ref<MoreGameTile> tileTemplate;  // hidden; copied once per tile
    sh::Ref<sh::GameObject> emptyNote;   // shown when there is no game to offer
    float tileWidth = 190;               // at most; narrower when many tiles share the row
    float spacing = 20;

    void OnEnable() override;
    void Update() override;

    const std::vector<sh::Ref<MoreGameTile>>& tiles() const { return tiles_; }

    // A readable name for a game from its link: the store's "id" value or the last part of
    // the path, its last dotted piece split into capitalised words ("com.studio.garden_escape"
    // gives "Garden Escape"); the host when neither is there.
    static std::string TitleFromLink(const std::string& link);

    // The gallery's pictures share one memory budget: at most kMaxPictures are downloaded, each
    // of at most kMaxPicturePixels (a larger one is refused by its header, before decoding), and
    // at most kMaxTotalPixels are kept in all. A picture beyond it is not kept, and its tile
    // keeps the placeholder.
    static constexpr size_t kMaxPictures = 32;
    static constexpr size_t kMaxPicturePixels = size_t{1024} * 1024;
    static constexpr size_t kMaxTotalPixels = size_t{8} * 1024 * 1024;
    // Whether `picture` still fits beside the pictures already kept.
    static bool FitsBudget(const std::vector<sh::AssetRef<sh::Sprite>>& kept,
                           const sh::Sprite& picture);

private:
    void Rebuild();
    void RefreshImages();

    std::vector<sh::Ref<MoreGameTile>> tiles_;
    std::vector<std::string> shownLinks_;
    bool built_ = false;
};
