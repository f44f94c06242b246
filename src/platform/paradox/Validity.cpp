#include "platform/paradox/Validity.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"

namespace paradox {

namespace {
constexpr int kBodyStart = 0x35;
constexpr int kEntryFixed = 0x1C;
constexpr int kLookupSize = 0x50;       // table name (0x1A bytes), then engine pointers
constexpr int kLookupNameLen = 0x1A;
constexpr int kFooterNameLen = 0x4F;
// Header offsets.
constexpr int hFooter = 0x09, hReferential = 0x0D;
// Offsets inside one entry.
constexpr int eField = 0x00, ePictureSize = 0x01, eRequired = 0x02, eLookupFlags = 0x03, eLookup = 0x04, eMin = 0x0C,
              eMax = 0x10, eDefault = 0x14, ePicture = 0x18;
// Marker the engine keeps in a "present" indicator; any non-zero value reads as present.
constexpr std::uint32_t kPresent = 0x6B000000u;
// Version bytes of the layout above: 4.x (0x09) to 7.x (0x0C).
constexpr int kFirstVersion = 0x09, kLastVersion = 0x0C;

// The footer's list of fields: the entries name a field by its place in this list.
struct FooterField {
    int type = 0;
    std::string name;
};

std::vector<FooterField> readFooter(const std::uint8_t *b, std::size_t n, std::size_t footer)
{
    std::vector<FooterField> out;
    if (footer + 6 > n)
        return out;
    const std::size_t count = detail::le16(b + footer);
    std::size_t pos = footer + 6 + 2 * count;
    if (count == 0 || count > 255 || pos + 2 * count + kFooterNameLen > n)
        return out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({b[pos + 2 * i], {}});
    pos += 2 * count + kFooterNameLen;
    for (FooterField &f : out) {
        const auto *start = reinterpret_cast<const char *>(b + pos);
        const std::size_t len = strnlen(start, n - pos);
        if (pos + len >= n)
            return {};
        f.name.assign(start, len);
        pos += len + 1;
    }
    return out;
}
} // namespace

ValidityChecks readValidityFile(const std::string &path, const std::vector<Field> &fields, ValidityExtras *extras)
{
    const detail::File file = detail::File::openRead(path);
    if (file.size() > 1u << 20)
        throw Error(Error::Kind::Corrupt, path, "validity file is implausibly large");
    std::string bytes(std::size_t(file.size()), '\0');
    file.readAt(0, bytes.data(), bytes.size(), "validity file");
    const auto *b = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const std::size_t n = bytes.size();
    auto bad = [&](const std::string &what) { return Error(Error::Kind::Corrupt, path, "damaged validity file: " + what); };
    if (n < 2)
        throw bad("shorter than its header");
    if (b[1] < kFirstVersion || b[1] > kLastVersion)
        throw Error(Error::Kind::Unsupported, path,
                    "validity file of an old layout (version " + std::to_string(b[1]) + "), which this program does not read");
    if (n < std::size_t(kBodyStart))
        throw bad("shorter than its header");
    const int count = b[2];
    const std::uint32_t footer = detail::le32(b + hFooter);
    const std::uint32_t referential = detail::le32(b + hReferential);
    if (footer < std::uint32_t(kBodyStart) || footer > n)
        throw bad("footer position outside the file");
    if (referential != 0 && (referential < std::uint32_t(kBodyStart) || referential > footer))
        throw bad("referential integrity position outside the body");
    // The checks fill the body up to the referential integrity section, or the footer.
    const std::size_t end = referential ? referential : footer;
    if (extras)
        extras->referentialIntegrity = referential != 0;
    const std::vector<FooterField> listed = readFooter(b, n, footer);

    ValidityChecks checks;
    std::size_t pos = kBodyStart;
    for (int i = 0; i < count; ++i) {
        const std::string which = "check " + std::to_string(i + 1);
        if (pos + kEntryFixed > end)
            throw bad(which + " runs past the body");
        const std::uint8_t *e = b + pos;
        ValidityCheck c;
        // The field is named by its place in the footer's list, which a restructure may
        // leave out of step with the table: the name decides where the footer has one.
        const int listedAt = e[eField];
        c.field = -1;
        if (std::size_t(listedAt) < listed.size()) {
            for (std::size_t f = 0; f < fields.size(); ++f)
                if (::strcasecmp(fields[f].name.c_str(), listed[std::size_t(listedAt)].name.c_str()) == 0)
                    c.field = int(f);
        } else if (listed.empty() && listedAt < int(fields.size())) {
            c.field = listedAt;
        }
        if (c.field < 0)
            throw bad(which + " names field " + std::to_string(listedAt) + ", which the table lacks");
        const Field &f = fields[std::size_t(c.field)];
        if (std::size_t(listedAt) < listed.size() && listed[std::size_t(listedAt)].type != int(f.type))
            throw bad(which + " was made for another type of field " + f.name);
        c.required = e[eRequired] != 0;
        const int pictureSize = e[ePictureSize];
        pos += kEntryFixed;
        if (detail::le32(e + eLookup)) {
            if (pos + kLookupSize > end)
                throw bad("table lookup of " + which + " runs past the body");
            const auto *start = reinterpret_cast<const char *>(b + pos);
            c.lookupTable.assign(start, strnlen(start, kLookupNameLen));
            if (c.lookupTable.empty())
                throw bad(which + " has a table lookup without a table");
            c.lookupFlags = e[eLookupFlags] & 0x03;
            pos += kLookupSize;
        }
        auto value = [&](std::optional<Value> &slot) {
            if (isBlobType(f.type))
                throw bad("value in " + which + " on blob field " + f.name);
            if (pos + std::size_t(f.size) > end)
                throw bad("value of " + which + " runs past the body");
            auto v = detail::decodeField(f, b + pos);
            if (!v)
                throw bad("value of " + which + " is not a valid " + describe(f));
            slot = *v;
            pos += std::size_t(f.size);
        };
        if (detail::le32(e + eMin))
            value(c.minimum);
        if (detail::le32(e + eMax))
            value(c.maximum);
        if (detail::le32(e + eDefault))
            value(c.defaultValue);
        if (detail::le32(e + ePicture) && pictureSize) {
            if (pos + std::size_t(pictureSize) > end)
                throw bad("picture of " + which + " runs past the body");
            const auto *start = reinterpret_cast<const char *>(b + pos);
            c.picture.assign(start, strnlen(start, std::size_t(pictureSize)));
            pos += std::size_t(pictureSize);
        }
        checks.push_back(std::move(c));
    }
    // Every byte of the body belongs to a check: anything left over means the layout was
    // misread, and checks misread are worse than none.
    if (pos != end)
        throw bad("the checks end at byte " + std::to_string(pos) + ", the body at " + std::to_string(end));
    return checks;
}

std::string buildValidityFile(const std::vector<Field> &fields, const ValidityChecks &checks,
                              const std::string &tableName, int versionId, int changeCount)
{
    std::string out(std::size_t(kBodyStart), '\0');
    out[0] = char(changeCount);
    out[1] = char(std::clamp(versionId, kFirstVersion, kLastVersion));
    out[2] = char(checks.size());
    for (const ValidityCheck &c : checks) {
        const Field &f = fields.at(std::size_t(c.field));
        std::string entry(std::size_t(kEntryFixed), '\0');
        auto *e = reinterpret_cast<std::uint8_t *>(entry.data());
        e[eField] = std::uint8_t(c.field);
        e[eRequired] = c.required ? 1 : 0;
        std::string values;
        if (!c.lookupTable.empty()) {
            detail::put32(e + eLookup, kPresent);
            e[eLookupFlags] = std::uint8_t(c.lookupFlags & 0x03);
            std::string lookup = c.lookupTable.substr(0, kLookupNameLen - 1);
            lookup.resize(kLookupSize, '\0');
            values += lookup;
        }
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
            std::string pic = c.picture.substr(0, 254);
            pic.push_back('\0');
            e[ePictureSize] = std::uint8_t(pic.size());
            values += pic;
        }
        out += entry + values;
    }
    const std::uint32_t footer = std::uint32_t(out.size());
    auto *h = reinterpret_cast<std::uint8_t *>(out.data());
    detail::put32(h + hFooter, footer);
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
