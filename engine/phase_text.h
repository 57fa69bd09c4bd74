#pragma once

// What the front ends show for a phase code; nullptr for a code that has no
// text of its own (idle, port error), which leaves the shown text unchanged.
inline const char* PhaseText(int phase) {
    switch (phase) {
        case 2:
            return "Connecting...";
        case 3:
            return "Connect OK!";
        case 4:
            return "Erase :";
        case 5:
            return "Transferring loader program !";
        case 6:
            return "Transfer Complete !";
        case 7:
            return "Uploading  : ";
        case 9:
            return "Upload Finished";
        default:
            return nullptr;
    }
}
