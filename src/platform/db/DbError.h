// The errors of the dataset layer, in the classes the application code catches: EDatabaseError
// for anything a dataset refuses (a bad filter, an unknown field or table, a failed SQL
// statement) and its subclass EDBEngineError for failures of the table engine underneath,
// which carry a code the caller can test (a key violation, a record or table locked by someone
// else). Messages are cp1252 text meant for a person.
#pragma once

#include <stdexcept>
#include <string>

namespace db {

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string &message) : std::runtime_error(message) {}
};

// The engine's failure kinds. A code the application compares with a literal keeps that
// number (13057: the table to be created exists); the others only need to differ.
enum class EngineError : int {
    General = 0,
    NotFound = 9474,        // a table, file or record that is not there
    KeyViolation = 9729,    // a second row with the same primary key
    RecordLocked = 10241,   // the row is being edited by another user
    TableInUse = 10243,     // the table is open exclusively elsewhere, or locked
    ReadOnly = 10253,       // the table or field cannot be written
    FileExists = 13057,     // a table to be created is already there
};

class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(EngineError code, const std::string &message)
        : EDatabaseError(message), m_code(code) {}
    EngineError errorCode() const { return m_code; }

private:
    EngineError m_code;
};

} // namespace db
