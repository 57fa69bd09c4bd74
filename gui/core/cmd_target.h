#pragma once

#include <functional>
#include <vector>

#include "gui/core/win_types.h"
#include "gui/core/window_message.h"

namespace velstro::gui {

// Objects that receive commands and messages through message maps: a table
// per class of what goes to which handler, searched from the most derived
// class to its bases.

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
};

class CCmdTarget;

struct MessageEntry {
    MessageType type;
    unsigned id;  // command id; not looked at for other messages
    std::function<void(CCmdTarget& target, WindowMessage& message)> call;
};

struct MessageMap {
    const MessageMap* base;
    std::vector<MessageEntry> entries;
};

// Entries, each binding a message to a member of the class T.
template <class T>
MessageEntry Command(unsigned id, void (T::*handler)()) {
    return {MessageType::kCommand, id, [handler](CCmdTarget& target, WindowMessage&) {
                (static_cast<T&>(target).*handler)();
            }};
}

template <class T>
MessageEntry TimerMessage(void (T::*handler)(UINT_PTR)) {
    return {MessageType::kTimer, 0, [handler](CCmdTarget& target, WindowMessage& message) {
                (static_cast<T&>(target).*handler)(message.id);
            }};
}

template <class T>
MessageEntry SysCommandMessage(void (T::*handler)(UINT, LPARAM)) {
    return {MessageType::kSysCommand, 0, [handler](CCmdTarget& target, WindowMessage& message) {
                (static_cast<T&>(target).*handler)(message.id, message.param);
            }};
}

template <class T>
MessageEntry PaintMessage(void (T::*handler)()) {
    return {MessageType::kPaint, 0, [handler](CCmdTarget& target, WindowMessage&) {
                (static_cast<T&>(target).*handler)();
            }};
}

template <class T>
MessageEntry QueryDragIconMessage(HICON (T::*handler)()) {
    return {MessageType::kQueryDragIcon, 0, [handler](CCmdTarget& target, WindowMessage& message) {
                message.result =
                    reinterpret_cast<std::intptr_t>((static_cast<T&>(target).*handler)());
            }};
}

class CObject {
  public:
    virtual ~CObject() = default;
    static const CRuntimeClass* RuntimeClass();
    virtual const CRuntimeClass* GetRuntimeClass() const;
};

class CCmdTarget : public CObject {
  public:
    virtual const MessageMap* GetMessageMap() const;

    // Calls the first handler for the message in this object's maps; false
    // when none has one.
    bool RouteMessage(WindowMessage& message);
};

}  // namespace velstro::gui
