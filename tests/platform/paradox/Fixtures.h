// Small tables for the engine's tests, built in a scratch folder through the writer, and a
// way to run the pxlib oracle out of process.
#pragma once

#include <string>
#include <vector>

#include "platform/paradox/TableWriter.h"

namespace fixtures {

// One field of every non-blob type the tables use.
paradox::TableSpec everyScalarType(int keyFields);
// Rows for everyScalarType: ordinary values, zeros, negatives, extremes and nulls.
std::vector<paradox::Row> scalarRows();

// Runs tools/pxoracle on a file; returns false when it cannot run or fails.
bool runOracle(const std::string &file, std::string &out, bool index = false);

// Our values printed the way the oracle prints them.
std::string oracleLine(const std::vector<paradox::Field> &fields, const paradox::Row &row);

std::string hex(const std::string &bytes);

// Runs a tool of the build (tools/NAME/NAME) with arguments; its standard output.
std::string runTool(const std::string &name, const std::string &args, int *exitCode = nullptr);

} // namespace fixtures
