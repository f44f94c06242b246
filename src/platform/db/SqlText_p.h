// Statement text of the local SQL as the application writes it, made ready for SQLite:
// table names the engine accepts and SQLite would misread are quoted, and the named
// parameters are listed. Strings, quoted names and comments are left as they are.
//   FROM :ALIAS:claims.db   ->  FROM ":ALIAS:claims.db"   (else ":ALIAS" reads as a parameter)
//   FROM claims.db c        ->  FROM "claims.db" c        (else "claims" reads as a schema)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

struct PreparedText {
    std::string sql;
    std::vector<std::string> params;   // names of ":name" parameters, without the colon, in order
};

PreparedText prepareText(std::string_view sql);

// `name` as an SQL quoted identifier.
std::string quoteName(std::string_view name);

} // namespace db::sql
