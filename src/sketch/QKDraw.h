// The data-aware sketch control: a scroll box showing one drawing surface and binding it to a
// blob field of the current record of a data source. When the record changes the control loads
// the sketch text from the field; when the sketch changes (a property write, an edit, a resize)
// it writes the whole text back, leaving the record in edit state for its owner to post. The
// text travels through memory; it is the same text a file would carry. A store that fails (the
// row locked by another user, a disk error) is shown and the row keeps the text it had.
//
// The dataset layer is reached only through TQKDrawDataSource, whose owner tells the control of
// the dataset's events by calling DataChange, EditingChange and ActiveChange. Prints use hidden
// instances of the control only to load a sketch and hand it to StretchDrawSketch.
// UI thread only.
#pragma once

#include "sketch/QKDrawEdit.h"
#include "sketch/QKDrawSurface.h"

#include <QScrollArea>
#include <filesystem>
#include <functional>
#include <memory>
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

class TForm_QKTextSpec;

// Screen cursors of the control: the arrow, and QuickSketch idle and running.
constexpr int crArrow = -2;
constexpr int crQuickSketch = 1337;
constexpr int crQuickSketchRun = 1338;

// Virtual key codes the QuickSketch keys arrive as.
enum TVirtualKey : int {
    VK_BACK = 8, VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_A = 65, VK_NUMPAD0 = 96, VK_DECIMAL = 110, VK_OEM_PERIOD = 190, VK_OEM_QUOTE = 222
};
// The virtual key code of a Qt key (keypad digits and point as the keypad's codes; the double
// quote as the quote key, Shift being part of the event); 0 for keys without one.
int VirtualKeyFromQt(int QtKey, bool Keypad);

class TQKDraw : public QScrollArea, private TQKDrawEditorHost {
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

    // --- editing ---
    // The mouse tools; the surface widget feeds them its events.
    TQKDrawEditor& Editor() { return *m_editor; }
    QWidget* SurfaceWidget() const { return m_view; }
    // An auto-dimension line; posts.
    void AddDimLine(double X1, double Y1, double X2, double Y2);
    // PostSketch for an edit: a store that fails (the row locked by another user, a disk
    // error) is shown and leaves the row as it was; the drawing keeps the change. False then.
    bool PostEdit();
    // Keeps P (client pixels of the control) inside the visible part, scrolling 15 pixels
    // towards where it was; true when P changed.
    bool AutoScroll(QPoint& P);
    // The text dialog of the text and label tools, created on first use.
    TForm_QKTextSpec& TextDialog();
    // Runs the text dialog modally; true when confirmed. Replaceable (tests answer it).
    std::function<bool(TForm_QKTextSpec&)> RunTextDialog;

    // --- keys and mouse ---
    // Key down as a virtual key code with TShiftBit bits. In QuickSketch mode the key goes to
    // QuickSketch first, then to OnKeyStroke; true when it may go on to normal processing.
    bool KeyDown(int Key, unsigned Shift);
    std::function<void(TQKDraw& Sender, int Key, unsigned Shift, bool& CanHandle)> OnKeyStroke;
    // The surface's button-down (0), move while dragging (1) and button-up (2), after the tools.
    std::function<void(int Phase, unsigned Shift)> OnSurfaceMouse;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseExit;
    void MouseEnter();
    void MouseLeave();
    // The cursor the control shows: crArrow, crQuickSketch or crQuickSketchRun.
    int ScreenCursor() const { return m_cursor; }
    void SetScreenCursor(int cursor);
    int SavedCursor = crArrow;  // shown when the mouse leaves, and after a run outside mode 10

    // --- QuickSketch ---
    // Starts a run at the snapped last mouse position (idle only).
    void StartQuickSketch();
    void EndQuickSketch();
    void QuickSketchKey(int Key, bool& CanHandle, unsigned Shift);
    const std::string& GetStatusText() const { return m_qsStatus; }
    int QuickSketchState() const { return m_qsState; }
    RealPoint QuickSketchPoint() const { return m_qsCurrent; }
    int QuickSketchRunLength() const { return int(m_qsRun.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hasField() const;
    void afterRescale();

    // TQKDrawEditorHost
    int EditMode() const override { return m_mode; }
    bool EditViewOnly() const override { return m_viewOnly; }
    void EditPost() override { PostEdit(); }
    void EditDataSourceEdit() override;
    bool EditAutoScroll(QPoint& P) override;
    void EditCenterOn(int X, int Y) override;
    bool EditTextDialog(std::string& Text, int& Angle, bool RotateVisible) override;
    void EditQuickSketchClick() override;
    void EditMouseEvent(int Phase, unsigned Shift) override
    {
        if (OnSurfaceMouse)
            OnSurfaceMouse(Phase, Shift);
    }

    void qsDigitStep(int Key);
    void qsArrowStep(int Key);
    void qsClose();
    void qsUndo();
    void dropLostRunLines();
    std::string qsPointText(const RealPoint& p) const;

    TQKDrawSurface m_surface;
    QWidget* m_view = nullptr;
    TQKDrawDataSource* m_dataSource = nullptr;
    std::string m_dataField;
    bool m_readOnly = false;
    bool m_fullSize = false;
    bool m_viewOnly = false;
    int m_mode = 0;
    std::unique_ptr<TQKDrawEditor> m_editor;
    TForm_QKTextSpec* m_textDialog = nullptr;
    int m_cursor = crArrow;

    int m_qsState = 0;
    std::string m_qsEntry = "0";
    std::string m_qsFeet = "0";
    std::string m_qsInches = "0";
    double m_qsLength = 0;
    RealPoint m_qsCurrent;
    RealPoint m_qsStart;
    std::vector<TQKDrawObject*> m_qsRun;
    std::string m_qsStatus;
};

}  // namespace sketch
