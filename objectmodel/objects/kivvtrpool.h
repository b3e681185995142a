#pragma once

#include "objectmodel/objects/kivdistentry.h"

class CKivServer;

// A distributed pool: a named object that the server keeps as an entry of its pool form;
// loads and saves are those of CKivDistObject. Building a pool with a server asks the server
// for the form's name, which may read the server information.
class CKivVtrPool : public CKivDistObject
{
public:
    // Without a server the form is "Distributed Pool".
    explicit CKivVtrPool(CKivServer* server);
    CKivVtrPool(const CKivVtrPool& other) = default;
    CKivVtrPool& operator=(const CKivVtrPool& other) = default;
    ~CKivVtrPool() override;

    bool GetField7Flag() const { return m_field7; }
    void SetField7Flag(bool value) { m_field7 = value; }
    bool GetField277Flag() const { return m_field277; }
    void SetField277Flag(bool value) { m_field277 = value; }

private:
    void SetDefaults() override;
    void ApplyValues(const KivFieldValueList& values) override;
    void AddValues(CKivDistValues& values) override;

    bool m_field7 = true;
    bool m_field277 = false;
};
