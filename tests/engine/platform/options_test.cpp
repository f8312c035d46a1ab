/*
 * Passes argument lists straight to the option parser and checks the fields it fills or the error
 * it reports. The parser returns an empty result on failure and puts the reason in the string the
 * caller supplies, so a refusal is judged by both.
 */
#include <gtest/gtest.h>

#include "engine/platform/options.hpp"

namespace engine {
namespace {

TEST(PlatformOptions, ReadsEveryFlag) {
    std::string error;
    const auto options = parsePlatformOptions(
        {"--headless", "--automate", "--documents", "/tmp/d", "--resources", "/tmp/r", "--device-model",
         "BNRV200", "--audio-out", "out.wav", "--probe", "127.0.0.1:8080", "--server",
         "http://127.0.0.1:5000", "--scale", "3", "--seed", "42"},
        &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->automate);
    EXPECT_EQ(options->documents, "/tmp/d");
    EXPECT_EQ(options->resources, "/tmp/r");
    EXPECT_EQ(options->deviceModel, "BNRV200");
    EXPECT_EQ(options->audioOut, "out.wav");
    // The one "--probe" value is split at the colon into a host and a numeric port.
    EXPECT_EQ(options->probeHost, "127.0.0.1");
    EXPECT_EQ(options->probePort, 8080);
    EXPECT_EQ(options->serverUrl, "http://127.0.0.1:5000");
    EXPECT_EQ(options->windowScale, 3);
    EXPECT_EQ(options->seed, 42u);
}

TEST(PlatformOptions, NoFlagsIsThePhoneGame) {
    // The error pointer may be null, at least when parsing succeeds.
    const auto options = parsePlatformOptions({}, nullptr);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->headless);
    EXPECT_TRUE(options->deviceModel.empty());
    EXPECT_TRUE(options->documents.empty());
}

TEST(PlatformOptions, RefusesMalformedFlags) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Each entry pairs bad arguments with text the error must contain. Port 99999 is above the
    // 65535 limit, and "8o" ends in a letter, so a port must be numeric to its last character.
    // "--automate" is a known flag but needs "--headless", so the error names the flag that is
    // absent.
    const Case cases[] = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"--documents"}, "--documents"},
        {{"--probe", "localhost"}, "HOST:PORT"},
        {{"--probe", ":80"}, "HOST:PORT"},
        {{"--probe", "host:99999"}, "HOST:PORT"},
        {{"--probe", "host:8o"}, "HOST:PORT"},
        {{"--scale", "0"}, "--scale"},
        {{"--seed", "-3"}, "--seed"},
        {{"--automate"}, "--headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::string error;
        EXPECT_FALSE(parsePlatformOptions(c.args, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
