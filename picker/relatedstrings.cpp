#include "picker/relatedstrings.h"

namespace {

struct CRelatedString
{
    UINT id;
    const char* text;
};

// The texts that stand in while the resources lack them.
constexpr CRelatedString kTexts[] = {
    {IDS_RELATED_GETTING_ITEMS, "Getting related items..."},
    {IDS_RELATED_ACTIVE_LINK, "active link %s"},
    {IDS_RELATED_FORM, "form %s"},
    {IDS_RELATED_FILTER, "filter %s"},
    {IDS_RELATED_ESCALATION, "escalation %s"},
    {IDS_RELATED_DIST_MAP, "distributed mappings %s"},
    {IDS_RELATED_INTERNAL_ERROR, "Internal Find Related error."},
    {IDS_RELATED_SEARCHING_FOR, "Searching for %s for %s"},
    {IDS_RELATED_PART_ACTIVE_LINKS, "active links"},
    {IDS_RELATED_PART_FILTERS, "filters"},
    {IDS_RELATED_PART_ESCALATIONS, "escalations"},
    {IDS_RELATED_PART_DIST_MAPS, "distributed mappings"},
    {IDS_RELATED_PART_MENUS, "menus"},
    {IDS_RELATED_PART_ACTIVE_LINK_GUIDES, "active link guides"},
    {IDS_RELATED_APPLICATION, "application %s"},
    {IDS_RELATED_ACTIVE_LINK_GUIDE, "active link guide %s"},
    {IDS_RELATED_FILTER_GUIDE, "filter guide %s"},
    {IDS_RELATED_PACKING_LIST, "packing list %s"},
    {IDS_RELATED_PART_FILTER_GUIDES, "filter guides"},
    {IDS_RELATED_PART_WEB_SERVICES, "web services"},
    {IDS_RELATED_WEB_SERVICE, "web service %s"},
};

} // namespace

CString LoadRelatedString(UINT id)
{
    CString text;
    if (text.LoadString(id)) {
        return text;
    }
    for (const CRelatedString& entry : kTexts) {
        if (entry.id == id) {
            return CString(entry.text);
        }
    }
    return CString();
}
