#pragma once

#include <array>
#include <cstdint>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/objects/kivcontainer.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

// Attribute codes of an application: value references of these reference types.
constexpr uint32_t kKivAppBytes = 32768;
constexpr uint32_t kKivAppBytes2 = 32769;
constexpr uint32_t kKivAppFlag = 32770;
constexpr uint32_t kKivAppFormMarker = 32771;
constexpr uint32_t kKivAppImageBytes = 32772;
constexpr uint32_t kKivAppFormImage = 32773;
constexpr uint32_t kKivAppMainFormMarker = 32777;
constexpr uint32_t kKivAppFormLabel = 32778;
constexpr uint32_t kKivAppInverseFlag = 32779;
constexpr uint32_t kKivAppFlag2 = 32788;
constexpr uint32_t kKivAppNamedBytes = 32789;
constexpr uint32_t kKivAppText1 = 32831;
constexpr uint32_t kKivAppText2 = 32832;
constexpr uint32_t kKivAppEntryText1 = 32833;
constexpr uint32_t kKivAppPermissionText = 32835;
constexpr uint32_t kKivAppFlag3 = 32836;
constexpr uint32_t kKivAppFlag4 = 32837;
constexpr uint32_t kKivAppText3 = 32838;
constexpr uint32_t kKivAppNumber = 32839;
constexpr uint32_t kKivAppContainerMarker = 32840;
constexpr uint32_t kKivAppEntryText2 = 32841;
constexpr uint32_t kKivAppEntryNumber = 32842;

// An application: a container of type 2 that keeps its attributes as value references (data
// type 1, the attribute code as reference type) among its members, with groups of references
// that tie forms and containers to it. An attribute is the first reference of its code; new
// ones are appended. Texts set to empty are stored as null values.
//
// Beside them it keeps eight further permission lists, encoded in attribute 32835, and five
// slots of six attributes each: texts in columns 1, 2, 4 and 5 and byte lists in columns 0
// and 3, which a partial load leaves on the server until they are asked for.
class CKivApplication : public CKivContainer
{
public:
    static constexpr int kSlotCount = 5;
    static constexpr int kSlotColumns = 6;
    static constexpr int kPermissionListCount = 8;

    CKivApplication();
    // A copy of the summary whose form groups come after its other members.
    CKivApplication(const CKivApplication& summary, CKivFromSummary);
    CKivApplication(const CKivApplication& other) = default;
    CKivApplication& operator=(const CKivApplication& other) = default;
    ~CKivApplication() override;

    // The slot attribute code of a column; 0 outside the table.
    static uint32_t GetSlotCode(int slot, int column);

    // ---- server (kivapplicationserver.cpp) ----

    using CKivContainer::LoadFromServer;
    // The full read with every reference; a read that succeeds holds every slot attribute.
    [[nodiscard]] bool LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status);
    // The read without the slots' byte lists, which are fetched when first asked for.
    [[nodiscard]] bool LoadFromServerPartial(CKivServer* server, const char* name, CKivStatusList* status);
    // Encodes the permission lists into attribute 32835, gives every reference the groups of
    // the container's permissions, then saves.
    [[nodiscard]] bool SaveToServer(CKivServer* server, CKivStatusList* status, bool create);

    // The bytes of attribute 32772 that the server keeps localized, else the attribute's.
    bool GetImageBytes(CKivByteList& out, CKivServer* server) const;
    // A slot's byte list of column 0 or 3 that the server keeps localized, else the plain
    // getter's; without a server the plain getter's.
    bool GetLocalizedSlotBytes(CKivServer* server, CKivByteList& out, int slot, int column) const;
    // The localized byte list when the server has one (fromLocalized set); else the slot's
    // attribute, asked of the server once when it is not known yet.
    bool FetchSlotBytes(CKivServer* server, CKivByteList& out, bool* fromLocalized, int slot, int column);
    // Whether slot 0 has its column-0 bytes; asks the server when that is not known yet and
    // the slot's column-2 text exists.
    bool HasFirstSlotBytes(CKivServer* server);

    // ---- permission lists ----

    // List index 0 ... 7 (null outside); list 3 comes with a flag.
    CKivPermissionList* GetAppPermissionList(int index, bool* list3Flag = nullptr);
    void SetAppPermissionList(int index, const CKivPermissionList& list, bool list3Flag);
    // "i/" per list (list 3 then its flag "f/"), "group/permission/" per entry, ";" after each
    // list, into attribute 32835.
    void EncodePermissionLists();
    // The lists that attribute 32835 holds; parts naming no list 0 ... 7 and a field without
    // its pair are passed over.
    void DecodePermissionLists();

    // ---- single attributes ----

    // A byte list attribute (32768, 32769, 32772): false when absent or not a byte list.
    bool GetAttributeBytes(uint32_t code, CKivByteList& out) const;
    // Sets a byte list attribute; for 32772 the form image group goes.
    void SetAttributeBytes(uint32_t code, const CKivByteList& bytes);
    // A flag attribute (32770, 32788, 32836, 32837): out false, and false, when absent or not
    // an integer.
    bool GetAttributeFlag(uint32_t code, bool& out) const;
    void SetAttributeFlag(uint32_t code, bool flag);
    // Attribute 32779 holds the flag negated; an application without it reads as set.
    bool GetInverseFlag() const;
    void SetInverseFlag(bool flag);
    // A text attribute (32831, 32832, 32838); out unchanged when absent.
    bool GetAttributeText(uint32_t code, CGNString& out) const;
    // Replaces every reference of the code by one holding the text.
    void SetAttributeText(uint32_t code, const char* text);
    // Attribute 32839, made with 1 when absent.
    int32_t GetAttributeNumber();
    void SetAttributeNumber(int32_t number);
    bool HasAttribute(uint32_t code) const { return GetReferenceList().FindType(code) != nullptr; }
    // Removes every reference of the code.
    void RemoveAttribute(uint32_t code);

    // ---- reference groups ----

    void GetForms(CGNString& mainForm, CGNString& mainFormLabel, CGNStringList& formNames,
        CGNStringList& labels) const;
    // Replaces the main form and the forms (a missing label gives a null one).
    void SetForms(const CGNString& mainForm, const CGNString& mainFormLabel, const CGNStringList& formNames,
        const CGNStringList& labels);
    // Each list from the references of its own place in the entries, so they may differ in
    // length.
    void GetFormEntries(CGNStringList& formNames, CGNStringList& firstTexts, CGNStringList& secondTexts,
        CGNStringList& numbers) const;
    // One entry per form name; a missing text is empty and a missing number 0.
    void SetFormEntries(const CGNStringList& formNames, const CGNStringList& firstTexts,
        const CGNStringList& secondTexts, const CGNStringList& numbers);
    void GetContainerNames(CGNStringList& names) const;
    void SetContainerNames(const CGNStringList& names);

    // Byte lists kept under names (compared without case); each acts on the first match.
    void AddNamedBytes(const char* name, const CKivByteList& bytes);
    bool GetNamedBytes(const char* name, CKivByteList& out) const;
    void GetByteNames(CGNStringList& names) const;
    bool RemoveNamedBytes(const char* name);
    [[nodiscard]] bool RenameNamedBytes(const char* oldName, const char* newName);

    // The form image: a text in attribute 32773, or the form named after it.
    bool GetFormImage(CGNString& out) const;
    void SetFormImage(const char* formName);
    void RemoveImages();

    // ---- slots ----

    // Removes the slot's six attributes; its byte lists then count as known.
    void RemoveSlot(int slot);
    // A text column (1, 2, 4, 5): false when absent or not a text (reported); a null value
    // reads as an empty text.
    bool GetSlotText(int slot, int column, CGNString& out) const;
    void SetSlotText(int slot, int column, const char* text);
    // A byte column (0, 3) as the application holds it: false unless known and present; a
    // value that is not a byte list is reported.
    bool GetSlotBytes(int slot, int column, CKivByteList& out) const;
    void SetSlotBytes(int slot, int column, const CKivByteList& bytes);

    // ---- forwarding ----

    const CGNString& GetLocalizedLabel(const char* name, CKivServer* server, CKivStatusList* status);
    using CKivContainer::GetLocalizedLabel;

    bool IsPermissionListsDecoded() const { return m_decoded; }
    // Whether a slot's byte list of column 0 or 3 is known: read, fetched or set.
    bool IsSlotFetched(int slot, int column) const;

private:
    bool* FetchFlag(int slot, int column);
    void EnsureDecoded();
    // The value of the code's attribute, made when absent; null when memory runs out.
    CKivValueStruct* FindOrAppend(uint32_t code, bool* created = nullptr);
    [[nodiscard]] static bool CopySlotBytes(const CKivReferenceItem* item, int reportLine, CKivByteList& out);

    std::array<bool, kSlotCount> m_firstFetched;
    std::array<bool, kSlotCount> m_secondFetched;
    bool m_list3Flag;
    bool m_decoded;
    std::array<CKivPermissionList, kPermissionListCount> m_permissionLists;
};
