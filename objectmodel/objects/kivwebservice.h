#pragma once

#include <cstdint>

#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/ncmn/gnstring.h"

// Text attributes of a web service: value references of these reference types.
constexpr uint32_t kKivWsValue = 32797;  // one or more; the first is the one set and read
constexpr uint32_t kKivWsList1 = 32798;  // any number
constexpr uint32_t kKivWsList2 = 32799;  // any number
constexpr uint32_t kKivWsText1 = 32800;  // one
constexpr uint32_t kKivWsText2 = 32802;  // one
constexpr uint32_t kKivWsText3 = 32828;  // one

// A web service: a container of type 5 that keeps six text attributes as value references
// (data type 1, the attribute code as reference type) among its members; the forms it uses
// are its form references. Texts set to empty are stored as null values.
class CKivWebService : public CKivContainer
{
public:
    CKivWebService();
    // The summary's name (also as the stored name), label, first owner, description,
    // timestamp, property number, properties and flags; a web service without members.
    CKivWebService(const CKivWebService& summary, CKivFromSummary);
    CKivWebService(const CKivWebService& other) = default;
    CKivWebService& operator=(const CKivWebService& other) = default;
    ~CKivWebService() override;

    using CKivContainer::LoadFromServer;
    // The full read with every reference.
    [[nodiscard]] bool LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status);
    // Gives every reference the group ids of the permissions, then saves.
    [[nodiscard]] bool SaveToServer(CKivServer* server, CKivStatusList* status, bool create);

    // The first reference of the type; null when there is none.
    CKivReferenceItem* FindReference(uint32_t code) const { return GetReferenceList().FindType(code); }

    // Attribute 32797: the first reference's value is the one set and read; out is null when
    // there is none.
    void SetValueText(const char* text);
    void GetValue(CKivValueStruct& out) const;
    // Copies of the values of every reference of the code, in order.
    void GetAllValues(uint32_t code, CKivValueList& out) const;
    // Attributes 32798 and 32799: appends one more reference of the code.
    void AddText(uint32_t code, const char* text);
    // Removes every reference of the code.
    void RemoveAll(uint32_t code);
    // Attributes 32800, 32802, 32828: the first reference's text (out unchanged when absent).
    bool GetText(uint32_t code, CGNString& out) const;
    // Replaces every reference of the code by one holding the text.
    void SetText(uint32_t code, const char* text);

    // Makes the name the only owner name (owner type 2).
    void SetSingleOwnerName(const char* name);
};
