/*
 * Tells rows holding sketch text apart from rows holding old metafile diagrams by four marker
 * fields, and converts an old diagram in three steps. It writes the metafile to one temporary
 * file, runs the converter library's export into a second one, and reads the result back. The
 * result is kept only if it contains a "[Canvas]" line. Both temporary files are removed on every
 * return path, and the library is loaded and unloaded within each conversion call.
 */
#include "sketch/MetaConvert.h"

#include "sketch/QKDraw.h"

#include "platform/db/Table.h"
#include "platform/plugin/Library.h"
#include "platform/plugin/PluginError.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sketch {

namespace {

namespace fs = std::filesystem;

// The library's entry point. Its Windows build takes the arguments in the standard calling
// convention; on this platform there is only the one C convention.
using ConvertFunction = int (*)(const char *SourceFile, const char *TargetFile, std::int32_t Scale);

// Deletes the file when it goes out of scope.
struct TempFile {
    // An empty path means no file was made, so there is nothing to remove.
    fs::path path;
    ~TempFile()
    {
        // The error_code overload of remove keeps a failed delete from throwing out of the
        // destructor.
        std::error_code ec;
        if (!path.empty())
            fs::remove(path, ec);
    }
};

// Returns the stream state after the write, so a file that could not be opened also gives false.
bool writeAll(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Nothing only when the file cannot be opened; an empty file gives an empty string, which the
// canvas check then rejects.
std::optional<std::string> readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A line "[Canvas]" (any case, blanks around it allowed): the section every sketch text opens
// with.
bool holdsCanvasSection(const std::string &text)
{
    std::istringstream lines(text);
    std::string line;
    // Every blank is dropped, not only the ones at the ends: "  [CANVAS] \r" and "[ Can vas ]"
    // both become "[canvas]", so CRLF text matches too.
    while (std::getline(lines, line)) {
        std::string t;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)))
                t += char(std::tolower(static_cast<unsigned char>(c)));
        if (t == "[canvas]")
            return true;
    }
    return false;
}

}  // namespace

bool HasSketchMarker(db::TTable &Diagrams)
{
    // All four values must match exactly; WriteSketchMarker stores them as integers, which read
    // back as exact doubles.
    return Diagrams.FieldByName("Scale").AsFloat() == kSketchMarkerScale && Diagrams.FieldByName("PicX").AsFloat() == 1
        && Diagrams.FieldByName("PicY").AsFloat() == 1 && Diagrams.FieldByName("Zoom").AsFloat() == 1;
}

void WriteSketchMarker(db::TTable &Diagrams)
{
    Diagrams.FieldByName("Scale").SetAsInteger(kSketchMarkerScale);
    Diagrams.FieldByName("PicX").SetAsInteger(1);
    Diagrams.FieldByName("PicY").SetAsInteger(1);
    Diagrams.FieldByName("Zoom").SetAsInteger(1);
    Diagrams.FieldByName("FontSize").SetAsString("3");
    Diagrams.FieldByName("FontColor").SetAsString("2");
}

bool ConvertMetaToIni(const std::string &SourceFile, const std::string &TargetFile, int Scale)
{
    try {
        // A missing library or export ends in the catch below as false.
        plugin::Library library("metaconvert.dll");
        const auto convert = library.function<ConvertFunction>("CONVERT_META_TO_INI");
        const int result = convert(SourceFile.c_str(), TargetFile.c_str(), std::int32_t(Scale));
        library.unload();
        // Only a return of 1 counts as success; every other value is a failure.
        return result == 1;
    } catch (const plugin::Error &) {
        return false;
    }
}

std::optional<std::string> ConvertOldDiagram(const std::string &metafile, int Scale)
{
    // Both files are declared before anything can fail, so each early return still deletes
    // whatever files were created.
    TempFile source, target;
    MakeSketchTempFileName("QJV", source.path);
    MakeSketchTempFileName("QJV", target.path);
    // An empty path is how MakeSketchTempFileName reports that it could not create the file.
    if (source.path.empty() || target.path.empty() || !writeAll(source.path, metafile))
        return std::nullopt;
    if (!ConvertMetaToIni(source.path.string(), target.path.string(), Scale))
        return std::nullopt;
    std::optional<std::string> text = readAll(target.path);
    // The export can report success yet write no sketch text; such a result is rejected like a
    // failure.
    if (!text || !holdsCanvasSection(*text))
        return std::nullopt;
    return text;
}

}  // namespace sketch
