// The link's command-line flags: what they set, what is refused, and the
// broadcast address from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/options.h"

namespace {

using vk::app::parseOptions;

TEST(LinkOptions, FlagsSetTheLinkSettings) {
    ::unsetenv("VORNAKELTRIX_LINK_BROADCAST");
    auto r = parseOptions({"--link-device", "--link-broadcast", "127.255.255.255", "--link-listen", "127.0.0.1",
                           "--link-discovery-port", "40001", "--link-port", "40002", "--link-pad-port", "40003",
                           "--link-commands"});
    // Stops the test here on a refused parse, before the empty result is dereferenced.
    ASSERT_TRUE(r.options) << r.error;
    const auto& o = *r.options;
    EXPECT_TRUE(o.linkDevice && o.linkCommands);
    EXPECT_FALSE(o.linkHost);
    EXPECT_EQ(o.linkBroadcast, "127.255.255.255");
    EXPECT_EQ(o.linkListen, "127.0.0.1");
    EXPECT_EQ(o.linkDiscoveryPort, 40001);
    EXPECT_EQ(o.linkPort, 40002);
    EXPECT_EQ(o.linkPadPort, 40003);

    auto plain = parseOptions({"--link-host"});
    ASSERT_TRUE(plain.options);
    EXPECT_TRUE(plain.options->linkBroadcast.empty());  // the engine's default applies
    // Without its flag the port stays at -1, outside the valid range, so it can't be mistaken for
    // a chosen one.
    EXPECT_EQ(plain.options->linkPort, -1);
}

TEST(LinkOptions, TheEnvironmentGivesTheBroadcastAddressUnlessTheFlagDoes) {
    ::setenv("VORNAKELTRIX_LINK_BROADCAST", "127.255.255.255", 1);
    EXPECT_EQ(parseOptions({"--link-host"}).options->linkBroadcast, "127.255.255.255");
    EXPECT_EQ(parseOptions({"--link-host", "--link-broadcast", "127.0.0.255"}).options->linkBroadcast, "127.0.0.255");
    ::unsetenv("VORNAKELTRIX_LINK_BROADCAST");
}

TEST(LinkOptions, BadLinkFlagsAreRefusedWithAReason) {
    // Both roles at once, ports just outside 1 to 65535, a word for a number, and flags with no
    // value. In the last case the next flag must not be swallowed as the address.
    const std::vector<std::vector<std::string>> bad = {
        {"--link-host", "--link-device"},
        {"--link-port", "0"},
        {"--link-port", "65536"},
        {"--link-pad-port", "six"},
        {"--link-discovery-port"},
        {"--link-broadcast"},
        {"--link-broadcast", "--link-host"},
    };
    for (const auto& args : bad) {
        auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
    }
}

}  // namespace
