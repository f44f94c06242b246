#include "platform/paradox/Validity.h"

#include <cstring>

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"

namespace paradox {

namespace {
constexpr int kBodyStart = 0x35;
constexpr int kEntryFixed = 0x1D;
constexpr int kFooterNameLen = 0x4F;
// Offsets inside one entry.
constexpr int eField = 0x00, ePictureSize = 0x01, eRequired = 0x08, eMin = 0x0C, eMax = 0x10, eDefault = 0x14,
              ePicture = 0x18;
// Marker the engine keeps in a "present" indicator; any non-zero value reads as present.
constexpr std::uint32_t kPresent = 0x6B000000u;
} // namespace

ValidityChecks readValidityFile(const std::string &path, const std::vector<Field> &fields)
{
    const detail::File file = detail::File::openRead(path);
    if (file.size() > 1u << 20)
        throw Error(Error::Kind::Corrupt, path, "validity file is implausibly large");
    std::string bytes(std::size_t(file.size()), '\0');
    file.readAt(0, bytes.data(), bytes.size(), "validity file");
    const auto *b = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const std::size_t n = bytes.size();
    auto bad = [&](const std::string &what) { return Error(Error::Kind::Corrupt, path, "damaged validity file: " + what); };
    if (n < std::size_t(kBodyStart))
        throw bad("shorter than its header");
    const int count = b[2];
    const std::uint32_t footer = detail::le32(b + 0x09);
    if (footer < std::uint32_t(kBodyStart) || footer > n)
        throw bad("footer position outside the file");

    ValidityChecks checks;
    std::size_t pos = kBodyStart;
    for (int i = 0; i < count; ++i) {
        if (pos + kEntryFixed > footer)
            throw bad("check " + std::to_string(i + 1) + " runs past the body");
        const std::uint8_t *e = b + pos;
        ValidityCheck c;
        const int fieldNo = e[eField];
        if (fieldNo < 1 || fieldNo > int(fields.size()))
            throw bad("check " + std::to_string(i + 1) + " names field " + std::to_string(fieldNo));
        c.field = fieldNo - 1;
        c.required = e[eRequired] != 0;
        const Field &f = fields[std::size_t(c.field)];
        const int pictureSize = e[ePictureSize];
        pos += kEntryFixed;
        auto value = [&](std::optional<Value> &slot) {
            if (pos + std::size_t(f.size) > footer)
                throw bad("value of check " + std::to_string(i + 1) + " runs past the body");
            if (isBlobType(f.type))
                throw bad("check on blob field " + f.name);
            auto v = detail::decodeField(f, b + pos);
            if (!v)
                throw bad("value of check " + std::to_string(i + 1) + " is not a valid " + describe(f));
            slot = *v;
            pos += std::size_t(f.size);
        };
        if (detail::le32(e + eMin))
            value(c.minimum);
        if (detail::le32(e + eMax))
            value(c.maximum);
        if (detail::le32(e + eDefault))
            value(c.defaultValue);
        if (detail::le32(e + ePicture) || pictureSize) {
            if (pos + std::size_t(pictureSize) > footer)
                throw bad("picture of check " + std::to_string(i + 1) + " runs past the body");
            const auto *start = reinterpret_cast<const char *>(b + pos);
            c.picture.assign(start, strnlen(start, std::size_t(pictureSize)));
            pos += std::size_t(pictureSize);
        }
        checks.push_back(std::move(c));
    }
    return checks;
}

std::string buildValidityFile(const std::vector<Field> &fields, const ValidityChecks &checks,
                              const std::string &tableName, int versionId, int changeCount)
{
    std::string out(std::size_t(kBodyStart), '\0');
    out[0] = char(changeCount);
    out[1] = char(versionId);
    out[2] = char(checks.size());
    for (const ValidityCheck &c : checks) {
        const Field &f = fields.at(std::size_t(c.field));
        std::string entry(std::size_t(kEntryFixed), '\0');
        auto *e = reinterpret_cast<std::uint8_t *>(entry.data());
        e[eField] = std::uint8_t(c.field + 1);
        e[eRequired] = c.required ? 1 : 0;
        std::string values;
        auto put = [&](const std::optional<Value> &v, int indicator) {
            if (!v)
                return;
            detail::put32(e + indicator, kPresent);
            std::string bytes(std::size_t(f.size), '\0');
            detail::encodeField(f, *v, reinterpret_cast<std::uint8_t *>(bytes.data()));
            values += bytes;
        };
        put(c.minimum, eMin);
        put(c.maximum, eMax);
        put(c.defaultValue, eDefault);
        if (!c.picture.empty()) {
            detail::put32(e + ePicture, kPresent);
            e[ePictureSize] = std::uint8_t(std::min<std::size_t>(c.picture.size() + 1, 255));
            std::string pic = c.picture.substr(0, 254);
            pic.push_back('\0');
            values += pic;
        }
        out += entry + values;
    }
    const std::uint32_t footer = std::uint32_t(out.size());
    auto *h = reinterpret_cast<std::uint8_t *>(out.data());
    detail::put32(h + 0x09, footer);
    detail::put32(h + 0x0D, footer);
    std::string foot(6, '\0');
    detail::put16(reinterpret_cast<std::uint8_t *>(foot.data()), std::uint32_t(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::uint8_t num[2] = {std::uint8_t(i + 1), 0};
        foot.append(reinterpret_cast<const char *>(num), 2);
    }
    for (const Field &f : fields) {
        foot.push_back(char(f.type));
        foot.push_back(char(f.type == FieldType::Bcd ? f.decimals : f.size));
    }
    std::string name = tableName.substr(0, kFooterNameLen - 1);
    name.resize(kFooterNameLen, '\0');
    foot += name;
    for (const Field &f : fields) {
        foot += f.name;
        foot.push_back('\0');
    }
    return out + foot;
}

} // namespace paradox
