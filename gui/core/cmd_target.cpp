/*
 * Supplies the root runtime-class record and an empty base message map, and routes a message
 * through the chain of maps that a target returns.
 */
#include "gui/core/cmd_target.h"

namespace velstro::gui {

const CRuntimeClass* CObject::RuntimeClass() {
    static const CRuntimeClass runtimeClass{"CObject", nullptr};
    return &runtimeClass;
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return RuntimeClass();
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    static const MessageMap map{nullptr, {}};
    return &map;
}

bool CCmdTarget::RouteMessage(WindowMessage& message) {
    // Derived maps are searched before their base links, so the first matching entry wins. Only
    // command entries also compare the id.
    for (const auto* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (const auto& entry : map->entries) {
            if (entry.type != message.type) continue;
            if (entry.type == MessageType::kCommand && entry.id != message.id) continue;
            entry.call(*this, message);
            return true;
        }
    }
    return false;
}

}  // namespace velstro::gui
