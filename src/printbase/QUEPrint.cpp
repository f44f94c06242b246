#include "printbase/QUEPrint.h"

#include "platform/db/Field.h"
#include "platform/ini/IniFiles.h"
#include "printbase/OptionsText.h"

#include <QByteArray>

TForm_QUEPrint::TForm_QUEPrint(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Printing..."));
}

TForm_QUEPrint::~TForm_QUEPrint() = default;

void TForm_QUEPrint::SaveOptions(db::TField&) {}
void TForm_QUEPrint::LoadOptions(db::TField&) {}
void TForm_QUEPrint::BeginItem() {}
void TForm_QUEPrint::EndItem() {}
void TForm_QUEPrint::PrintBody(report::TBaseReport&) {}
void TForm_QUEPrint::PrintFooter(report::TBaseReport&) {}
void TForm_QUEPrint::PrintHeader(report::TBaseReport&) {}
void TForm_QUEPrint::NewPage(report::TBaseReport&) {}

void WriteOptionsBlob(db::TField& Field, const ini::TMemIniFile& Ini)
{
    const std::string text = Ini.GetText();
    Field.SetAsBytes(QByteArray(text.data(), qsizetype(text.size())));
}

void ReadOptionsBlob(const db::TField& Field, ini::TMemIniFile& Ini)
{
    const QByteArray bytes = Field.AsBytes();
    Ini.SetText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void WriteOptionsText(db::TField& Field, const std::string& Text)
{
    ini::TMemIniFile ini;
    ini.SetText(Text);
    WriteOptionsBlob(Field, ini);
}

std::string ReadOptionsText(const db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    return ini.GetText();
}

void WriteNumberedStrings(ini::TMemIniFile& Ini, const std::string& Section,
                          const std::string& Prefix, const std::vector<std::string>& Values)
{
    for (std::size_t i = 0; i < Values.size(); ++i)
        Ini.WriteString(Section, Prefix + std::to_string(i), Values[i]);
}

std::vector<std::string> ReadNumberedStrings(const ini::TMemIniFile& Ini,
                                             const std::string& Section,
                                             const std::string& Prefix)
{
    std::vector<std::string> values;
    for (int i = 0;; ++i) {
        const std::string key = Prefix + std::to_string(i);
        if (!Ini.ValueExists(Section, key))
            return values;
        values.push_back(Ini.ReadString(Section, key, ""));
    }
}
