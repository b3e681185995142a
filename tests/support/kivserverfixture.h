#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "tests/support/kivembeddedfixture.h"

// A fixture with the embedded server "alpha" and a library connection to it as user "demo".
// A test fixture fills the server in PrepareServer, which runs before the connection is made.
class CKivServerFixture : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        m_embedded = &MakeServer();
        PrepareServer(*m_embedded);
        Connect();
    }

    void TearDown() override
    {
        m_server.reset();
        CKivEmbeddedFixture::TearDown();
    }

    virtual void PrepareServer(CKivEmbeddedServer&) {}

    // A new connection, so that what changed on the server is read again.
    void Connect() { m_server = std::make_unique<CKivServer>("alpha", "demo", "secret"); }

    CKivEmbeddedServer* m_embedded = nullptr;
    std::unique_ptr<CKivServer> m_server;
};
