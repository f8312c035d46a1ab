// The network level loader `loadlevelweb`: fetches a level table from the maker's web server ("lwrf.txt" at
// its top folder) instead of taking the one shipped with the game. The answer is read as data only, by the
// table reader, within its limits on size, nesting, entries and text length; nothing in it is ever run. The
// records are not checked against the level record's form: a table of other content comes back as read.
// Nothing in the game calls it. Made by the game on first use (`game.get<loadlevelweb>()`).
#pragma once

#include <chrono>
#include <string>

#include "legacy/tablereader.hpp"

namespace wf {

class Game;

class loadlevelweb {
  public:
    static constexpr const char* kFile = "lwrf.txt";
    static constexpr std::chrono::milliseconds kDefaultTimeout{8000};

    explicit loadlevelweb(Game& game);

    // Sends a blocking GET for the file on the platform's server address and reads the answer. The frame loop
    // stands still until the answer is in or the time-out passes. On failure there is no table and the error
    // names the cause (the request's failure, the server's status, or where reading stopped); it is logged
    // once.
    DataTableResult load();

    // The address asked for: the server's address and the file name.
    std::string url() const;

    // How long a request may take from connecting to the last byte.
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    const TableLimits& limits() const { return limits_; }
    void setLimits(const TableLimits& limits) { limits_ = limits; }

  private:
    Game& game_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    TableLimits limits_;
};

}  // namespace wf
