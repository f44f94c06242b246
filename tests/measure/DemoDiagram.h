// The demo claim's diagram row for the measurement screens: a claims database folder (with
// its templates and DEFLINM.TXT) under the alias QJVCLAIMSDB, the demo claim folder, and the
// claim's Diags.db open on the demo diagram. Dialog boxes are recorded.
#pragma once

#include "Fixture.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class DemoDiagram : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
    std::filesystem::path databaseFolder = scratch / "ClaimsDB";
    std::filesystem::path claimFolder = scratch / "ClaimsDB" / "Demo";
    ui::RecordingDialogs dialogs;
    db::TTable diagrams;

    void SetUp() override
    {
        fixture::writeDatabaseFolder(databaseFolder);
        fixture::writeClaimFolder(claimFolder, fixture::demoClaim());
        db::Session().AddStandardAlias("QJVCLAIMSDB", databaseFolder.string());
        ClearAliasPathCache();
        diagrams.SetDatabaseName(claimFolder.string());
        diagrams.SetTableName("Diags.db");
        diagrams.Open();
        ASSERT_TRUE(diagrams.FindKey({db::Variant(1)}));
    }
    void TearDown() override
    {
        diagrams.Close();
        db::Session().DeleteAlias("QJVCLAIMSDB");
        ClearAliasPathCache();
    }

    // The demo diagram row as stored.
    db::TTable &storedRow(db::TTable &t)
    {
        t.SetDatabaseName(claimFolder.string());
        t.SetTableName("Diags.db");
        t.Open();
        EXPECT_TRUE(t.FindKey({db::Variant(1)}));
        return t;
    }
};
