#pragma once

#include <gtest/gtest.h>

#include "records/job_record.h"

namespace velstro::test {

// Rows that between them hold every kind of value a column can: every field
// set, nothing known (NULLs, no durations), awkward text, zero values.
struct RecordCase {
    const char* name;
    records::JobRecord record;
};

inline std::vector<RecordCase> RecordCases() {
    records::JobRecord full;
    full.startedUtc = "2026-12-18T02:16:00.125Z";
    full.endedUtc = "2026-12-18T02:17:13.250Z";
    full.host = "station-1";
    full.port = "/dev/ttyUSB0";
    full.stableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    full.usbSerial = "A50285BI";
    full.imageName = "/srv/images/app.mot";
    full.imageSize = 262144;
    full.imageFormat = "srec";
    full.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    full.loaderName = "h8s_user.bin";
    full.loaderSha256 = "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";
    full.outcome = "done";
    full.exitStatus = 0;
    full.message = "UPLOAD  COMPLEATED !";
    full.reason = "";
    full.connectSeconds = 0.5;
    full.loaderSeconds = 1.0 / 3.0;  // no short decimal: must come back to the last bit
    full.eraseSeconds = 3.0;
    full.uploadSeconds = 68.25;

    records::JobRecord unknown;  // a job that ended before it read anything
    unknown.outcome = "usage";
    unknown.exitStatus = 2;

    records::JobRecord awkward = full;
    awkward.port = "COM3";
    awkward.imageName = "ｱﾌﾟﾘ, \"v2\"\nnew.bin";
    awkward.message = "[E-91]  Port connection lost !";
    awkward.reason = "=HYPERLINK(\"x\"); 'quoted' \\ back\tslash";
    awkward.outcome = "failed";
    awkward.exitStatus = 3;
    awkward.uploadSeconds.reset();

    records::JobRecord zeros = unknown;  // zero is a value, not NULL
    zeros.imageSize = 0;
    zeros.exitStatus = 0;
    zeros.connectSeconds = 0.0;
    return {{"EveryField", full},
            {"NothingKnown", unknown},
            {"AwkwardText", awkward},
            {"Zeros", zeros}};
}

inline void ExpectSameRecord(const records::JobRecord& got, const records::JobRecord& want) {
    EXPECT_EQ(got.startedUtc, want.startedUtc);
    EXPECT_EQ(got.endedUtc, want.endedUtc);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.stableName, want.stableName);
    EXPECT_EQ(got.usbSerial, want.usbSerial);
    EXPECT_EQ(got.imageName, want.imageName);
    EXPECT_EQ(got.imageSize, want.imageSize);
    EXPECT_EQ(got.imageFormat, want.imageFormat);
    EXPECT_EQ(got.imageSha256, want.imageSha256);
    EXPECT_EQ(got.loaderName, want.loaderName);
    EXPECT_EQ(got.loaderSha256, want.loaderSha256);
    EXPECT_EQ(got.outcome, want.outcome);
    EXPECT_EQ(got.exitStatus, want.exitStatus);
    EXPECT_EQ(got.message, want.message);
    EXPECT_EQ(got.reason, want.reason);
    EXPECT_EQ(got.connectSeconds, want.connectSeconds);
    EXPECT_EQ(got.loaderSeconds, want.loaderSeconds);
    EXPECT_EQ(got.eraseSeconds, want.eraseSeconds);
    EXPECT_EQ(got.uploadSeconds, want.uploadSeconds);
}

}  // namespace velstro::test
