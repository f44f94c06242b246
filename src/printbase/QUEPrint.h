// The base of every print item's form and what an available item stands for. The factory that
// turns one into the other is the driver's (driver/PrintFormFactory.h).
//
// A print form's controls are the item's options; four of its operations take part in the
// report job and two store the options as INI text in a blob field. The base does nothing in
// any of them. The print screen owns every form the factory returns. UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TField;
}
namespace ini {
class TMemIniFile;
}
namespace report {
class TBaseReport;
}

class TForm_QUEPrint : public QWidget {
    Q_OBJECT

public:
    explicit TForm_QUEPrint(QWidget* parent = nullptr);
    ~TForm_QUEPrint() override;

    std::int32_t Id = -1;      // UniqueTransaction of the row printed; -1 for claim-level items
    std::int32_t PageNo = 0;   // page of the item within the running report job
    std::int32_t Kind = 0;     // the print kind the form was made for

    // Replace the blob's content by the form's options as INI text / set the options from it.
    virtual void SaveOptions(db::TField& Field);
    virtual void LoadOptions(db::TField& Field);
    // The item becomes current / stops being current.
    virtual void BeginItem();
    virtual void EndItem();
    // Print all pages of the item; draw the current page's footer and header; per-page hook.
    virtual void PrintBody(report::TBaseReport& Report);
    virtual void PrintFooter(report::TBaseReport& Report);
    virtual void PrintHeader(report::TBaseReport& Report);
    virtual void NewPage(report::TBaseReport& Report);
};

// What an available print item stands for.
class TSourceIdent {
public:
    std::int32_t Kind = 0;
    std::int32_t Id = -1;
    bool SingleArea = false;
    std::int32_t Extra = 0;
};

// The options-as-INI contract of SaveOptions and LoadOptions: the blob holds the INI text.
// WriteOptionsBlob replaces the blob's content by Ini's text (a form without options stores an
// empty blob); ReadOptionsBlob replaces Ini's content by the blob's text. Writing throws
// db::EDatabaseError when the field's dataset is not being edited.
void WriteOptionsBlob(db::TField& Field, const ini::TMemIniFile& Ini);
void ReadOptionsBlob(const db::TField& Field, ini::TMemIniFile& Ini);

// Numbered string keys of a list option: Prefix + "0", Prefix + "1", ... Reading stops at the
// first missing key.
void WriteNumberedStrings(ini::TMemIniFile& Ini, const std::string& Section,
                          const std::string& Prefix, const std::vector<std::string>& Values);
std::vector<std::string> ReadNumberedStrings(const ini::TMemIniFile& Ini,
                                             const std::string& Section,
                                             const std::string& Prefix);
