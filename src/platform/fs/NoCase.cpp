#include "platform/fs/NoCase.h"

#include <QString>
#include <string>
#include <system_error>
#include <vector>

namespace winfs {
namespace {

QString folded(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded();
}

std::vector<std::string> splitParts(std::string_view name)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!cur.empty() && cur != ".")
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() && cur != ".")
        parts.push_back(cur);
    return parts;
}

bool entryExists(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found
           && !ec;
}

// One part inside one folder.
std::optional<std::filesystem::path> resolvePart(const std::filesystem::path& dir,
                                                 const std::string& part)
{
    const std::filesystem::path exact = dir / part;
    if (part == ".." || entryExists(exact))
        return exact;
    const QString want = folded(part);
    std::optional<std::string> best;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (folded(candidate) == want && (!best || candidate < *best))
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return dir / *best;
}

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    return folded(a) == folded(b);
}

std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& dir,
                                                   std::string_view name)
{
    std::filesystem::path p = dir;
    for (const std::string& part : splitParts(name)) {
        auto next = resolvePart(p, part);
        if (!next)
            return std::nullopt;
        p = std::move(*next);
    }
    return p;
}

std::filesystem::path PathNoCase(const std::filesystem::path& dir, std::string_view name)
{
    std::filesystem::path p = dir;
    bool resolving = true;
    for (const std::string& part : splitParts(name)) {
        if (resolving) {
            if (auto next = resolvePart(p, part)) {
                p = std::move(*next);
                continue;
            }
            resolving = false;
        }
        p /= part;
    }
    return p;
}

}  // namespace winfs
