// A paint device whose painting becomes recorded drawing commands (platform/metafile) in its own
// device units: QTextDocument lays out on it and paints its pages into it.
#pragma once

#include "platform/metafile/Metafile.h"

#include <QPaintDevice>
#include <memory>

namespace richtext {

class RecordingEngine;

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(double dpi);
    ~RecordingDevice() override;

    // Where the next painting goes (nullptr: nowhere).
    void setTarget(metafile::Metafile *out);
    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    double m_dpi;
    std::unique_ptr<RecordingEngine> m_engine;
};

// The one layout device of the documents (kLayoutDpi); main thread.
RecordingDevice &layoutDevice();

}  // namespace richtext
