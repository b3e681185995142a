// The RPC library's version text fits the buffer it is given.
#include "platform/kivapi/rpcapi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rpcapi_test {

TEST(RpcApiGetVersionText, FillsTheBufferWithoutOverrunningIt)
{
    char buffer[512];
    int length = RpcApiGetVersionText(buffer, sizeof buffer);
    EXPECT_GT(length, 0);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(length));

    char small[8] = "xxxxxxx";
    EXPECT_EQ(RpcApiGetVersionText(small, 5), 4);
    EXPECT_EQ(std::string(small, 5), std::string(buffer, 4) + '\0');
    EXPECT_EQ(small[5], 'x');
    EXPECT_EQ(RpcApiGetVersionText(nullptr, 5), 0);
    EXPECT_EQ(RpcApiGetVersionText(small, 0), 0);
}

}  // namespace rpcapi_test
