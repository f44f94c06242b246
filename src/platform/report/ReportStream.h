// The report stream: a Document as bytes. It is what a ".QJN" report file and a queued job's
// blob hold; the same Document always gives the same bytes. Format: docs/report-stream.md.
#pragma once

#include "platform/report/PageModel.h"

#include <QByteArray>
#include <QString>

namespace report {

QByteArray writeStream(const Document &doc);

// Refuses damaged input (truncated, wrong magic, newer version, absurd counts or values) with
// ReportError (Corrupt or Version) naming the byte offset; never reads past the end.
Document readStream(const QByteArray &bytes);

// Whole-file forms; I/O failures throw ReportError (Io) naming the file.
void saveReportFile(const QString &path, const Document &doc);
Document loadReportFile(const QString &path);

}  // namespace report
