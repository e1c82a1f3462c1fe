#pragma once

namespace platform {

enum class PermissionKind { Camera, Photos, Notifications };
// ShouldAsk: never answered yet (the system would ask now).
enum class Permission { Denied, Granted, ShouldAsk };

const char* ToString(Permission permission);

// The answers the system gives (or a person gave) for the device permissions. Automation and
// tests set them to reach the "permission refused" paths.
class IPermissions {
public:
    virtual ~IPermissions() = default;
    virtual Permission Check(PermissionKind kind) const = 0;
    virtual void SetAnswer(PermissionKind kind, Permission answer) = 0;
};

} // namespace platform
