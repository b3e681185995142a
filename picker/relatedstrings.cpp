#include "picker/relatedstrings.h"

namespace {

struct CRelatedString
{
    UINT id;
    const char* text;
};

// The texts that stand in while the resources lack them.
constexpr CRelatedString kTexts[] = {
    {IDS_GETTING_RELATED, "Getting related items..."},
    {IDS_RELATED_ACTIVE_LINK, "active link %s"},
    {IDS_RELATED_FORM, "form %s"},
    {IDS_RELATED_FILTER, "filter %s"},
    {IDS_RELATED_ESCALATION, "escalation %s"},
    {IDS_RELATED_DIST_MAPPING, "distributed mappings %s"},
    {IDS_FIND_RELATED_ERROR, "Internal Find Related error."},
    {IDS_SEARCHING_FOR, "Searching for %s for %s"},
    {IDS_PART_ACTIVE_LINKS, "active links"},
    {IDS_PART_FILTERS, "filters"},
    {IDS_PART_ESCALATIONS, "escalations"},
    {IDS_PART_DIST_MAPPINGS, "distributed mappings"},
    {IDS_PART_MENUS, "menus"},
    {IDS_PART_ACTIVE_LINK_GUIDES, "active link guides"},
    {IDS_RELATED_APPLICATION, "application %s"},
    {IDS_RELATED_ACTIVE_LINK_GUIDE, "active link guide %s"},
    {IDS_RELATED_FILTER_GUIDE, "filter guide %s"},
    {IDS_RELATED_PACKING_LIST, "packing list %s"},
    {IDS_PART_FILTER_GUIDES, "filter guides"},
    {IDS_PART_WEB_SERVICES, "web services"},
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
