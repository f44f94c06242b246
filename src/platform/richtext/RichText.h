// Rich-text documents as the claim reports and the page-header template store them: RTF (or
// plain text) read into a QTextDocument that Qt lays out; pages painted into recorded drawings
// (platform/metafile) at a fixed resolution, with what Qt lacks added here: the page header and
// footer, paragraph borders and mail-merge fields.
//
// Lengths of the page setup are twips (1440 per inch). Inside the documents every length is in
// device units of the layout resolution (kLayoutDpi), the resolution the pages are painted at.
// Main thread only (QTextDocument lays out with the font database).
#pragma once

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace richtext {

inline constexpr double kLayoutDpi = 600;

class RichTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PageSetup {
    int widthTw = 12240;   // Letter
    int heightTw = 15840;
    int leftTw = 1440;
    int rightTw = 1440;
    int topTw = 1440;
    int bottomTw = 1440;
    int headerTw = 0;      // distance of the header / footer from the page edge
    int footerTw = 0;
    bool operator==(const PageSetup &) const = default;
};

// What a damaged or hostile document may take; past a limit the reader stops where it is or
// leaves the piece out, and never takes more memory.
struct ReadLimits {
    qsizetype maxInputBytes = 64 * 1024 * 1024;
    int maxDepth = 200;                 // deeper groups are passed over
    qsizetype maxTextChars = 4'000'000; // characters of text kept
    qsizetype maxPictureBytes = 32 * 1024 * 1024;
    qsizetype maxPictureBytesTotal = 128 * 1024 * 1024;
    std::int64_t maxPicturePixels = 40'000'000;
    int maxTableColumns = 63;
};

enum class Format { Rtf, PlainText };
// "{\rtf" at the start (after blanks) is RTF; anything else is plain text.
Format detectFormat(const QByteArray &bytes);

// Custom properties of the documents' formats.
enum Property {
    // QTextCharFormat: the characters show a merge field; the value is its name.
    MergeFieldName = QTextFormat::UserProperty + 1,
    // QTextCharFormat: which field of the document (adjacent fields stay apart).
    MergeFieldId,
    // QTextBlockFormat: paragraph border sides (1 left, 2 top, 4 right, 8 bottom), width in
    // device units, colour (QColor) and the space between border and text in device units.
    BorderSides,
    BorderWidth,
    BorderColor,
    BorderSpace,
    // QTextBlockFormat: the paragraph's own space before, where its top margin also holds the
    // space after of the paragraph above (RTF adds the two; Qt's layout keeps the larger).
    SpaceBefore,
    // QTextBlockFormat: an empty paragraph the reader puts right after a table, not one of the
    // document's. Qt lays out such a paragraph in no room at all, and the paragraph after it then
    // gets its space before, which Qt gives none right after a table.
    AfterTableSpacer,
};

struct RichDocument {
    RichDocument();
    RichDocument(const RichDocument &) = delete;
    RichDocument &operator=(const RichDocument &) = delete;

    PageSetup page;
    std::unique_ptr<QTextDocument> body;
    std::unique_ptr<QTextDocument> header;
    std::unique_ptr<QTextDocument> footer;
    // Characters a limit left out, pictures that could not be read: empty for a sound document.
    std::string warnings;
    // The document named its page height; else `page` holds the Letter default.
    bool pageHeightGiven = false;

    // Set by layoutPages, in device units from the page's top-left corner.
    struct Geometry {
        double left = 0, textWidth = 0;
        double headerTop = 0, bodyTop = 0, bodyHeight = 0, footerTop = 0;
    } geometry;

    void clear();
};

// Replaces the document's content by the bytes (format detected). Throws RichTextError only for
// input over maxInputBytes; anything else loads what can be read.
void load(RichDocument &doc, const QByteArray &bytes, const ReadLimits &limits = {});
// The document as RTF of the subset the reader reads.
QByteArray writeRtf(const RichDocument &doc);
// The stored bytes with the page size and margins of `page`: the values of the document and
// section page words outside destinations (tables, pictures, fields, headers, "\*" groups) are
// replaced in place, and one not found there that differs from the reader's default is added
// after "\rtf1"; every other byte stays. A width or height of 0 or less leaves the page size
// words as they stand. Plain text carries no page setup and comes back as it is.
QByteArray withPageSetup(const QByteArray &bytes, const PageSetup &page);

// Device units from twips and back.
inline double twipsToUnits(double tw) { return tw * kLayoutDpi / 1440.0; }
inline double unitsToTwips(double u) { return u * 1440.0 / kLayoutDpi; }
// Qt counts some lengths of its formats in pixels of a 96-dpi screen and scales them to the
// device: tab positions, fixed and minimum line heights, image sizes, table column widths,
// table margins, cell borders and padding, paragraph space before and after. Left and right
// block margins and the first-line indent are device units.
inline double twipsToFormat(double tw) { return tw / 15.0; }
inline double formatToTwips(double px) { return px * 15.0; }

// Merge fields of a document, in document order, and the text each shows.
struct MergeField {
    QString name;
    QString shown;
};
std::vector<MergeField> mergeFields(const QTextDocument &doc);
// Replaces the text of every merge field by what `value`(name, shown) gives, keeping the field's
// character format (so it stays a merge field).
void applyMerge(QTextDocument &doc, const std::function<QString(const QString &name, const QString &shown)> &value);

// Lays the document out on its pages: body between the margins (pushed below a header or above
// a footer that reaches past them). Call again after changing the content or page setup.
void layoutPages(RichDocument &doc);
int pageCount(RichDocument &doc);
// Paints page `index` (0-based) of a laid-out document into `out`, in units of kLayoutDpi from the
// page's top-left corner; `out.frame` becomes the page.
void paintPage(RichDocument &doc, int index, metafile::Metafile &out);

}  // namespace richtext
