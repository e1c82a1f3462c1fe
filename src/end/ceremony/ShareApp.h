#pragma once

#include <optional>
#include <string>

// The apps the ceremony can aim a shared screenshot at.
enum class ShareApp { Snapchat = 0, Instagram = 1, WhatsApp = 2 };

// Where a share goes and what the player is told when that app is missing (a term key).
struct ShareTarget {
    std::string packageId;
    std::string missingAppText;
};

// None for a value outside the table: such a share opens the general sheet.
std::optional<ShareTarget> ShareTargetOf(ShareApp app);
