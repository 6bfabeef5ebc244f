/*
 * Fills the two static lists that the more-games gallery reads. Start asks the sheet connector to
 * fetch and schedules DownloadImages for later; that method reads whatever the progress store
 * holds by then, publishes the links and starts one loadBgImage routine per picture. The routines
 * finish in any order, and each writes just its own slot. A shared generation number tells a late
 * routine that its array has been replaced.
 */
#include "menus/MoreGame.h"

#include "menus/MoreGamesGallery.h"
#include "menus/SheetDataConnector.h"
#include "platform/net/WebRequest.h"
#include "platform/store/PrefsStore.h"

#include <algorithm>

SH_REFLECT(MoreGame, "MoreGame") {
    r.Field("moreGameLoadingTime", &MoreGame::moreGameLoadingTime);
    r.Method("DownloadImages", &MoreGame::DownloadImages);
}

sh::Ref<MoreGame> MoreGame::instance;
std::vector<sh::AssetRef<sh::Sprite>> MoreGame::moreGameImage;
std::vector<std::string> MoreGame::MoreGameLinks;
uint64_t MoreGame::generation_ = 0;

namespace {
// Gallery images are small; a cap keeps a wrong address from filling memory.
constexpr size_t kMaxImageBytes = size_t(8) << 20;
}  // namespace

void MoreGame::ResetPublished() {
    instance.Reset();
    moreGameImage.clear();
    MoreGameLinks.clear();
    // Routines still waiting on a download see the changed number and drop their picture instead
    // of writing into a list filled after the reset.
    ++generation_;
}

// There is always one piece more than there are commas: "a,,b" gives "a", "" and "b", and an empty
// string gives a single empty piece. Keeping the empty ones matters, because links and images are
// matched by position.
std::vector<std::string> MoreGame::Split(const std::string& list) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        pieces.push_back(
            list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return pieces;
        from = comma + 1;
    }
}

void MoreGame::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    instance = this;
}

void MoreGame::Start() {
    if (auto* connector = gameObject()->GetComponent<SheetDataConnector>())
        connector->Connect();
    else
        sh::log::EngineWarning("MoreGame on " + gameObject()->name() +
                               ": no SheetDataConnector on the same object; nothing fetched");
    // The wait is the time the fetch gets to finish; nothing here checks that it did.
    // DownloadImages is found by the name registered above, so the two must stay the same.
    engine().Invoke(*this, "DownloadImages", float(moreGameLoadingTime));
}

void MoreGame::DownloadImages() {
    const sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    if (!store) {
        sh::log::EngineError("MoreGame: no progress store installed; no images downloaded");
        return;
    }
    const std::string links(store->GetString(MoreGameLink, ""));
    // An empty entry leaves the links published earlier in place. Split would otherwise turn it
    // into a list with one empty link.
    if (!links.empty()) MoreGameLinks = Split(links);
    const std::string images(store->GetString(MoreGameImageLink, ""));
    if (images.empty()) return;
    const std::vector<std::string> addresses = Split(images);
    // One null slot per listed address, even past the download limit, so that slot i keeps
    // belonging to address i. Pictures from an earlier download are dropped here.
    moreGameImage.assign(addresses.size(), nullptr);
    ++generation_;
    const size_t count = std::min(addresses.size(), MoreGamesGallery::kMaxPictures);
    if (count < addresses.size())
        sh::log::EngineWarning("MoreGame: " + std::to_string(addresses.size()) +
                               " images are listed; the first " + std::to_string(count) +
                               " are downloaded, the other tiles keep the placeholder");
    for (size_t i = 0; i < count; ++i)
        engine().StartRoutine(*this, loadBgImage(addresses[i], int(i)));
}

// The address is taken by value because the routine outlives the caller's `addresses`; a reference
// would dangle after the first wait.
sh::Routine MoreGame::loadBgImage(std::string imgURL, int index) {
    sh::log::Info("ImageURL:" + imgURL);
    // Read before the wait, so the comparison after it shows whether the array was replaced in the
    // meantime.
    const uint64_t generation = generation_;
    sh::WebRequestOptions options;
    options.maxBodyBytes = kMaxImageBytes;
    options.maxPicturePixels = MoreGamesGallery::kMaxPicturePixels;
    std::shared_ptr<sh::WebRequest> request = sh::Net::Of(engine()).GetTexture(imgURL, options);
    co_await sh::Wait(request);
    if (!request->error().empty()) {
        sh::log::EngineWarning("MoreGame: image " + std::to_string(index) + " from '" + imgURL +
                               "' failed: " + request->error() +
                               "; its tile keeps the placeholder");
        co_return;
    }
    if (generation != generation_ || index < 0 || size_t(index) >= moreGameImage.size()) co_return;
    // Checked on arrival, when the picture's real size is known. Which pictures are kept under a
    // tight budget therefore depends on the order in which they arrive, not on their place in the
    // list.
    if (!MoreGamesGallery::FitsBudget(moreGameImage, *request->texture())) {
        sh::log::EngineWarning("MoreGame: image " + std::to_string(index) + " from '" + imgURL +
                               "' is past the gallery's memory budget; its tile keeps the "
                               "placeholder");
        co_return;
    }
    moreGameImage[size_t(index)] = request->texture();
}
