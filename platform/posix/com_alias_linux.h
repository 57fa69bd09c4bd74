#pragma once

#include <string>

namespace velstro::platform {

// The folder that holds the user's port aliases: $XDG_RUNTIME_DIR/velstro/ports
// when XDG_RUNTIME_DIR is set, else /tmp/velstro-<uid>/ports. With create,
// missing folders are made with mode 0700. Returns an empty text when the
// folder (or one it lives in under /tmp) does not belong to this user or is
// open to others: an alias there could point anywhere. Windows names its
// ports itself and has no such folder.
std::string PortAliasDirectory(bool create);

}  // namespace velstro::platform
