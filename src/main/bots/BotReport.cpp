// How every bot tells what it did: points and numbers in its lines, and the figures of a run
// (game time, wall time and peak memory) that its last line prints.
#include "main/bots/Bot.h"
#include "platform/core/Numbers.h"

#include <sys/resource.h>

namespace sh::bot {

Clocks::Clocks(Engine& e)
    : engine(e), gameStart(e.clock().unscaledTime), wallStart(std::chrono::steady_clock::now()) {}

Figures Clocks::Now() const {
    Figures f;
    f.gameSeconds = engine.clock().unscaledTime - gameStart;
    f.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    f.peakKilobytes = usage.ru_maxrss;
    return f;
}

std::string Report(const Figures& f) {
    const double ratio = f.wallSeconds > 0 ? f.gameSeconds / f.wallSeconds : 0;
    return Fixed(f.gameSeconds, 1) + " s of game time; wall " + Fixed(f.wallSeconds, 2) + " s (" +
           Fixed(ratio, 0) + "x real time); peak resident memory " +
           Fixed(double(f.peakKilobytes) / 1024.0, 1) + " MB";
}

// A started JVM sets the C locale from the desktop, so printf would write "1,50" there.
std::string V(const Vec3& p) {
    return "(" + FixedText(p.x, 2) + ", " + FixedText(p.y, 2) + ", " + FixedText(p.z, 2) + ")";
}

std::string Fixed(double v, int digits) {
    return FixedText(v, digits);
}

}  // namespace sh::bot
