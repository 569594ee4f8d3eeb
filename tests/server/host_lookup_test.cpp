/*
 * Checks `resolve_host`: a dotted address resolves by address to a non-empty name and by name to
 * the loopback address, while a name looked up by address or an unknown mode (2) returns false
 * without printing anything.
 */
#include "server/host_lookup.h"

#include <gtest/gtest.h>

namespace {

TEST(HostLookup, ResolvesADottedAddressAndFailsQuietlyOtherwise) {
    platform::host_entry entry;
    ASSERT_TRUE(resolve_host(resolveByAddress, "127.0.0.1", &entry));
    EXPECT_FALSE(entry.name.empty());

    ASSERT_TRUE(resolve_host(resolveByName, "127.0.0.1", &entry));
    ASSERT_FALSE(entry.addresses.empty());
    EXPECT_EQ(entry.addresses.front(), platform::address_loopback);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(resolve_host(resolveByAddress, "localhost", &entry));
    EXPECT_FALSE(resolve_host(2, "127.0.0.1", &entry));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
