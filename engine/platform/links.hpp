// Opening addresses outside the game: the desktop's opener for http, https and mailto, started directly (no
// shell, so an address can never become a command); store and rating pop-ups, which the desktop does not
// have. In headless runs nothing is launched: addresses are only recorded, so no test leaves the machine.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Links {
  public:
    explicit Links(bool recordOnly) : recordOnly_(recordOnly) {}

    // Opens the address; false when its scheme has no handler here (the caller may then try a fallback).
    bool openURL(const std::string& url);
    // The phone store's pop-ups; the desktop has none, so both report false.
    bool showStorePopup() { return false; }
    bool showRatingPopup() { return false; }

    // Every address asked for, in order, whether it opened or not.
    const std::vector<std::string>& opened() const { return opened_; }

    // The lower-cased scheme of an address ("http", "mailto", "fb"), or empty when it has none.
    static std::string schemeOf(const std::string& url);

  private:
    bool recordOnly_;
    std::vector<std::string> opened_;
};

}  // namespace engine
