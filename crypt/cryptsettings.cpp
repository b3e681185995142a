/*
 * Keeps one process-wide copy of the settings behind a lock. Getting and setting copy the whole
 * structure, so a reader never sees half a change.
 */
#include "crypt/cryptsettings.h"

#include <cstring>
#include <mutex>

namespace
{
constexpr CryptSettings kDefaults{
    {0x5A, 0x3C, 0x96, 0xE1, 0x07, 0xB4, 0x2D, 0x78},
    {0, 0, 0, 0, 0, 0, 0, 0},
    "Vx7#kQ2m!Lp9&Rz4$Tn8*Wb3^Yh6@J",
};

std::mutex g_settingsLock;
CryptSettings g_settings = kDefaults;
} // namespace

CryptSettings DefaultCryptSettings()
{
    return kDefaults;
}

CryptSettings GetCryptSettings()
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_settings;
}

bool SetCryptSettings(const CryptSettings& settings)
{
    // The search stops at the array's end, so a pad without a terminator counts 31 and is refused.
    if (strnlen(settings.obfuscationPad, sizeof settings.obfuscationPad) != 30)
        return false;
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_settings = settings;
    return true;
}
