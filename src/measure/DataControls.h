// Data-aware controls over the current row of a table: a data source that tells its controls
// when the row changed, and an edit, a memo and a check box bound to one field each. The table
// has no events of its own, so whoever moves it, posts, cancels or changes a field behind the
// controls' backs calls TDataSource::DataChange.
//
// A control writes into the field when the user changes it, putting the table in edit state
// first when the source's AutoEdit is on. Texts are cp1252 in the table and converted here.
// UI thread only.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>

#include <string>

namespace db {
class TTable;
class TField;
}  // namespace db

namespace measure {

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr) : QObject(parent) {}

    db::TTable *DataSet() const { return m_dataSet; }
    void SetDataSet(db::TTable *DataSet);
    bool AutoEdit = true;

    // The table's current row, or nothing when it is not open.
    bool Active() const;
    bool Editing() const;
    // Puts the table in edit state when AutoEdit is on and it is browsing. An engine failure
    // (a row locked by another user) shows an error box and returns false.
    bool AutoEditRow();
    // The named field of the current row, or nullptr when there is none.
    db::TField *Field(const std::string &Name) const;
    // Tells the controls to show the row again.
    void DataChange() { emit dataChanged(); }

signals:
    void dataChanged();

private:
    db::TTable *m_dataSet = nullptr;
};

// A one-line edit of a text or number field. A number that does not read stays unwritten: an
// error box says so and the text stays in the edit to be put right. Until the user's text is
// written, changes of the row shown by other controls leave it alone.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    void SetDataSource(TDataSource *Source);
    TDataSource *DataSource() const { return m_source; }
    void SetDataField(const std::string &Name);
    const std::string &DataField() const { return m_field; }
    db::TField *Field() const;
    // The field's value into the edit.
    void ShowField();
    // The edit's text into the field when the user changed it; false when it was refused.
    bool UpdateRecord();

private:
    TDataSource *m_source = nullptr;
    std::string m_field;
    bool m_userChanged = false;
};

// A memo edit of a memo field; each change the user makes goes into the field.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    void SetDataSource(TDataSource *Source);
    void SetDataField(const std::string &Name);
    void ShowField();

private:
    void userChanged();

    TDataSource *m_source = nullptr;
    std::string m_field;
    bool m_loading = false;
};

// A check box on a logical field.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString &Caption, QWidget *parent = nullptr);
    void SetDataSource(TDataSource *Source);
    void SetDataField(const std::string &Name);
    void ShowField();

private:
    TDataSource *m_source = nullptr;
    std::string m_field;
};

}  // namespace measure
