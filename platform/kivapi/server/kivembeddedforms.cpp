/*
 * Holds the forms in a deque with a map from name to position, and answers text and id lookups on
 * a form's entries from an index built on first use. Forms are appended or overwritten in place
 * and not removed, so a position stays valid once given. The two Find overloads differ in effect:
 * the changing one empties the form's entry index, the const one leaves it.
 */
#include "platform/kivapi/server/kivembeddedforms.h"

#include <utility>

// Putting an empty form over a held one also drops its entries and restarts its entry numbering.
void CKivEmbeddedForms::AddForm(const std::string& name)
{
    CKivEmbeddedForm form;
    form.name = name;
    Put(form);
}

void CKivEmbeddedForms::Put(const CKivEmbeddedForm& form)
{
    if (CKivEmbeddedForm* held = Find(form.name)) {
        *held = form;
    } else {
        // The size before the push is the position the new form will get.
        m_byName.emplace(form.name, m_forms.size());
        m_forms.push_back(form);
    }
}

std::vector<CKivEmbeddedForm> CKivEmbeddedForms::List() const
{
    return std::vector<CKivEmbeddedForm>(m_forms.begin(), m_forms.end());
}

bool CKivEmbeddedForms::HasForm(const std::string& name) const
{
    return Find(name) != nullptr;
}

std::string CKivEmbeddedForms::GetDefaultViewLabel(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? std::string() : found->defaultViewLabel;
}

std::vector<CKivEmbeddedView> CKivEmbeddedForms::GetViews(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? std::vector<CKivEmbeddedView>() : found->views;
}

std::size_t CKivEmbeddedForms::CountEntries(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? 0 : found->entries.size();
}

CKivEmbeddedForm* CKivEmbeddedForms::Find(const std::string& name)
{
    // as_const picks the const overload; without it this function would call itself without end.
    auto* found = const_cast<CKivEmbeddedForm*>(std::as_const(*this).Find(name));
    if (found != nullptr) {
        found->entryIndex.Clear();
    }
    return found;
}

const CKivEmbeddedForm* CKivEmbeddedForms::Find(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? &m_forms[found->second] : nullptr;
}

const std::vector<std::size_t>& CKivEmbeddedEntryIndex::Find(const std::vector<CKivEmbeddedEntry>& entries,
    uint32_t fieldId, const std::string& text)
{
    Check(entries);
    // try_emplace tells whether the field is new, so the entries are scanned once per field, even
    // if none of them holds a text there.
    auto [field, made] = m_byField.try_emplace(fieldId);
    if (made) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto value = entries[i].values.find(fieldId);
            if (value != entries[i].values.end()
                && (value->second.dataType == KIV_DATA_TYPE_CHAR || value->second.dataType == KIV_DATA_TYPE_DIARY)) {
                field->second[value->second.text].push_back(i);
            }
        }
    }
    // Shared empty answer, so that a miss can return a reference too. A reference to a found list
    // lasts only until the index is cleared.
    static const std::vector<std::size_t> none;
    const auto found = field->second.find(text);
    return found == field->second.end() ? none : found->second;
}

const CKivEmbeddedEntry* CKivEmbeddedEntryIndex::FindId(const std::vector<CKivEmbeddedEntry>& entries,
    const std::string& id)
{
    Check(entries);
    // An empty map beside existing entries means that it has not been built yet.
    if (m_byId.empty() && !entries.empty()) {
        m_byId.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // try_emplace keeps the position already there, so the first entry of a repeated id
            // wins.
            m_byId.try_emplace(entries[i].id, i);
        }
    }
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : &entries[found->second];
}

void CKivEmbeddedEntryIndex::Check(const std::vector<CKivEmbeddedEntry>& entries)
{
    // Notices growth, removal and moved storage, but not a value changed in place, where size and
    // address stay the same. Such a change needs a Clear by whoever makes it.
    if (entries.size() != m_count || entries.data() != m_storage) {
        Clear();
        m_count = entries.size();
        m_storage = entries.data();
    }
}
