#pragma once

// Ids of the program's resources and of the controls in its dialogs.

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_VELSTRO_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_CHECKBOX = 129;

inline constexpr int IDC_APP_PROGRAM = 1001;  // "Application Program" button
inline constexpr int IDC_IMAGE_NAME = 1003;   // the image's name
inline constexpr int IDC_PORT = 1004;         // the port list
inline constexpr int IDC_PROGRESS = 1005;
inline constexpr int IDC_PHASE = 1006;
inline constexpr int IDC_NOTICE = 1007;

// The About entry of the system menu. System commands keep their lowest
// four bits for the framework, so the id is a multiple of 16.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
