#pragma once

#include "platform/IPermissions.h"

#include <map>

namespace platform {

// A desktop asks for none of these: every answer is Granted unless the settings or automation
// set another (to reach the refused paths).
class QtPermissions : public IPermissions {
public:
    Permission Check(PermissionKind kind) const override {
        auto it = _answers.find(kind);
        return it == _answers.end() ? Permission::Granted : it->second;
    }
    void SetAnswer(PermissionKind kind, Permission answer) override { _answers[kind] = answer; }

private:
    std::map<PermissionKind, Permission> _answers;
};

} // namespace platform
