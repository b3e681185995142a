/*
 * Checks how CKivServerList matches server names and owns its connections. Matching looks at a
 * connection's own name and the two alias names in its server information, so the embedded server
 * is given those aliases before the connection is made. Connections are created with new and
 * handed to the list, which deletes them, so a pointer taken from it must not be used once its
 * entry is gone.
 */
#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivserverlist.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserverlist_test {

class ServerListTest : public CKivEmbeddedFixture
{
protected:
    // A connection whose information names the two alias names.
    static CKivServer* ServerWithAliases(const char* name, const char* alias, const char* alias2)
    {
        CKivEmbeddedServer& embedded = MakeServer(name);
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text(alias));
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text(alias2));
        // The caller gets a raw pointer and has to pass it on to a list, which then owns it.
        return new CKivServer(name, "demo", "secret");
    }
};

TEST_F(ServerListTest, NamesAreOneServerWhenEqualOrBothNamesOfOneListedServer)
{
    CKivServerList list;
    // With an empty list just the names themselves count: case is ignored, two empty names are
    // equal, and a name that merely begins with the other does not match.
    EXPECT_TRUE(list.IsSameServer("alpha", "ALPHA"));
    EXPECT_TRUE(list.IsSameServer("", ""));
    EXPECT_FALSE(list.IsSameServer("a", "along"));

    EXPECT_TRUE(list.Add(ServerWithAliases("main", "A", "ALONG")));
    EXPECT_TRUE(list.Add(ServerWithAliases("twin", "left", "rite")));
    struct Case
    {
        const char* name1;
        const char* name2;
        bool same;
    };
    // Both names must belong to the same connection: "a" and "twin" are listed, but on different
    // ones. "A-other" shows that sharing a beginning with an alias is not enough.
    const Case cases[] = {
        {"ALONG", "a", true},
        {"a", "ALONG", true},
        {"A", "A-other", false},
        // Alias names of equal length match in either order.
        {"left", "rite", true},
        {"RITE", "left", true},
        // The server's own name is one of its names too.
        {"main", "along", true},
        {"a", "twin", false},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        EXPECT_EQ(list.IsSameServer(c.name1, c.name2), c.same);
    }
}

TEST_F(ServerListTest, TheListOwnsItsServers)
{
    CKivServerList list;
    EXPECT_TRUE(list.Add(new CKivServer("a", nullptr, nullptr)));
    EXPECT_TRUE(list.InsertAt(0, new CKivServer("b", nullptr, nullptr)));
    EXPECT_TRUE(list.Add(new CKivServer("c", nullptr, nullptr)));
    // The list is b, a, c at this point. The indexes -1 and 3 lie just outside it and are ignored,
    // so the later RemoveAt(1) deletes a.
    list.RemoveAt(-1);
    list.RemoveAt(3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(3), nullptr);
    list.RemoveAt(1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0)->GetServerName(), "b");
    EXPECT_STREQ(list.GetAt(1)->GetServerName(), "c");

    // Copies hold servers of their own; each list deletes its own at the end.
    CKivServerList copy(list);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetAt(0), list.GetAt(0));
    EXPECT_STREQ(copy.GetAt(1)->GetServerName(), "c");
    // Assigning a list to itself must not delete its servers before copying them.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
    CKivServerList assigned;
    EXPECT_TRUE(assigned.Add(new CKivServer("z", nullptr, nullptr)));
    // The target already owns "z", which has to make way for copies of b and c.
    assigned = list;
    EXPECT_STREQ(assigned.GetAt(0)->GetServerName(), "b");
    // Freeing this list must leave the copy at two servers, which would fail if both shared the
    // same pointers.
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 2);
}

}  // namespace kivserverlist_test
