// Feeds arbitrary text to the base64 decoder of form item images and the bytes it gives to the
// bitmap loader, then encodes the result again: the image must survive its own round trip.
#include "forms/Base64.h"
#include "forms/DrawFormsObjects.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string bytes = forms::DecodeBase64(text);
    if (forms::DecodeBase64(forms::EncodeBase64(bytes)) != bytes)
        std::abort();
    forms::TFormBitmap bitmap;
    bitmap.LoadFromFileImage(QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!bitmap.Empty() && bitmap.FileImage.size() != qsizetype(bytes.size()))
        std::abort();
    return 0;
}
