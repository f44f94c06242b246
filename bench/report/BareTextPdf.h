// Bare QPdfWriter drawing of a job's text runs: every text item of a recorded document at its
// place and in its font, and nothing else. The benchmarks set the report engine beside it.
#pragma once

#include "platform/report/PageModel.h"

#include <QByteArray>

QByteArray BareTextPdf(const report::Document& doc);
