#include "cli/history_view.h"

#include <gtest/gtest.h>

namespace velstro::cli {
namespace {

using records::JobRecord;

JobRecord Failed() {
    JobRecord r;
    r.id = 7;
    r.endedUtc = "2026-12-18T02:17:13.250Z";
    r.port = "/dev/ttyUSB0";
    r.usbSerial = "A50285BI";
    r.imageName = "/srv/images/app.mot";
    r.imageSize = 262144;
    r.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    r.outcome = "failed";
    r.exitStatus = 3;
    r.message = "[E-91]  Port connection lost !";
    r.connectSeconds = 0.5;
    r.loaderSeconds = 1.0 / 3.0;
    return r;
}

// The message's cell in the CSV's one row (the message is the 16th column,
// the reason after it is NULL).
std::string CsvMessageCell(const std::string& message) {
    JobRecord r;
    r.id = 1;
    r.outcome = "done";
    r.exitStatus = 0;
    r.message = message;
    const std::string csv = HistoryCsv({r});
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    const std::string prefix = "1,,,,,,,,,,,,,done,0,";
    EXPECT_EQ(row.substr(0, prefix.size()), prefix);
    const std::string suffix = ",,,,,\r\n";
    EXPECT_EQ(row.substr(row.size() - suffix.size()), suffix);
    return row.substr(prefix.size(), row.size() - prefix.size() - suffix.size());
}

TEST(HistoryCsv, QuotesWhatNeedsItAndDisarmsFormulas) {
    struct Case {
        const char* name;
        std::string message;
        std::string cell;
    };
    const Case cases[] = {
        {"Plain", "UPLOAD  COMPLEATED !", "UPLOAD  COMPLEATED !"},
        {"Comma", "a, b", "\"a, b\""},
        {"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"LineBreak", "one\ntwo", "\"one\ntwo\""},
        {"CarriageReturnInside", "one\r\ntwo", "\"one\r\ntwo\""},
        {"Formula", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"Plus", "+1+1", "'+1+1"},
        {"Minus", "-2+3", "'-2+3"},
        {"At", "@SUM(A1)", "'@SUM(A1)"},
        {"Tab", "\t=1", "'\t=1"},
        {"LeadingCarriageReturn", "\r=1", "\"'\r=1\""},
        {"EqualsInside", "a=b", "a=b"},
        {"Null", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvMessageCell(c.message), c.cell) << c.name;
}

TEST(HistoryCsv, HeaderNamesTheColumnsAndNumbersStayNumbers) {
    const std::string csv = HistoryCsv({Failed()});
    EXPECT_EQ(
        csv.substr(0, csv.find("\r\n")),
        "id,started_utc,ended_utc,host,port,stable_name,usb_serial,image_name,image_size,"
        "image_format,image_sha256,loader_name,loader_sha256,outcome,exit_status,message,reason,"
        "connect_seconds,loader_seconds,erase_seconds,upload_seconds");
    EXPECT_NE(csv.find(",failed,3,[E-91]  Port connection lost !,,0.5,0.3333333333333333,,\r\n"),
              std::string::npos)
        << csv;
    EXPECT_EQ(HistoryCsv({}).find("\r\n"), HistoryCsv({}).size() - 2)
        << "no rows: the header alone";
}

TEST(HistoryJson, OneObjectPerRowWithNulls) {
    JobRecord unknown;
    unknown.id = 2;
    unknown.outcome = "usage";
    unknown.exitStatus = 2;
    unknown.message = "a \"quoted\"\nname";
    EXPECT_EQ(
        HistoryJson({unknown, Failed()}).substr(0, HistoryJson({unknown}).size()),
        "{\"id\":2,\"started_utc\":null,\"ended_utc\":null,\"host\":null,\"port\":null,"
        "\"stable_name\":null,\"usb_serial\":null,\"image_name\":null,\"image_size\":null,"
        "\"image_format\":null,\"image_sha256\":null,\"loader_name\":null,\"loader_sha256\":null,"
        "\"outcome\":\"usage\",\"exit_status\":2,\"message\":\"a \\\"quoted\\\"\\nname\","
        "\"reason\":null,\"connect_seconds\":null,\"loader_seconds\":null,\"erase_seconds\":null,"
        "\"upload_seconds\":null}\n");
    const std::string second = HistoryJson({Failed()});
    EXPECT_NE(second.find("\"image_size\":262144,"), std::string::npos) << second;
    EXPECT_NE(second.find("\"loader_seconds\":0.3333333333333333,"), std::string::npos) << second;
    EXPECT_EQ(HistoryJson({}), "");
}

TEST(HistoryText, OneLinePerJobUnderAHeader) {
    JobRecord odd = Failed();
    odd.id = 8;
    odd.port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    odd.imageName = "app\x1b[2J.mot";
    odd.outcome = "done";
    odd.exitStatus = 0;
    EXPECT_EQ(
        HistoryText({Failed(), odd}),
        "ID  ENDED (UTC)          PORT            USB SERIAL  IMAGE           SHA-256   RESULT\n"
        "7   2026-12-18 02:17:13  /dev/ttyUSB0    A50285BI    app.mot         9f86d081  failed "
        "(3): "
        "[E-91]  Port connection lost !\n"
        "8   2026-12-18 02:17:13  /dev/serial/b~  A50285BI    app\\x1B[2J.mot  9f86d081  done\n");
    EXPECT_EQ(HistoryText({}), "No jobs recorded.\n");
}

}  // namespace
}  // namespace velstro::cli
