// The data-aware sketch control: a scroll box showing one drawing surface and binding it to a
// blob field of the current record of a data source. When the record changes the control loads
// the sketch text from the field; when the sketch changes (a property write, an edit, a resize)
// it writes the whole text back, leaving the record in edit state for its owner to post. The
// text travels through memory; it is the same text a file would carry.
//
// The dataset layer is reached only through TQKDrawDataSource, whose owner tells the control of
// the dataset's events by calling DataChange, EditingChange and ActiveChange. Prints use hidden
// instances of the control only to load a sketch and hand it to StretchDrawSketch.
// UI thread only.
#pragma once

#include "sketch/QKDrawSurface.h"

#include <QScrollArea>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sketch {

class EInvalidFieldType : public std::runtime_error {
public:
    EInvalidFieldType() : std::runtime_error("Datafield can only be of type ftBLOB") {}
};

// What the control needs of its data source: the dataset's state and one field of its current
// record. Blob contents are the raw bytes (sketch text is cp1252).
class TQKDrawDataSource {
public:
    enum class FieldKind { Missing, Blob, Other };

    virtual ~TQKDrawDataSource() = default;
    virtual bool Active() const = 0;   // the dataset is open
    virtual bool Editing() const = 0;  // the dataset is in edit or insert state
    // Puts the dataset into edit state when it is browsing; may throw the dataset's errors.
    virtual void Edit() = 0;
    virtual FieldKind KindOfField(std::string_view name) const = 0;
    virtual std::string GetBlob(std::string_view name) const = 0;
    virtual void SetBlob(std::string_view name, const std::string& bytes) = 0;
};

// A new empty file with a unique name beginning with `Prefix` in the temporary folder;
// `FileName` receives its full path, or is empty when no file could be made. The caller
// deletes the file.
void MakeSketchTempFileName(const std::string& Prefix, std::filesystem::path& FileName);

class TQKDraw : public QScrollArea {
public:
    explicit TQKDraw(QWidget* parent = nullptr);
    ~TQKDraw() override;

    TQKDrawSurface& Surface() { return m_surface; }
    const TQKDrawSurface& Surface() const { return m_surface; }

    // --- properties; a write marked "posts" ends with PostSketch ---
    int DrawSurfaceVirtualSize() const { return m_surface.VirtualSize(); }
    void SetDrawSurfaceVirtualSize(int value);  // <= 0 becomes 1; posts
    int DrawSurfaceStartSize() const { return m_surface.StartSize(); }
    void SetDrawSurfaceStartSize(int value);  // <= 0 becomes 1; FitStartSize; posts
    double DrawSurfaceZoom() const { return m_surface.Canvas_Zoom(); }
    void SetDrawSurfaceZoom(double value);  // 0 becomes 1; posts
    // Tool mode 0 to 10; other values and the current one are ignored. Clears the selection.
    int DrawSurfaceMode() const { return m_mode; }
    void SetDrawSurfaceMode(int value);
    bool DrawSurfaceShowGrid() const { return m_surface.ShowGrid(); }
    void SetDrawSurfaceShowGrid(bool value);  // posts
    double DrawSurfaceUnitsPerDot() const { return m_surface.UnitsPerDOT(); }
    void SetDrawSurfaceUnitsPerDot(double value);  // below 1 ignored; posts
    TBrushStyle DrawSurfaceBrushStyle() const { return m_surface.CurrentBrushStyle; }
    void SetDrawSurfaceBrushStyle(TBrushStyle value);  // posts
    TColor DrawSurfaceBrushColor() const { return m_surface.CurrentBrushColor; }
    void SetDrawSurfaceBrushColor(TColor value);  // posts
    TPenStyle DrawSurfacePenStyle() const { return m_surface.CurrentPenStyle; }
    void SetDrawSurfacePenStyle(TPenStyle value);  // posts
    TColor DrawSurfacePenColor() const { return m_surface.CurrentPenColor; }
    void SetDrawSurfacePenColor(TColor value);  // posts
    bool DrawSurfaceThick() const { return m_surface.CurrentThick; }
    void SetDrawSurfaceThick(bool value);  // posts
    // The surface's current font itself: the font of new text and of printing.
    TQKFont& DrawSurfaceFont() { return m_surface.CurrentFont; }
    void SetDrawSurfaceFont(const TQKFont& value);  // posts
    bool DrawSurfaceFullSize() const { return m_fullSize; }
    void SetDrawSurfaceFullSize(bool value);  // FitStartSize; posts
    int DrawSurfaceTextLocation() const { return m_surface.CurrentTextLocation; }
    void SetDrawSurfaceTextLocation(int value);  // posts
    const std::string& DrawSurfaceText() const { return m_surface.CurrentText; }
    void SetDrawSurfaceText(const std::string& value);  // posts
    int DrawSurfaceAngle() const { return m_surface.CurrentAngle; }
    void SetDrawSurfaceAngle(int value);  // posts
    bool DrawSurfaceJoinObjects() const { return m_surface.JoinObjects(); }
    void SetDrawSurfaceJoinObjects(bool value);  // posts
    bool ScaleMode() const { return m_surface.fScaleMode; }
    void SetScaleMode(bool value);  // posts
    int DrawSurfaceObjCount() const { return m_surface.ObjCount(); }
    bool StretchPrinting() const { return m_surface.StretchPrinting; }
    void SetStretchPrinting(bool value) { m_surface.StretchPrinting = value; }  // no post
    bool ViewOnly() const { return m_viewOnly; }
    void SetViewOnly(bool value) { m_viewOnly = value; }

    // --- data binding ---
    TQKDrawDataSource* DataSource() const { return m_dataSource; }
    // Binds the control (not owned; null unbinds) and loads the current record's sketch.
    void SetDataSource(TQKDrawDataSource* source);
    const std::string& DataField() const { return m_dataField; }
    // Throws EInvalidFieldType when the source is open and `name` is not a blob field; else
    // binds the field and loads the current record's sketch.
    void SetDataField(const std::string& name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }

    // With a data source and a field name: the dataset into edit state and the sketch text
    // into the field. The record is not posted.
    void PostSketch();
    // The dataset's events, called by the data source's owner.
    void DataChange();     // the current record or the field changed: load the sketch
    void EditingChange();  // the dataset's edit state changed
    void ActiveChange();   // the dataset opened or closed
    // Writes the sketch text into the field; an information box when it is no blob field.
    void UpdateData();
    void CheckFieldType(const std::string& name) const;
    void EditDataSource();
    void LoadFromFile(const std::filesystem::path& FileName, int Mode);
    void SaveToFile(const std::filesystem::path& FileName, int Size, int Mode);

    // --- editing forwarders; each posts unless noted ---
    bool HasSelection() const { return m_surface.HasSelection(); }  // no post
    void SetSelectedBrushColor(TColor value);
    void SetSelectedPenColor(TColor value);
    void SetSelectedText(const std::string& Text, int Angle);
    void SetSelectedFont(const TQKFont& value);
    void SetSelectedBrushStyle(TBrushStyle value);
    void SetSelectedPenStyle(TPenStyle value);
    void SetSelectedThick(bool value);
    void DeleteSelection();
    void BringToFront();
    void SendToBack();
    void NudgeTextLocation(bool Up);
    void CycleLineMode();
    // Also repaints and shows the selection's measure.
    void SetSelectedPoints(double X1, double Y1, double X2, double Y2);
    // Readers, no post.
    const std::string& GetHintText() const { return m_surface.HintText; }
    TQKDrawObject* GetSelected() { return m_surface.GetSelected(); }
    ObjectList& GetObjects() { return m_surface.GetObjects(); }
    const ObjectList& GetObjects() const { return m_surface.GetObjects(); }
    void Repaint() { m_surface.Repaint(); }
    void ShowSelectedHint() { m_surface.ShowSelectedHint(); }
    double SnapInches(double X) const { return m_surface.SnapInches(X); }
    bool FitGridDots() { return m_surface.FitGridDots(); }

    // With the full-size flag on, the start size becomes the smaller side of the control; in
    // every case the sketch is posted.
    void FitStartSize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasField() const;
    void afterRescale();

    TQKDrawSurface m_surface;
    QWidget* m_view = nullptr;
    TQKDrawDataSource* m_dataSource = nullptr;
    std::string m_dataField;
    bool m_readOnly = false;
    bool m_fullSize = false;
    bool m_viewOnly = false;
    int m_mode = 0;
};

}  // namespace sketch
