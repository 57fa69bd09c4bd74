#pragma once

#include <array>
#include <string_view>

namespace velstro::records {

// The columns of the jobs table, in the order every query and every output
// (--history --json and --csv) gives them. The SQLite and the PostgreSQL
// store hold the same columns under the same names.
inline constexpr std::array<std::string_view, 21> kJobColumns = {
    "id",
    "started_utc",
    "ended_utc",
    "host",
    "port",
    "stable_name",
    "usb_serial",
    "image_name",
    "image_size",
    "image_format",
    "image_sha256",
    "loader_name",
    "loader_sha256",
    "outcome",
    "exit_status",
    "message",
    "reason",
    "connect_seconds",
    "loader_seconds",
    "erase_seconds",
    "upload_seconds",
};

// The columns as one list for SQL: "id, started_utc, ...".
inline constexpr std::string_view kJobColumnList =
    "id, started_utc, ended_utc, host, port, stable_name, usb_serial, image_name, image_size, "
    "image_format, image_sha256, loader_name, loader_sha256, outcome, exit_status, message, "
    "reason, connect_seconds, loader_seconds, erase_seconds, upload_seconds";

// The same without id, for INSERT: the store gives the id.
inline constexpr std::string_view kJobInsertColumnList =
    "started_utc, ended_utc, host, port, stable_name, usb_serial, image_name, image_size, "
    "image_format, image_sha256, loader_name, loader_sha256, outcome, exit_status, message, "
    "reason, connect_seconds, loader_seconds, erase_seconds, upload_seconds";

}  // namespace velstro::records
