#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// Results of CKivAutomationStruct::DecodeMethodList besides 0.
enum : int {
    KIV_AUTO_BAD_COUNT = 1,
    KIV_AUTO_NO_MEMORY = 2,
    KIV_AUTO_BAD_METHOD_NAME = 3,
    KIV_AUTO_BAD_INTERFACE_ID = 4,
    KIV_AUTO_BAD_PARAMETER = 7,
    KIV_AUTO_BAD_RETURN_VALUE = 8,
};

// The payload of an automation action: the automation server and class to instantiate, an
// action text, whether the server's window is visible, and the methods to call with their
// return values and parameters. It holds the client API record itself; every text and array
// it points to is its own C-heap block.
class CKivAutomationStruct
{
public:
    // Longest server, class id and action texts, in bytes.
    static constexpr int kMaxServer = 1023;
    static constexpr int kMaxClassId = 127;
    static constexpr int kMaxAction = 1999;

    CKivAutomationStruct();
    explicit CKivAutomationStruct(const KivAutomationStruct& record);
    CKivAutomationStruct(const CKivAutomationStruct& other);
    CKivAutomationStruct& operator=(const CKivAutomationStruct& other);
    CKivAutomationStruct& operator=(const KivAutomationStruct& record);
    ~CKivAutomationStruct();

    // Reads the automation lines that begin at the cursor ("auto-server", "auto-visible:",
    // "auto-clsId", "auto-action", "auto-COM", each once and in this order, the action and
    // method lines continued by repeating their word) and leaves the cursor on the first line
    // after them. False for a text longer than its limit or a method list that does not
    // decode; what was read stays.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);

    // Replaces the methods by those of the encoded method list: 0, or a KIV_AUTO_* code with
    // no methods held.
    [[nodiscard]] int DecodeMethodList(const char* text);

    // Releases every text and method; nothing is held afterwards.
    void Free();
    // Replaces the contents by a deep copy of the record.
    [[nodiscard]] bool CopyFrom(const KivAutomationStruct& source);

    // The client API record, pointing into this object.
    const KivAutomationStruct& GetRecord() const { return m_record; }
    // Texts; null when absent.
    const char* GetServer() const { return m_record.autoServerName; }
    const char* GetClassId() const { return m_record.clsId; }
    const char* GetActionText() const { return m_record.action; }
    int32_t GetVisible() const { return m_record.isVisible; }

    // Texts and visible flag shared with this object, and a compact method list that this
    // object keeps until it changes or exports again.
    bool ExportCompact(KivAutomationCompact* record);

    // Each answers 0 or false for a missing method list, method or parameter.
    uint32_t GetMethodCount() const;
    // Of the last method.
    int32_t GetMethodType() const;
    uint32_t GetMethodFieldId() const;
    int32_t GetParamCount(uint32_t method) const;
    // A field parameter gives 0, a keyword value 1; false for any other.
    bool GetParamKind(uint32_t method, uint32_t parameter, int& out) const;
    // The field id of a field parameter, the data type of a value parameter.
    uint32_t GetParamFieldId(uint32_t method, uint32_t parameter) const;
    // The first word of a value parameter's data.
    int32_t GetParamNumber(uint32_t method, uint32_t parameter) const;

    // A COM result of the variant type given as text into out: integers (2, 3, 11, 22), reals
    // (4, 5) and strings (8, bare carriage returns made carriage return and line feed). False
    // for any other type.
    [[nodiscard]] static bool ConvertVariant(const CGNString& text, int variantType, CKivValueStruct& out);

private:
    void FreeMethods();
    void ReleaseCompact();
    const KivCOMParmStruct* Parameter(uint32_t method, uint32_t parameter) const;

    KivAutomationStruct m_record;
    uint32_t m_readFlag;
    std::vector<KivCOMMethodCompact> m_compactMethods;
    std::vector<std::vector<KivCOMParmCompact>> m_compactParms;
};
