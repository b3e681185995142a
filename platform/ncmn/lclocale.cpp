/*
 * Keeps the regional settings in force for the process as an immutable shared snapshot. New
 * settings replace the pointer under the mutex and never edit the old object, so a CLCLocale taken
 * earlier keeps its values while another thread changes them. CLCScopedSettings is a read followed
 * by two such replacements.
 */
#include "platform/ncmn/lclocale.h"

CLCLocale::CLCLocale() : m_settings(std::make_shared<const CLCRegionalSettings>()) {}

CLCLocale::CLCLocale(const CLCRegionalSettings& settings)
    : m_settings(std::make_shared<const CLCRegionalSettings>(settings))
{
}

CLCLocale::CLCLocale(std::shared_ptr<const CLCRegionalSettings> settings) : m_settings(std::move(settings)) {}

void CLCLocale::RegionalizeDecimalSeparator(CGNString& text)
{
    const CGNString symbol = CLCGlobalLocale::Instance()->GetDecimalSymbol();
    if (!(symbol == "."))
        text.Replace(".", symbol);
}

CLCGlobalLocale::CLCGlobalLocale() : m_settings(std::make_shared<const CLCRegionalSettings>()) {}

CLCGlobalLocale* CLCGlobalLocale::Instance()
{
    // Made on the first call; concurrent first calls wait for that one construction.
    static CLCGlobalLocale instance;
    return &instance;
}

CLCLocale CLCGlobalLocale::GetLocale() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CLCLocale(m_settings);
}

CGNString CLCGlobalLocale::GetDecimalSymbol() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->m_decimalSymbol;
}

CGNString CLCGlobalLocale::GetThousandSeparator() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->m_thousandSeparator;
}

uint16_t CLCGlobalLocale::GetLanguageId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->m_languageId;
}

void CLCGlobalLocale::SetSettings(const CLCRegionalSettings& settings)
{
    // Copied before locking, so readers do not wait for it and a failed allocation leaves the old
    // settings in force.
    auto fresh = std::make_shared<const CLCRegionalSettings>(settings);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = std::move(fresh);
}

void CLCGlobalLocale::ResetToDefault() { SetSettings(CLCRegionalSettings()); }

CLCScopedSettings::CLCScopedSettings(const CLCRegionalSettings& settings)
    : m_previous(CLCGlobalLocale::Instance()->GetLocale().GetSettings())
{
    CLCGlobalLocale::Instance()->SetSettings(settings);
}

// Drops whatever was set meanwhile, so nested scopes must end in reverse order.
CLCScopedSettings::~CLCScopedSettings() { CLCGlobalLocale::Instance()->SetSettings(m_previous); }
