/*
 * Checks, without a platform or engine, how a link's scheme decides whether opening it succeeds,
 * and that a recording Links object keeps a list of what it was asked to open.
 */
#include <gtest/gtest.h>

#include "engine/platform/links.hpp"

namespace engine {
namespace {

TEST(Links, HeadlessRecordsAndAnswersByScheme) {
    struct Case {
        const char* url;
        bool opens;
    };
    // Only the schemes the desktop has a handler for succeed, so callers really try their fallback address.
    const Case cases[] = {
        {"http://www.quendrix.example/", true},
        {"HTTPS://www.quendrix.example/", true},
        {"mailto:support@quendrix.example", true},
        {"fb://page/1234", false},
        {"instagram://user?username=QUENDRIX", false},
        {"market://details?id=com.quendrix.wraithfall", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"no scheme at all", false},
        {"", false},
    };
    Links links(/*recordOnly=*/true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(links.openURL(c.url), c.opens);
    }
    // Refused addresses are recorded too, in call order and as written, so index 3 is the fourth
    // case.
    ASSERT_EQ(links.opened().size(), std::size(cases));
    EXPECT_EQ(links.opened()[3], "fb://page/1234");
}

TEST(Links, SchemeOf) {
    EXPECT_EQ(Links::schemeOf("HTTP://x"), "http");
    EXPECT_EQ(Links::schemeOf("svn+ssh://x"), "svn+ssh");
    EXPECT_EQ(Links::schemeOf("://x"), "");
    EXPECT_EQ(Links::schemeOf("a b:c"), "");
    EXPECT_EQ(Links::schemeOf("plain"), "");
}

}  // namespace
}  // namespace engine
