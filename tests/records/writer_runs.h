#pragma once

#include <string>

namespace velstro::test {

// Cases that hold for every kind of record store, run against the one
// `target` names; each records its failures with gtest.

// `writers` processes append `rows` rows each at once: every one ends well
// and every row is there, once.
void ExpectWritersTogether(const std::string& target, int writers, int rows);

// A writer killed (SIGKILL) while its row's transaction is open loses that
// row and nothing else: the rows written before, and those of writers that
// ran meanwhile, are all there, and the store takes rows afterwards.
void ExpectKilledWriterLosesOnlyItsRow(const std::string& target);

}  // namespace velstro::test
