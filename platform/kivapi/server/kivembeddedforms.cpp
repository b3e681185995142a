#include "platform/kivapi/server/kivembeddedforms.h"

#include <utility>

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
    return const_cast<CKivEmbeddedForm*>(std::as_const(*this).Find(name));
}

const CKivEmbeddedForm* CKivEmbeddedForms::Find(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? &m_forms[found->second] : nullptr;
}
