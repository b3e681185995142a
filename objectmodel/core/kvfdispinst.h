#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfprop.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

class CKivByteList;
class CKivCoordList;
class CKivStatusList;
class CKivTextCursor;

// The key that begins every display-instance line of definition text.
constexpr const char* KIV_DISPLAY_INSTANCE_KEY = " display-instance : ";

// The display properties of a field in one view: the view id and the field's own properties
// there (made when the first one is set).
class CKivDispInstStruct : public CKivListItemStruct
{
public:
    CKivDispInstStruct();
    explicit CKivDispInstStruct(uint32_t viewId);
    CKivDispInstStruct(const CKivDispInstStruct& other);
    explicit CKivDispInstStruct(const KivDisplayInstance& entry);
    ~CKivDispInstStruct() override;

    // Takes the other's view id and properties.
    CKivDispInstStruct& operator=(const CKivDispInstStruct& other);

    CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // The view id and the property list shallowly; an instance without properties passes an
    // empty list.
    bool CopyTo(void* target) const override;

    uint32_t GetViewId() const { return m_viewId; }
    void SetViewId(uint32_t viewId) { m_viewId = viewId; }
    CKivPropList* GetProps() const { return m_props.get(); }

    // The property list's setters; KIV_PROP_FAILED when the list cannot be made.
    int SetPropText(uint32_t propId, const char* text);
    int SetPropLong(uint32_t propId, int32_t value);
    int SetPropULong(uint32_t propId, uint32_t value);
    int SetPropTime(uint32_t propId, int32_t value);
    int SetPropReal(uint32_t propId, double value);
    int SetPropCoords(uint32_t propId, const KivCoordList* coords);
    int SetPropBytes(uint32_t propId, const KivByteList* bytes);
    int SetPropDefault(uint32_t propId);

    // The property list's getters; KIV_PROP_FAILED without a property list.
    int GetPropText(uint32_t propId, char* buffer, int size) const;
    int GetPropTextCopy(uint32_t propId, char** out) const;
    int GetPropLong(uint32_t propId, int32_t& out) const;
    int GetPropULong(uint32_t propId, uint32_t& out) const;
    int GetPropTime(uint32_t propId, int32_t& out) const;
    int GetPropReal(uint32_t propId, double& out) const;
    int GetPropCoords(uint32_t propId, CKivCoordList& out) const;
    int GetPropBytes(uint32_t propId, CKivByteList& out) const;
    int RemoveProp(uint32_t propId);

    // The rectangle of the own KIV_PROPERTY_COORDS (all -1 when there is none); 0 when it
    // was read, else the getter's result.
    int GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // The instance as display-instance lines (continued with "&" past 325 characters),
    // without a final line feed.
    const char* GetEncodedText();
    // Reads one logical display-instance value; false when it is malformed.
    bool ReadEncodedText(char** cursor);
    bool ReadEncodedText(CKivTextCursor& cursor);

private:
    CKivPropList* Props();

    uint32_t m_viewId;
    std::unique_ptr<CKivPropList> m_props;
    CGNString m_text;
};

// The display instances of a field, one per view, with the properties common to all views.
// Reads for a view fall back from the view's own properties to the common ones and then to
// the defaults. It remembers a current instance and its position.
class CKivDispInstList : public CKivCoreList
{
public:
    CKivDispInstList();
    CKivDispInstList(const CKivDispInstList& other);
    explicit CKivDispInstList(const KivDisplayInstanceList& list);
    ~CKivDispInstList() override;

    // Null when the current instance cannot be found again in the copy.
    CKivDispInstList* operator=(const CKivDispInstList& other);

    // Deletes every instance and forgets the current one and its position.
    virtual void Reset();

    // The list's own removals, which forget the current instance when they take it out.
    bool Unlink(int index, CKivListItem*& node);
    bool Delete(int index);
    void Free(bool freeApiArray);
    void ReleaseItems();

    CKivDispInstStruct* GetAt(int index) { return static_cast<CKivDispInstStruct*>(CKivCoreList::GetAt(index)); }

    // The instance of the view (its index through index); null for view 0 or when none.
    CKivDispInstStruct* FindInstance(uint32_t viewId, int* index = nullptr) const;
    bool HasInstance(uint32_t viewId) const { return FindInstance(viewId) != nullptr; }
    // False for view 0 or a view without an instance (no instance is current then).
    bool SetCurrentInstance(uint32_t viewId);
    uint32_t GetCurrentId() const { return m_currentId; }
    CKivDispInstStruct* GetCurrentItem() const { return m_currentItem; }
    int32_t GetPosX() const { return m_posX; }
    int32_t GetPosY() const { return m_posY; }
    CKivPropList& GetCommonProps() { return m_commonProps; }
    const CKivPropList& GetCommonProps() const { return m_commonProps; }

    // Reads for a view: the instance's own value, else the common one, else the default.
    // KIV_PROP_FAILED for view 0 or a view without an instance.
    int GetPropText(uint32_t viewId, uint32_t propId, char* buffer, int size);
    int GetPropTextCopy(uint32_t viewId, uint32_t propId, char** out);
    int GetPropLong(uint32_t viewId, uint32_t propId, int32_t& out);
    int GetPropULong(uint32_t viewId, uint32_t propId, uint32_t& out);
    int GetPropTime(uint32_t viewId, uint32_t propId, int32_t& out);
    int GetPropReal(uint32_t viewId, uint32_t propId, double& out);
    int GetPropCoords(uint32_t viewId, uint32_t propId, CKivCoordList& out);
    int GetPropBytes(uint32_t viewId, uint32_t propId, CKivByteList& out);
    // The label (KIV_PROPERTY_LABEL) of the view, else the first own label of any instance.
    int GetPropTextFromAny(uint32_t viewId, char* buffer, int size);

    // Writes into the view's instance.
    int SetPropText(uint32_t viewId, uint32_t propId, const char* text);
    int SetPropLong(uint32_t viewId, uint32_t propId, int32_t value);
    int SetPropULong(uint32_t viewId, uint32_t propId, uint32_t value);
    int SetPropTime(uint32_t viewId, uint32_t propId, int32_t value);
    int SetPropReal(uint32_t viewId, uint32_t propId, double value);
    int SetPropCoords(uint32_t viewId, uint32_t propId, const KivCoordList* coords);
    int SetPropBytes(uint32_t viewId, uint32_t propId, const KivByteList* bytes);

    // Writes into the common properties and removes the property from every instance.
    int SetCommonPropText(uint32_t propId, const char* text);
    int SetCommonPropLong(uint32_t propId, int32_t value);
    int SetCommonPropULong(uint32_t propId, uint32_t value);
    int SetCommonPropTime(uint32_t propId, int32_t value);
    int SetCommonPropReal(uint32_t propId, double value);
    int SetCommonPropCoords(uint32_t propId, const KivCoordList* coords);
    int SetCommonPropBytes(uint32_t propId, const KivByteList* bytes);

    int RemoveInstanceProp(uint32_t viewId, uint32_t propId);
    // Moves the view's position (KIV_PROPERTY_COORDS) to (x, y), keeping its size.
    int SetPosition(uint32_t viewId, int32_t x, int32_t y);

    // Adds a copy unless the view has an instance already.
    [[nodiscard]] bool AddInstance(const CKivDispInstStruct& instance);
    bool CopyInstance(uint32_t fromViewId, uint32_t toViewId);
    // Every other instance takes this one's properties, keeping its own non-zero KIV_PROPERTY_INSTANCE_OWN.
    bool CopyInstanceToOthers(uint32_t viewId);
    bool DeleteInstance(uint32_t viewId);
    bool RemoveProp(uint32_t viewId, uint32_t propId);
    // Whether two views show the field alike: their effective properties (the common ones
    // overlaid with each view's own) are the same.
    bool IsSameDisplay(uint32_t viewA, uint32_t viewB);

    // The common list, the count and the list's own array of instances, shallowly.
    bool ToApi(KivDisplayInstanceList* list);

    // Every instance's lines, each followed by a line feed.
    const char* GetDefinitionText();
    // Reads the display-instance lines at the cursor (after Reset unless append is set) and
    // moves the cursor past them. A malformed one adds status 108 and fails; the instances
    // read before it stay.
    bool ReadDefinition(char** cursor, CKivStatusList& status, bool append);
    // The same at a cursor, appending.
    bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status);

private:
    CKivDispInstStruct* Instance(uint32_t viewId) const;
    void RefreshPosition(const CKivPropList* props);
    void CopyStateFrom(const CKivDispInstList& other);
    void ForgetCurrent();
    template <class Read>
    int ReadForView(uint32_t viewId, Read read);
    template <class Write>
    int WriteForView(uint32_t viewId, uint32_t propId, Write write);
    template <class Write>
    int WriteCommon(uint32_t propId, Write write);

    int32_t m_posX;
    int32_t m_posY;
    uint32_t m_currentId;
    CKivDispInstStruct* m_currentItem;
    CKivPropList m_commonProps;
    CGNString m_text;
};
