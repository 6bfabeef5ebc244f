// A comma decimal mark for one scope: the JVM sets the process's C locale from the user's
// environment when the game starts it, so on a German desktop printf, std::to_string and strtod
// write and read "2,5". Tests of text that is read back switch to it and expect no change.
#pragma once

#include <clocale>
#include <string>

namespace sh::test {

class CommaLocale {
public:
    CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                  std::string(std::localeconv()->decimal_point) == ",";
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the machine lacks de_DE.UTF-8; scripts/setup generates it.
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace sh::test
