/*
 * Builds a centred row of tiles from the links MoreGame publishes and keeps their pictures up to
 * date. Each frame, Update compares the published links with the copy taken at the last build: a
 * difference rebuilds the whole row, otherwise just the pictures are refreshed. A tile remembers
 * its position in the published list, which is how it finds its picture. The title and budget
 * helpers are static and work on their arguments alone.
 */
#include "menus/MoreGamesGallery.h"

#include "menus/MoreGame.h"
#include "platform/app/App.h"

#include <algorithm>

SH_REFLECT(MoreGameTile, "MoreGameTile") {
    r.Field("link", &MoreGameTile::link);
    r.Field("index", &MoreGameTile::index);
    r.Field("picture", &MoreGameTile::picture);
    r.Field("waiting", &MoreGameTile::waiting);
    r.Field("title", &MoreGameTile::title);
    r.Method("Open", &MoreGameTile::Open);
}

SH_REFLECT(MoreGamesGallery, "MoreGamesGallery") {
    r.Field("tileTemplate", &MoreGamesGallery::tileTemplate);
    r.Field("emptyNote", &MoreGamesGallery::emptyNote);
    r.Field("tileWidth", &MoreGamesGallery::tileWidth);
    r.Field("spacing", &MoreGamesGallery::spacing);
}

void MoreGameTile::Open() {
    // The app service refuses (and logs) anything that is not a web address.
    sh::App::Of(engine()).OpenURL(link);
}

void MoreGameTile::ShowImage(const sh::AssetRef<sh::Sprite>& image) {
    sh::Image* p = picture.Get();
    if (!p) return;
    // Taken once, at the first call, while the picture still has the template's look. Taking it
    // again later would save a downloaded image as the placeholder.
    if (!placeholderTaken_) {
        placeholderSprite_ = p->sprite;
        placeholderColor_ = p->color;
        placeholderTaken_ = true;
    }
    shown_ = image;
    if (image) {
        p->sprite = image;
        // White leaves the downloaded picture untinted; the placeholder's own colour would
        // otherwise carry over to it.
        p->color = sh::Color{1, 1, 1, 1};
    } else {
        p->sprite = placeholderSprite_;
        p->color = placeholderColor_;
    }
    if (sh::GameObject* mark = waiting.Get()) mark->SetActive(!image);
}

namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// "garden_escape", "garden-escape", "GardenEscape" and "garden escape" all read "Garden Escape".
std::string Words(const std::string& name) {
    std::string out;
    bool wordStart = true;
    char previous = 0;
    for (char c : name) {
        if (c == '_' || c == '-' || c == '+' || c == ' ') {
            wordStart = true;
            previous = c;
            continue;
        }
        // A capital starts a word just after a small letter, so "GardenEscape" splits but
        // "FPSGame" stays whole, as does "run2Win" apart from its first letter.
        if (IsUpper(c) && IsLower(previous)) wordStart = true;
        // The space is written when the next word begins, not at the separator. Doubled, leading
        // and trailing separators therefore leave no stray spaces, and a name made of separators
        // alone gives an empty string.
        if (wordStart && !out.empty()) out += ' ';
        out += (wordStart && IsLower(c)) ? char(c - 'a' + 'A') : c;
        wordStart = false;
        previous = c;
    }
    return out;
}

}  // namespace

std::string MoreGamesGallery::TitleFromLink(const std::string& link) {
    // The fragment goes first because it follows the query and would end up in the id. The query
    // is cut off next, so a slash inside it is not taken for part of the path.
    std::string address = link.substr(0, link.find('#'));
    std::string query;
    if (const size_t q = address.find('?'); q != std::string::npos) {
        query = address.substr(q + 1);
        address.resize(q);
    }
    // The store's detail pages name the game by its identifier.
    for (size_t at = 0; at <= query.size();) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        // The pair must start with "id=", so a key such as "grid=" does not match, and the length
        // test passes over an id with no value.
        if (pair.rfind("id=", 0) == 0 && pair.size() > 3) {
            const std::string id = pair.substr(3);
            // Without a dot rfind gives npos, and adding 1 wraps it to 0, so the whole id is used.
            // The same trick picks the last path segment below.
            const std::string title = Words(id.substr(id.rfind('.') + 1));
            if (!title.empty()) return title;
        }
        // After the last pair `end` is the query's size, so this steps past it and ends the loop.
        at = end + 1;
    }
    const size_t scheme = address.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = std::min(address.find('/', hostStart), address.size());
    std::string path = address.substr(pathStart);
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string segment = path.substr(path.rfind('/') + 1);
    // Drops a file ending: "garden-escape.html" becomes "garden-escape". A dot in first place is
    // kept, as cutting there would leave nothing.
    if (const size_t dot = segment.rfind('.'); dot != std::string::npos && dot > 0)
        segment.resize(dot);
    if (std::string title = Words(segment); !title.empty()) return title;
    std::string host = address.substr(hostStart, pathStart - hostStart);
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    return host.empty() ? link : host;
}

bool MoreGamesGallery::FitsBudget(const std::vector<sh::AssetRef<sh::Sprite>>& kept,
                                  const sh::Sprite& picture) {
    size_t count = 0, pixels = 0;
    for (const auto& k : kept) {
        // Slots are null while a picture is pending or was refused, and those take no share of the
        // budget.
        if (!k) continue;
        ++count;
        pixels += size_t(k->width) * size_t(k->height);
    }
    const size_t more = size_t(picture.width) * size_t(picture.height);
    // Eight pictures of the full 1024 by 1024 use up the total, so a ninth is refused although the
    // count allows 32. Smaller ones can reach the count first.
    return count < kMaxPictures && more <= kMaxPicturePixels && pixels + more <= kMaxTotalPixels;
}

void MoreGamesGallery::OnEnable() {
    Rebuild();
}

void MoreGamesGallery::Update() {
    // The lists are published a few seconds after start, maybe while the popup is open.
    if (!built_ || shownLinks_ != MoreGame::MoreGameLinks)
        Rebuild();
    else
        RefreshImages();
}

void MoreGamesGallery::Rebuild() {
    sh::Engine& e = engine();
    for (const auto& tile : tiles_)
        if (MoreGameTile* t = tile.Get()) e.Destroy(t->gameObject());
    tiles_.clear();
    shownLinks_ = MoreGame::MoreGameLinks;
    built_ = true;

    MoreGameTile* model = tileTemplate.Get();
    if (!model) {
        sh::log::EngineError(Path() + ": 'tileTemplate' is not set; the gallery stays empty");
        return;
    }
    // The template stays hidden and is the source of each copy; a copy is switched on below once
    // it is filled in.
    model->gameObject()->SetActive(false);
    // An empty piece of the list (a doubled comma) is a game with no page: no tile for it.
    std::vector<size_t> games;
    // Positions are collected rather than links, so that skipping an entry does not shift the
    // pictures: "a,,b" gives two tiles, with index 0 and 2.
    for (size_t i = 0; i < shownLinks_.size(); ++i)
        if (!shownLinks_[i].empty()) games.push_back(i);
    if (sh::GameObject* note = emptyNote.Get()) note->SetActive(games.empty());

    const sh::RectTransform* area = GetComponent<sh::RectTransform>();
    const float width = area ? area->rectSize().x : 0;
    const float n = float(games.size());
    float tile = tileWidth;
    // Tiles shrink to fit but never grow past tileWidth. In an area 1000 wide with spacing 20,
    // four tiles could be 235 and stay at 190, while six get (1000 - 100) / 6 = 150. An unknown
    // width keeps the full size.
    if (n > 0 && width > 0) tile = std::min(tileWidth, (width - spacing * (n - 1)) / n);
    const float rowWidth = tile * n + spacing * (n - 1);

    for (size_t k = 0; k < games.size(); ++k) {
        const size_t i = games[k];
        sh::GameObject* copy = e.Instantiate(*model->gameObject(), transform());
        copy->SetName("Tile" + std::to_string(k));
        auto* t = copy->GetComponent<MoreGameTile>();
        t->link = shownLinks_[i];
        t->index = int(i);
        if (sh::Text* label = t->title.Get()) label->text = TitleFromLink(t->link);
        if (auto* rect = copy->GetComponent<sh::RectTransform>()) {
            rect->sizeDelta.x = tile;
            // Centres are spread evenly around 0: six tiles of 150 make a row of 1000 and run from
            // -425 to 425 in steps of 170.
            rect->anchoredPosition.x = -rowWidth / 2 + tile / 2 + float(k) * (tile + spacing);
        }
        if (auto* button = copy->GetComponent<sh::Button>())
            button->onClick.AddListener(t, &MoreGameTile::Open);
        copy->SetActive(true);
        tiles_.push_back(t);
    }
    RefreshImages();
}

void MoreGamesGallery::RefreshImages() {
    const auto& images = MoreGame::moreGameImage;
    for (const auto& tile : tiles_) {
        MoreGameTile* t = tile.Get();
        if (!t) continue;
        const size_t i = size_t(t->index);
        // The picture list can be shorter than the links or still empty, which gives null and so
        // the placeholder. An index of -1 turns into a huge size_t and fails the same test.
        const sh::AssetRef<sh::Sprite> image = i < images.size() ? images[i] : nullptr;
        // This runs each frame while the gallery is shown, so a tile is touched just when its
        // picture changed, including back to null after a new download has cleared the list.
        if (image != t->shown()) t->ShowImage(image);
    }
}
