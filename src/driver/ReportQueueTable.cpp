#include "driver/ReportQueueTable.h"

#include "platform/fs/NoCase.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/TableWriter.h"

namespace {

class ParadoxQueueRow : public TQueueRow {
public:
    explicit ParadoxQueueRow(const std::filesystem::path& path)
        : m_writer(path.string()), m_row(m_writer.info().fields.size())
    {
    }

    std::optional<QueueFieldKind> FieldKind(std::string_view name) const override
    {
        const int i = index(name);
        if (i < 0)
            return std::nullopt;
        const paradox::FieldType type = field(i).type;
        if (paradox::isBlobType(type))
            return QueueFieldKind::Blob;
        if (type == paradox::FieldType::Alpha)
            return QueueFieldKind::String;
        return QueueFieldKind::Other;
    }
    void SetBlob(std::string_view name, const QByteArray& bytes) override
    {
        set(name, paradox::Value::blobData(bytes.toStdString()));
    }
    void SetString(std::string_view name, const std::string& cp1252) override
    {
        const int i = index(name);
        // An alpha field holds at most its width; the job name is cut like the engine cuts it.
        if (i >= 0)
            m_row[i] = paradox::Value::text(cp1252.substr(0, std::size_t(field(i).size)));
    }
    void SetDate(std::string_view name, const QDate& date) override
    {
        set(name, paradox::Value::integer(
                      paradox::dayNumberFromCivil(date.year(), date.month(), date.day())));
    }
    void SetTime(std::string_view name, const QTime& time) override
    {
        set(name, paradox::Value::integer(time.msecsSinceStartOfDay()));
    }
    void SetInteger(std::string_view name, int value) override
    {
        const int i = index(name);
        if (i < 0)
            return;
        m_row[i] = field(i).type == paradox::FieldType::Number ||
                           field(i).type == paradox::FieldType::Money
                       ? paradox::Value::number(value)
                       : paradox::Value::integer(value);
    }
    void Post() override { m_writer.insert(m_row); }
    void Cancel() override {}

private:
    int index(std::string_view name) const
    {
        const auto& fields = m_writer.info().fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (winfs::SameNameNoCase(fields[i].name, name))
                return int(i);
        return -1;
    }
    const paradox::Field& field(int i) const { return m_writer.info().fields[std::size_t(i)]; }
    void set(std::string_view name, paradox::Value value)
    {
        const int i = index(name);
        if (i >= 0)
            m_row[i] = std::move(value);
    }

    paradox::TableWriter m_writer;
    paradox::Row m_row;
};

}  // namespace

ReportQueueOpener ParadoxReportQueue(std::function<std::filesystem::path()> claimsDatabaseFolder)
{
    return [folder = std::move(claimsDatabaseFolder)]() -> std::unique_ptr<TQueueRow> {
        const std::filesystem::path dir = folder ? folder() : std::filesystem::path();
        const auto path = winfs::ResolveNoCase(dir, "Queue.db");
        if (dir.empty() || !path)
            throw paradox::Error(paradox::Error::Kind::NotFound, (dir / "Queue.db").string(),
                                 "the report queue table is missing");
        return std::make_unique<ParadoxQueueRow>(*path);
    };
}
