// The options blob of a print form that keeps its options as one INI text.
#pragma once

#include "platform/db/Field.h"

#include <string>

// WriteOptionsBlob and ReadOptionsBlob over the text, as the INI holds it.
void WriteOptionsText(db::TField& Field, const std::string& Text);
std::string ReadOptionsText(const db::TField& Field);
