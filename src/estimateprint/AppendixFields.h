// Field reads of the appendices: a missing or null field reads as 0, False or empty, and the
// tables they open. UI thread only.
#pragma once

#include "platform/db/Table.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace estimate {
class TQJVTotals;
}

namespace estimateprint {

inline double fieldAmount(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

inline int fieldNumber(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

inline bool fieldFlag(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

inline std::string fieldString(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// A table of Folder opened through the guarded operations (a failure, its box shown, raises
// the silent database error), with Index and Filter when given, on its first row. The table
// is freed with the pointer, on every way out.
std::unique_ptr<db::TTable> OpenAppendixTable(const std::string& Folder, const std::string& Name,
                                              const std::string& Filter = {}, const std::string& Index = {});
// Closes through the guarded operation (a failure raises the silent database error).
void CloseAppendixTable(std::unique_ptr<db::TTable>& Table);

// The names of the selected pricing database's trades and subtrades ("trades.db",
// "subtrade.db" of Folder, open while the object lives); a number it lacks reads "Unknown
// Trade (n)" or, for contents, "Unknown Classification (n)".
class TradeNames {
public:
    TradeNames(const std::string& Folder, bool Contents);
    std::string Trade(int t);
    std::string Subtrade(int t, int s);
    db::TTable& Trades() { return *m_trades; }
    db::TTable& Subtrades() { return *m_subtrades; }
    void Close();

private:
    std::unique_ptr<db::TTable> m_trades, m_subtrades;
    bool m_contents;
};

// A trade number with a leading blank when it has one digit; a subtrade number with a
// trailing one.
std::string tradeText(int t);
std::string subtradeText(int s);

// Moves Excluded (the estimate's excluded trades) past the rows whose cell of Totals has an RCV
// of exactly 0: only those are left out.
void SkipEmptyCells(db::TTable& Excluded, const estimate::TQJVTotals& Totals);
// Whether Excluded (the estimate's excluded trades, "trades.db") names the subtrade of line
// (t, s) of estimate N: the line's amount is then already in its trade's cells. Leaves the
// table filtered on it.
bool InExcludedTrade(db::TTable& Excluded, const std::string& N, int t, int s);
// An adjuster's exclusion line of "repairs.db" (Lines) as its row prints: trade.subtrade, the
// price list's caption (else the line's own name) and its area of Areas, cut to 80.
std::string ExcludedLineText(db::TTable& Lines, db::TTable& Areas);

// The rows of a trade breakdown: the trades (Detailed: trade and subtrade cells) of Totals whose
// RCV is not within 0.001 of 0, in key order, trade 0 left out (it prints last on its own). Every
// cell of the totals counts, so a pair the price list does not name still adds up to the total.
std::vector<std::pair<int, int>> BreakdownRows(const estimate::TQJVTotals& Totals, bool Detailed);

}  // namespace estimateprint
