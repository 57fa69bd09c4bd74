#include "gui/core/cmd_target.h"

const CRuntimeClass* CObject::RuntimeClass() {
    static const CRuntimeClass runtimeClass{"CObject", nullptr};
    return &runtimeClass;
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return RuntimeClass();
}

const velstro::gui::MessageMap* CCmdTarget::GetMessageMap() const {
    static const velstro::gui::MessageMap map{nullptr, {}};
    return &map;
}

bool CCmdTarget::RouteMessage(velstro::gui::WindowMessage& message) {
    using velstro::gui::MessageType;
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
