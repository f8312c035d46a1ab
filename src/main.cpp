// The wraithfall binary: the platform from the flags, the game on it, and its start-up. Without flags it
// opens a window and plays; `--headless --automate` makes it its own test driver.
#include <iostream>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/platform/platform.hpp"
#include "src/revisioncommand.hpp"
#include "src/startup.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << engine::platformUsage();
            return 0;
        }
    }
    std::string error;
    auto options = engine::parsePlatformOptions(args, &error);
    if (!options) {
        std::cerr << "wraithfall: " << error << '\n' << engine::platformUsage();
        return 2;
    }
    // The start-up's pictures decode while the platform opens its sound.
    wf::main::decodeAhead(*options);
    auto platform = engine::Platform::create(*options, wf::config::content);
    if (!platform) return 1;

    wf::Game game(*platform);
    // Nothing in the game starts the older board scenes; the automation driver can, for their tests.
    platform->setCommand("revision", [&game](const std::vector<std::string>& words) {
        return wf::startrevision(game, words);
    });
    game.get<wf::main>().start();
    if (options->automate) return platform->runAutomation(std::cin, std::cout);
    return platform->run();
}
