#include "records/postgres_address.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "records/record_store.h"

namespace velstro::test {
namespace {

// A password on the command line is readable by every user of the machine:
// each form is refused, the refusal says where a password goes, and the
// secret itself is never repeated.
TEST(PostgresAddress, APasswordInTheAddressIsRefused) {
    struct Case {
        const char* name;
        const char* address;
    };
    const Case cases[] = {
        {"UserAndPassword", "postgresql://station:s3cret@db.plant.example/records"},
        {"ShortScheme", "postgres://station:s3cret@db.plant.example:5432/records"},
        {"EmptyUserName", "postgresql://:s3cret@db.plant.example/records"},
        {"Parameter", "postgresql://db.plant.example/records?user=station&password=s3cret"},
        {"ParameterEscaped", "postgresql:///records?host=/run/postgresql&pass%77ord=s3cret"},
        {"ParameterUpperCase", "postgresql:///records?PASSWORD=s3cret"},
        {"KeyPassword", "postgresql:///records?sslmode=require&sslpassword=s3cret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(records::OpenRecordStore(c.address, records::StoreUse::kAppend, error));
        EXPECT_NE(error.find("PGPASSFILE"), std::string::npos) << error;
        EXPECT_NE(error.find("PGPASSWORD"), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << "the secret is shown: " << error;
    }
}

TEST(PostgresAddress, AddressesWithoutAPasswordAreTaken) {
    for (const char* address :
         {"postgresql://station@db.plant.example/records",
          "postgresql:///records?host=/run/postgresql",
          "postgres://db.plant.example/records?passfile=/home/station/.pgpass&sslmode=require",
          "postgresql://[2001:db8::1]:5432/records"}) {
        EXPECT_EQ(records::PostgresAddressRefusal(address), "") << address;
    }
}

// A server that is not there is reported at once, before any port would be
// opened, not after a long wait.
TEST(PostgresAddress, AServerThatIsNotThereIsReported) {
    char pattern[] = "/tmp/velstro-nopg.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string error;
    EXPECT_FALSE(records::OpenRecordStore(
        std::string("postgresql:///records?host=") + pattern + "&user=station",
        records::StoreUse::kAppend, error));
    EXPECT_NE(error.find("cannot reach the database"), std::string::npos) << error;
    EXPECT_NE(error.find(pattern), std::string::npos)
        << "the error names where it looked: " << error;
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace velstro::test
