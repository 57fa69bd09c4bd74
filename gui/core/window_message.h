#pragma once

#include <cstdint>

namespace velstro::gui {

// What a backend reports to a window; routed through the message maps.
enum class MessageType { kCommand, kTimer, kSysCommand, kPaint, kQueryDragIcon };

struct WindowMessage {
    MessageType type;
    unsigned id = 0;           // command id, timer id or system command
    std::intptr_t param = 0;   // the system command's parameter
    std::intptr_t result = 0;  // an answer, such as the drag icon
};

}  // namespace velstro::gui
