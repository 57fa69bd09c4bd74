#pragma once

#include <string>

namespace velstro::platform {

// The user's alias for a COM name: a link in the user's port alias folder. An
// alias is live only while the program that made it (see PortAlias) holds an
// open-file lock (F_OFD_SETLK, write, whole file) on its owner file beside it,
// "<alias>.lock": the kernel drops that lock when the program ends, however
// it ends, so an alias can never outlive its maker unnoticed, and a reused
// process id cannot revive it.
struct ComAlias {
    enum class State {
        kNone,   // no alias (or no trusted alias folder)
        kLive,   // its owner runs: the alias may be followed
        kStale,  // its owner has ended: the link may lead to anyone's terminal
    };
    State state = State::kNone;
    std::string path;    // the alias in the user's folder, when there is one
    std::string target;  // where the link points, when it is a link
};
ComAlias FindComAlias(const std::string& comName);

// The owner file of an alias (see ComAlias).
std::string ComAliasOwnerFile(const std::string& aliasPath);

// The folder that holds the user's port aliases: $XDG_RUNTIME_DIR/velstro/ports
// when XDG_RUNTIME_DIR is set, else /tmp/velstro-<uid>/ports. With create,
// missing folders are made with mode 0700. Returns an empty text when the
// folder (or one it lives in under /tmp) does not belong to this user or is
// open to others: an alias there could point anywhere.
std::string PortAliasDirectory(bool create);

}  // namespace velstro::platform
